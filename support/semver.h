#pragma once
// Semantic Versioning 2.0.0 versions: parsing with precise error texts, the canonical text form,
// and a total order in which build metadata counts (the updater offers 1.0.0+2 over 1.0.0+1).

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zora::semver {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;  // identifiers between "-" and "+", split at "."
  std::vector<std::string> build;       // identifiers after "+", split at "."

  // Fails with texts such as "unexpected end of input while parsing minor version number".
  static std::expected<Version, std::string> parse(std::string_view text);

  std::string toString() const;

  // Precedence of major, minor, patch and pre-release as Semantic Versioning defines it, then
  // build metadata: none is lowest; identifiers compare field by field, numeric ones by value
  // (the one with fewer leading zeros lower on a tie) and below alphanumeric ones, which compare
  // as ASCII; a shorter list is lower.
  friend std::strong_ordering operator<=>(const Version& left, const Version& right);
  friend bool operator==(const Version& left, const Version& right) = default;
};

}  // namespace zora::semver
