#include "support/tls_roots.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zora::http {

std::expected<std::string, std::string> publicRootsWith(const std::string& pemFile) {
  std::ifstream in(pemFile, std::ios::binary);
  if (!in) {
    return std::unexpected(
        fmt::format("cannot read the root certificates in {}: {}", pemFile, std::strerror(errno)));
  }
  std::string extra{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad())
    return std::unexpected(fmt::format("cannot read the root certificates in {}", pemFile));
  // Without this check a file of the wrong kind would only show up later, as every peer failing
  // verification.
  if (extra.find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
    return std::unexpected(fmt::format("{} holds no PEM certificate", pemFile));
  }
  std::string roots;
  roots.reserve(kPublicRootsPem.size() + 1 + extra.size());
  roots.append(kPublicRootsPem).append("\n").append(extra);
  return roots;
}

}  // namespace zora::http
