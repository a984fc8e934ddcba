#pragma once
// Percent-encoding and -decoding of URL text: the encode sets of the URL standard (shared by
// the URL parser, the bridge and the updater) and a decoder that yields valid UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zora::url {

// A set of bytes to escape as %XX. Every byte outside ASCII printable range 0x20..0x7E is always
// in the set, so only the printable ASCII members need to be named.
class PercentEncodeSet {
 public:
  constexpr PercentEncodeSet() { addControlsAndNonAscii(); }

  // Returns a copy of this set with every byte of `members` added.
  constexpr PercentEncodeSet with(std::string_view members) const {
    PercentEncodeSet result = *this;
    for (char c : members) result.add(static_cast<unsigned char>(c));
    return result;
  }

  constexpr bool contains(unsigned char byte) const {
    return (bits_[byte >> 6] >> (byte & 63)) & 1U;
  }

 private:
  constexpr void add(unsigned char byte) { bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
  constexpr void addControlsAndNonAscii() {
    for (int byte = 0; byte < 0x20; ++byte) add(static_cast<unsigned char>(byte));
    for (int byte = 0x7F; byte < 0x100; ++byte) add(static_cast<unsigned char>(byte));
  }

  std::array<std::uint64_t, 4> bits_{};
};

inline constexpr PercentEncodeSet kC0ControlSet{};
inline constexpr PercentEncodeSet kFragmentSet = kC0ControlSet.with(" \"<>`");
inline constexpr PercentEncodeSet kQuerySet = kC0ControlSet.with(" \"#<>");
inline constexpr PercentEncodeSet kSpecialQuerySet = kQuerySet.with("'");
inline constexpr PercentEncodeSet kPathSet = kQuerySet.with("?^`{}");
inline constexpr PercentEncodeSet kUserinfoSet = kPathSet.with("/:;=@[\\]|");
inline constexpr PercentEncodeSet kComponentSet = kUserinfoSet.with("$%&+,");
inline constexpr PercentEncodeSet kFormUrlencodedSet = kComponentSet.with("!'()~");

// Appends `input` to `out`, escaping the bytes in `set`. With `spaceAsPlus` a space becomes "+"
// (the application/x-www-form-urlencoded convention).
void appendPercentEncoded(std::string& out, std::string_view input, const PercentEncodeSet& set,
                          bool spaceAsPlus = false);

std::string percentEncode(std::string_view input, const PercentEncodeSet& set,
                          bool spaceAsPlus = false);

// Replaces each %XX (two hex digits) by its byte; any other "%" stays as it is.
std::string percentDecodeBytes(std::string_view input);

// Like percentDecodeBytes, then replaces each invalid UTF-8 sequence of the result by U+FFFD.
std::string percentDecode(std::string_view input);

// Replaces each maximal invalid UTF-8 subsequence by U+FFFD (the WHATWG decoder's behaviour).
std::string toValidUtf8(std::string_view bytes);

// Length of the valid UTF-8 prefix of `bytes`; equal to bytes.size() when all of it is valid.
std::size_t validUtf8Prefix(std::string_view bytes);

}  // namespace zora::url
