/*
 * Parses version texts, writes them back and orders them. Parser moves one cursor through three
 * numbers, an optional pre-release list and an optional build list, and stops at the first error.
 * Identifiers stay text even when they are all digits, so their length is not limited by an
 * integer type and build identifiers keep their leading zeros. The comparison goes from the
 * numbers to the pre-release to the build list, each deciding only when everything before it is
 * equal.
 */
#include "support/semver.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <tuple>

#include "support/utf8.h"

namespace zora::semver {
namespace {

constexpr std::string_view kMajor = "major version number";
constexpr std::string_view kMinor = "minor version number";
constexpr std::string_view kPatch = "patch version number";
constexpr std::string_view kPreRelease = "pre-release identifier";
constexpr std::string_view kBuild = "build metadata";

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isIdentifierCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// An empty string is not numeric; without that test all_of() would accept it.
bool isNumeric(std::string_view identifier) {
  return !identifier.empty() && std::ranges::all_of(identifier, isDigit);
}

// A cursor over the text; every step names the part being read for its error text.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::expected<Version, std::string> parse() {
    if (text_.empty()) return std::unexpected("empty string, expected a semver version");
    Version version;
    auto major = number(kMajor);
    if (!major) return std::unexpected(major.error());
    // The error names the number before the missing dot: "1.2" fails here for the minor version,
    // not for the patch that never started.
    if (auto dot = expectDot(kMajor); !dot) return std::unexpected(dot.error());
    auto minor = number(kMinor);
    if (!minor) return std::unexpected(minor.error());
    if (auto dot = expectDot(kMinor); !dot) return std::unexpected(dot.error());
    auto patch = number(kPatch);
    if (!patch) return std::unexpected(patch.error());
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;

    // Names what the parser was reading when a stray character follows.
    std::string_view context = "after patch version number";
    // The pre-release has to be tried before the build metadata. "-" is also an identifier
    // character, so a "-" after the "+" simply belongs to the build identifier.
    if (!atEnd() && peek() == '-') {
      ++position_;
      auto identifiers = identifierList(kPreRelease);
      if (!identifiers) return std::unexpected(identifiers.error());
      version.preRelease = std::move(*identifiers);
      context = "while parsing pre-release identifier";
    }
    if (!atEnd() && peek() == '+') {
      ++position_;
      auto identifiers = identifierList(kBuild);
      if (!identifiers) return std::unexpected(identifiers.error());
      version.build = std::move(*identifiers);
      context = "while parsing build metadata";
    }
    // A list ends at the first character it cannot use, so "1.2.3-a_b" arrives here with "_" left
    // over and the pre-release as context. A second "+" ends up here too.
    if (!atEnd()) {
      return std::unexpected(
          fmt::format("unexpected character {} {}", utf8::quoteFirstCharacter(rest()), context));
    }
    return version;
  }

 private:
  bool atEnd() const { return position_ >= text_.size(); }
  // Call only when atEnd() is false.
  char peek() const { return text_[position_]; }
  std::string_view rest() const { return text_.substr(position_); }

  std::string unexpected(std::string_view part) const {
    if (atEnd()) return fmt::format("unexpected end of input while parsing {}", part);
    return fmt::format("unexpected character {} while parsing {}",
                       utf8::quoteFirstCharacter(rest()), part);
  }

  std::expected<void, std::string> expectDot(std::string_view part) {
    if (atEnd() || peek() != '.') return std::unexpected(unexpected(part));
    ++position_;
    return {};
  }

