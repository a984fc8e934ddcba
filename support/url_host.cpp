/*
 * Turns the host text of a URL into its serialized form and reports which kind of host it was. A
 * bracketed host is parsed as IPv6, an opaque one is checked and percent-encoded, and the rest are
 * domains. A domain is made ASCII directly in the output string and checked there; if its last
 * label looks numeric, the written text is parsed again and replaced by a dotted IPv4 address.
 * Addresses pass through plain integers, so different spellings of one address end up as the same
 * text.
 */
#include "support/url_host.h"

#include <algorithm>
#include <optional>

#include "support/percent_encoding.h"
#include "support/url_idna.h"

namespace zora::url {

namespace {

constexpr std::string_view kInvalidIpv4 = "invalid IPv4 address";
constexpr std::string_view kInvalidIpv6 = "invalid IPv6 address";

// The explicit length is needed because the set starts with a NUL, which would otherwise end the
// string at once.
constexpr std::string_view kForbiddenHostCodePoints{"\0\t\n\r #/:<>?@[\\]^|", 17};

bool isForbiddenHostCodePoint(char c) {
  return kForbiddenHostCodePoints.find(c) != std::string_view::npos;
}

// Stricter than the opaque-host test: a '%' left after percent-decoding, control characters and
// DEL are refused as well.
bool isForbiddenDomainCodePoint(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return isForbiddenHostCodePoint(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Values past 2^32 only need to be known as too large, so parsing saturates there.
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 33;

// Reads one part of an IPv4 address, with the radix taken from its prefix: "0x1F" is 31, "017" is
// 15 and "17" is 17. A bare "0x" counts as 0, while an empty part or a digit outside the radix, as
// in "08", gives nullopt.
std::optional<std::uint64_t> parseIpv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    radix = 16;
    input.remove_prefix(2);
  } else if (input.size() >= 2 && input[0] == '0') {
    radix = 8;
    input.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = hexValue(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Clamping at each step keeps the product far below 2^64 however many digits follow, and the
    // cap still fails the widest range check in parseIpv4.
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                     kIpv4NumberCap);
  }
  return value;
}

// A domain whose last label is numeric must be an IPv4 address (or is invalid).
bool endsInNumber(std::string_view domain) {
  if (!domain.empty() && domain.back() == '.') {
    domain.remove_suffix(1);
    if (domain.empty()) return false;
  }
  const std::size_t dot = domain.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? domain : domain.substr(dot + 1);
  if (!last.empty() && std::all_of(last.begin(), last.end(), isDigit)) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') &&
         parseIpv4Number(last).has_value();
}

std::expected<HostKind, std::string> appendOpaqueHost(std::string& out, std::string_view input) {
  // '%' is not in this set, so existing escapes pass here, unlike in a domain.
  if (std::any_of(input.begin(), input.end(), isForbiddenHostCodePoint)) {
    return std::unexpected("invalid host character");
  }
  appendPercentEncoded(out, input, kC0ControlSet);
  return input.empty() ? HostKind::Empty : HostKind::Opaque;
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Domain to ASCII: a name that is ASCII once percent-decoded only needs lower-casing; anything
// else goes through IDNA.
std::expected<void, std::string> appendAsciiDomain(std::string& out, std::string_view input) {
  std::string decoded;
  if (input.find('%') != std::string_view::npos) {
    decoded = percentDecode(input);
    input = decoded;
  }
  if (isAscii(input)) {
    for (char c : input) out.push_back(asciiLower(c));
    return {};
  }
  auto ascii = domainToAscii(input);
  if (!ascii) return std::unexpected(ascii.error());
  out += *ascii;
  return {};
}

// Validates what was appended, not the raw input, so characters that appear only through
// percent-decoding are caught: "a%2Fb" becomes "a/b" and fails on the slash.
std::expected<HostKind, std::string> appendDomain(std::string& out, std::string_view input) {
  const std::size_t start = out.size();
  if (auto status = appendAsciiDomain(out, input); !status) return std::unexpected(status.error());
  const std::string_view domain = std::string_view(out).substr(start);
  if (domain.empty()) return std::unexpected("empty host");
  if (std::any_of(domain.begin(), domain.end(), isForbiddenDomainCodePoint)) {
    return std::unexpected("invalid domain character");
  }
  if (!endsInNumber(domain)) return HostKind::Domain;
  auto address = parseIpv4(domain);
  if (!address) return std::unexpected(address.error());
  // `domain` views the tail of `out`, so it must not be used after this truncation.
  out.resize(start);
  appendIpv4(out, *address);
  return HostKind::Ipv4;
}

}  // namespace

// Accepts one to four parts, and the last one fills the bytes the others leave. In "127.1" count
// is 2, so the last part may go up to 2^24 - 1 and the result is 127 * 2^24 + 1, that is
// 127.0.0.1.
std::expected<std::uint32_t, std::string> parseIpv4(std::string_view input) {
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  std::size_t partStart = 0;
  // Running to i == size() treats the end as a final dot, so the last part is stored by the same
  // code. Empty input fails on its empty part, which leaves count at 1 or more below.
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i < input.size() && input[i] != '.') continue;
    if (count == numbers.size()) return std::unexpected(std::string(kInvalidIpv4));
    auto number = parseIpv4Number(input.substr(partStart, i - partStart));
    if (!number) return std::unexpected(std::string(kInvalidIpv4));
    numbers[count++] = *number;
    partStart = i + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::unexpected(std::string(kInvalidIpv4));
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) {
    return std::unexpected(std::string(kInvalidIpv4));
  }
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// Fills `address` from the left and keeps in `compress` the index just after "::"; pieces read
// after it are moved to the right end once the input is used up. Without "::" exactly eight pieces
// are required.
std::expected<std::array<std::uint16_t, 8>, std::string> parseIpv6(std::string_view input) {
  const auto fail = [] { return std::unexpected(std::string(kInvalidIpv6)); };
  std::array<std::uint16_t, 8> address{};
  std::size_t pieceIndex = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t index) { return index < input.size() ? input[index] : '\0'; };
  const auto atEnd = [&] { return pointer >= input.size(); };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return fail();
    pointer += 2;
    // The "::" takes up one index itself, so at most seven written pieces fit beside it.
    compress = ++pieceIndex;
  }
  while (!atEnd()) {
    if (pieceIndex == 8) return fail();
    if (input[pointer] == ':') {
      if (compress) return fail();
      ++pointer;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && !atEnd() && hexValue(input[pointer]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hexValue(input[pointer]));
      ++pointer;
      ++length;
    }
    if (!atEnd() && input[pointer] == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0) return fail();
      // The digits just read as hex are really the first decimal number, so go back and read them
      // in base 10.
      pointer -= length;
      if (pieceIndex > 6) return fail();
      int numbersSeen = 0;
      while (!atEnd()) {
        if (numbersSeen > 0) {
          if (input[pointer] != '.' || numbersSeen >= 4) return fail();
          ++pointer;
        }
        if (atEnd() || !isDigit(input[pointer])) return fail();
        std::optional<unsigned> piece;
        while (!atEnd() && isDigit(input[pointer])) {
          const auto digit = static_cast<unsigned>(input[pointer] - '0');
          // Another digit after a 0 means a leading zero, so "01" fails while "0" passes.
          if (piece == 0U) return fail();
          piece = piece.value_or(0) * 10 + digit;
          if (*piece > 255) return fail();
          ++pointer;
        }
        // Two numbers share one piece: 192.168 becomes 192 * 256 + 168 = 0xC0A8.
        address[pieceIndex] = static_cast<std::uint16_t>(address[pieceIndex] * 0x100 + *piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return fail();
      break;
    }
    if (!atEnd() && input[pointer] == ':') {
      ++pointer;
      // A single trailing ":" fails. In "1::" the second colon is still ahead at this point and is
      // handled at the top of the loop.
      if (atEnd()) return fail();
    } else if (!atEnd()) {
      return fail();
    }
    address[pieceIndex++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Swaps the pieces after the gap with zeros, from the back. For "1::2:3", compress is 2 and
    // pieceIndex is 4, so two swaps move 3 to index 7 and 2 to index 6.
    std::size_t swaps = pieceIndex - *compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex], address[*compress + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return fail();
  }
  return address;
}

void appendIpv4(std::string& out, std::uint32_t address) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out.push_back('.');
  }
}

