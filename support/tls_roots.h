#pragma once
// The certificate authorities that TLS peers are checked against: the public roots built into the
// program at build time (the Mozilla root program's list), plus those of a PEM file a caller
// names. The machine's own certificate store is never consulted.

#include <expected>
#include <string>
#include <string_view>

namespace zora::http {

// PEM text of the built-in roots (generated at build time).
extern const std::string_view kPublicRootsPem;

// The built-in roots followed by the certificates of `pemFile`, read now. Fails with a text
// saying why the file is unusable: unreadable, or holding no PEM certificate.
std::expected<std::string, std::string> publicRootsWith(const std::string& pemFile);

}  // namespace zora::http