  std::expected<std::uint64_t, std::string> number(std::string_view part) {
    const std::size_t start = position_;
    while (!atEnd() && isDigit(peek())) ++position_;
    const std::string_view digits = text_.substr(start, position_ - start);
    if (digits.empty()) return std::unexpected(unexpected(part));
    // A single "0" is valid, "01" is not.
    if (digits.size() > 1 && digits.front() == '0') {
      return std::unexpected(fmt::format("invalid leading zero while parsing {}", part));
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The text is known to be digits only, so the one possible error is a value that does not fit
    // 64 bits.
    if (error != std::errc{}) {
      return std::unexpected(
          fmt::format("value of {} exceeds {}", part, std::numeric_limits<std::uint64_t>::max()));
    }
    return value;
  }

  // Dot-separated identifiers up to "+" (pre-release only) or the end.
  std::expected<std::vector<std::string>, std::string> identifierList(std::string_view part) {
    std::vector<std::string> identifiers;
    while (true) {
      const std::size_t start = position_;
      while (!atEnd() && isIdentifierCharacter(peek())) ++position_;
      const std::string_view identifier = text_.substr(start, position_ - start);
      if (identifier.empty()) {
        // "1.0.0-a..b" gets this message, while "1.0.0-a." and "1.0.0-+b" get the one for an
        // unexpected end or character.
        if (!atEnd() && peek() == '.') {
          return std::unexpected(fmt::format("empty identifier segment in {}", part));
        }
        return std::unexpected(unexpected(part));
      }
      // Build identifiers may keep leading zeros, so "+007" passes where "-007" fails.
      // compareDigits() relies on this refusal for pre-releases.
      if (part == kPreRelease && isNumeric(identifier) && identifier.size() > 1 &&
          identifier.front() == '0') {
        return std::unexpected(fmt::format("invalid leading zero while parsing {}", part));
      }
      identifiers.emplace_back(identifier);
      if (atEnd() || peek() != '.') return identifiers;
      ++position_;
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

std::strong_ordering compareText(std::string_view left, std::string_view right) {
  return left.compare(right) <=> 0;
}

// Digit strings without leading zeros: the longer is larger; equal lengths compare as text.
std::strong_ordering compareDigits(std::string_view left, std::string_view right) {
  // "9" sorts below "10" because it is shorter; as plain text it would sort above. Nothing is
  // converted, so long digit strings cannot overflow.
  if (auto order = left.size() <=> right.size(); order != 0) return order;
  return compareText(left, right);
}

std::strong_ordering comparePreReleaseIdentifier(std::string_view left, std::string_view right) {
  const bool leftNumeric = isNumeric(left);
  const bool rightNumeric = isNumeric(right);
  if (leftNumeric && rightNumeric) return compareDigits(left, right);
  // Numeric identifiers sort below alphanumeric ones, so 1.0.0-1 is lower than 1.0.0-alpha.
  if (leftNumeric != rightNumeric)
    return leftNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return compareText(left, right);
}

// A string of zeros becomes empty, which compareDigits() places below every other number.
std::string_view withoutLeadingZeros(std::string_view digits) {
  const std::size_t firstNonZero = digits.find_first_not_of('0');
  return firstNonZero == std::string_view::npos ? std::string_view{} : digits.substr(firstNonZero);
}

std::strong_ordering compareBuildIdentifier(std::string_view left, std::string_view right) {
  const bool leftNumeric = isNumeric(left);
  const bool rightNumeric = isNumeric(right);
  if (leftNumeric && rightNumeric) {
    // "007" against "10" compares "7" with "10" and is lower. "007" against "7" ties here, and the
    // length then puts "7" first. That second step keeps the order in line with operator==, which
    // sees two different texts.
    if (auto order = compareDigits(withoutLeadingZeros(left), withoutLeadingZeros(right));
        order != 0) {
      return order;
    }
    return left.size() <=> right.size();  // fewer leading zeros is lower
  }
  if (leftNumeric != rightNumeric)
    return leftNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return compareText(left, right);
}

template <typename CompareIdentifier>
std::strong_ordering compareLists(const std::vector<std::string>& left,
                                  const std::vector<std::string>& right,
                                  CompareIdentifier compareIdentifier) {
  // The first differing pair decides; if one list is the beginning of the other, the shorter is
  // lower, as with alpha and alpha.1.
  return std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(),
                                                right.end(), compareIdentifier);
}

std::string joinIdentifiers(const std::vector<std::string>& identifiers) {
  return fmt::format("{}", fmt::join(identifiers, "."));
}

}  // namespace

std::expected<Version, std::string> Version::parse(std::string_view text) {
  return Parser(text).parse();
}

std::string Version::toString() const {
  // For a version that came from parse() this gives back exactly the text that was parsed.
  std::string text = fmt::format("{}.{}.{}", major, minor, patch);
  if (!preRelease.empty()) text += "-" + joinIdentifiers(preRelease);
  if (!build.empty()) text += "+" + joinIdentifiers(build);
  return text;
}

std::strong_ordering operator<=>(const Version& left, const Version& right) {
  if (auto order = std::tie(left.major, left.minor, left.patch) <=>
                   std::tie(right.major, right.minor, right.patch);
      order != 0) {
    return order;
  }
  // A release sorts above its pre-releases.
  if (left.preRelease.empty() != right.preRelease.empty()) {
    return left.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compareLists(left.preRelease, right.preRelease, comparePreReleaseIdentifier);
      order != 0) {
    return order;
  }
  // Here the empty list being lowest is wanted: 1.0.0 sorts below 1.0.0+1.
  return compareLists(left.build, right.build, compareBuildIdentifier);
}

}  // namespace zora::semver
