#pragma once
// Host parsing and serialization for URLs: domains (through IDNA), IPv4 and IPv6 addresses and
// the opaque hosts of non-special schemes.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zora::url {

enum class HostKind { Domain, Ipv4, Ipv6, Opaque, Empty };

// Parses `input` as a host and appends its serialization to `out`. `isOpaque` is true for
// non-special schemes, whose hosts are percent-encoded rather than interpreted. On error `out`
// may hold a partial host; callers discard it.
std::expected<HostKind, std::string> appendParsedHost(std::string& out, std::string_view input,
                                                      bool isOpaque);

std::expected<std::uint32_t, std::string> parseIpv4(std::string_view input);
std::expected<std::array<std::uint16_t, 8>, std::string> parseIpv6(std::string_view input);

void appendIpv4(std::string& out, std::uint32_t address);
void appendIpv6(std::string& out, const std::array<std::uint16_t, 8>& address);

}  // namespace zora::url