void appendIpv6(std::string& out, const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  std::size_t bestLength = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t end = i;
    while (end < 8 && address[end] == 0) ++end;
    if (end - i > bestLength) {
      compress = i;
      bestLength = end - i;
    }
    i = end == i ? i + 1 : end;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  for (std::size_t i = 0; i < 8; ++i) {
    if (compress && i >= *compress && i < *compress + bestLength) {
      // The piece before the run has already written its ":", so one more completes the "::"; a
      // run at index 0 has to write both.
      if (i == *compress) out += i == 0 ? "::" : ":";
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zeros are skipped but the last digit is kept, so 0x00AB gives "ab" and 0 gives
      // "0".
      if (digit == 0 && !started && shift != 0) continue;
      started = true;
      out.push_back(kHex[digit]);
    }
    if (i != 7) out.push_back(':');
  }
}

std::expected<HostKind, std::string> appendParsedHost(std::string& out, std::string_view input,
                                                      bool isOpaque) {
  // Tested before `isOpaque`, so bracketed IPv6 is parsed for non-special schemes too.
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return std::unexpected(std::string(kInvalidIpv6));
    auto address = parseIpv6(input.substr(1, input.size() - 2));
    if (!address) return std::unexpected(address.error());
    out.push_back('[');
    appendIpv6(out, *address);
    out.push_back(']');
    return HostKind::Ipv6;
  }
  if (isOpaque) return appendOpaqueHost(out, input);
  return appendDomain(out, input);
}

}  // namespace zora::url
