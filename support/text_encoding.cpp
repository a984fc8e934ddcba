/*
 * Looks up an encoding by label and turns its bytes into UTF-8. The label is trimmed and lowered,
 * then searched for in the sorted label table, and the resulting Encoding carries just the
 * encoding's name. Decoding maps that name to a row of kDecoders, drops a leading byte order mark
 * if the row has one, and branches on the row's kind. ICU rows go through UTF-16 and a second
 * conversion to UTF-8, while the other kinds append code points to the result directly. The tables
 * are constant and each ICU call opens its own converter, so no state passes from one decode to
 * the next.
 */
#include "support/text_encoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "support/panic.h"
#include "support/utf8.h"

namespace zora::text_encoding {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Code points of the bytes 0x80-0xFF for the two single-byte encodings whose WHATWG tables ICU
// lacks (ISO-8859-16) or maps differently (KOI8-U: 0xAE and 0xBE are Ukrainian and Belarusian
// letters, not box drawings).
using HighHalf = std::array<char16_t, 128>;

// Indexed by the byte minus 0x80: byte 0xA1 reads entry 33, U+0104. Entries must stay in byte
// order, twelve to a row.
constexpr HighHalf kIso885916 = {
    0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A, 0x008B,
    0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095, 0x0096, 0x0097,
    0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0, 0x0104, 0x0105, 0x0141,
    0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD, 0x017A, 0x017B,
    0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7, 0x017E, 0x010D, 0x0219, 0x00BB,
    0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x0143, 0x00D2, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x015B,
    0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

// Indexed like the table above: byte 0xAE reads entry 46, U+045E.
constexpr HighHalf kKoi8U = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C, 0x2580,
    0x2584, 0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, 0x2550, 0x2551, 0x2552, 0x0451,
    0x0454, 0x2554, 0x0456, 0x0457, 0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x0491, 0x045E, 0x255E,
    0x255F, 0x2560, 0x2561, 0x0401, 0x0404, 0x2563, 0x0406, 0x0407, 0x2566, 0x2567, 0x2568, 0x2569,
    0x256A, 0x0490, 0x040E, 0x00A9, 0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x044F, 0x0440, 0x0441,
    0x0442, 0x0443, 0x0436, 0x0432, 0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413, 0x0425, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
};

// Selects the decoding function in Encoding::decode, and with it which of the optional Decoder
// fields must be set.
enum class DecoderKind { Icu, HighHalfTable, Replacement, UserDefined };

struct Decoder {
  std::string_view encodingName;
  DecoderKind kind;
  const char* icuName = nullptr;        // for DecoderKind::Icu
  const HighHalf* highHalf = nullptr;   // for DecoderKind::HighHalfTable
  std::string_view byteOrderMark = {};  // dropped when the input starts with it
  bool euroAt0x80 = false;              // the GBK family's single-byte euro sign
};

// Where the standard's decoder is a superset of a legacy one, ICU's converter for the superset
// is used: GBK decodes as gb18030, Big5 as Big5-HKSCS, Shift_JIS as windows-31j, EUC-KR as
// windows-949, and ISO-8859-8-I as ISO-8859-8 (the two differ only in display direction).
const Decoder kDecoders[] = {
    {"UTF-8", DecoderKind::Icu, "UTF-8", nullptr, "\xEF\xBB\xBF"},
    {"IBM866", DecoderKind::Icu, "IBM866"},
    {"ISO-8859-2", DecoderKind::Icu, "ISO-8859-2"},
    {"ISO-8859-3", DecoderKind::Icu, "ISO-8859-3"},
    {"ISO-8859-4", DecoderKind::Icu, "ISO-8859-4"},
    {"ISO-8859-5", DecoderKind::Icu, "ISO-8859-5"},
    {"ISO-8859-6", DecoderKind::Icu, "ISO-8859-6"},
    {"ISO-8859-7", DecoderKind::Icu, "ISO-8859-7"},
    {"ISO-8859-8", DecoderKind::Icu, "ISO-8859-8"},
    {"ISO-8859-8-I", DecoderKind::Icu, "ISO-8859-8"},
    {"ISO-8859-10", DecoderKind::Icu, "ISO-8859-10"},
    {"ISO-8859-13", DecoderKind::Icu, "ISO-8859-13"},
    {"ISO-8859-14", DecoderKind::Icu, "ISO-8859-14"},
    {"ISO-8859-15", DecoderKind::Icu, "ISO-8859-15"},
    {"ISO-8859-16", DecoderKind::HighHalfTable, nullptr, &kIso885916},
    {"KOI8-R", DecoderKind::Icu, "KOI8-R"},
    {"KOI8-U", DecoderKind::HighHalfTable, nullptr, &kKoi8U},
    {"macintosh", DecoderKind::Icu, "macintosh"},
    {"windows-874", DecoderKind::Icu, "windows-874"},
    {"windows-1250", DecoderKind::Icu, "windows-1250"},
    {"windows-1251", DecoderKind::Icu, "windows-1251"},
    {"windows-1252", DecoderKind::Icu, "windows-1252"},
    {"windows-1253", DecoderKind::Icu, "windows-1253"},
    {"windows-1254", DecoderKind::Icu, "windows-1254"},
    {"windows-1255", DecoderKind::Icu, "windows-1255"},
    {"windows-1256", DecoderKind::Icu, "windows-1256"},
    {"windows-1257", DecoderKind::Icu, "windows-1257"},
    {"windows-1258", DecoderKind::Icu, "windows-1258"},
    {"x-mac-cyrillic", DecoderKind::Icu, "x-mac-cyrillic"},
    {"GBK", DecoderKind::Icu, "gb18030", nullptr, {}, true},
    {"gb18030", DecoderKind::Icu, "gb18030", nullptr, {}, true},
    {"Big5", DecoderKind::Icu, "Big5-HKSCS"},
    {"EUC-JP", DecoderKind::Icu, "EUC-JP"},
    {"ISO-2022-JP", DecoderKind::Icu, "ISO-2022-JP"},
    {"Shift_JIS", DecoderKind::Icu, "windows-31j"},
    {"EUC-KR", DecoderKind::Icu, "windows-949"},
    {"replacement", DecoderKind::Replacement},
    {"UTF-16BE", DecoderKind::Icu, "UTF-16BE", nullptr, "\xFE\xFF"},
    {"UTF-16LE", DecoderKind::Icu, "UTF-16LE", nullptr, "\xFF\xFE"},
    {"x-user-defined", DecoderKind::UserDefined},
};

// The match is exact and case-sensitive, so each encoding name in the label table needs a row in
// kDecoders with the same spelling; a miss panics. The order of the rows does not matter.
const Decoder& decoderFor(std::string_view encodingName) {
  const auto found = std::ranges::find(kDecoders, encodingName, &Decoder::encodingName);
  if (found == std::end(kDecoders))
    panic("no decoder for the encoding " + std::string(encodingName));
  return *found;
}

// Vertical tab is not in the set, so a label with one at either end keeps it and is not found.
bool isAsciiWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Returns a view into the caller's text, which must outlive it. Text made up only of white space
// becomes empty.
std::string_view trimAsciiWhitespace(std::string_view text) {
  while (!text.empty() && isAsciiWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isAsciiWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

// Only A to Z change, whatever the locale. Bytes of 0x80 and above stay as they are, so the Kelvin
// sign U+212A does not turn into a "k" and match a label by accident.
std::string toAsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// ICU's own substitute for a bad byte in some single-byte code pages is U+001A; the standard
// wants U+FFFD everywhere. A non-null context marks the GBK family, where the standard decodes
// the lone byte 0x80 as the euro sign, which ICU's gb18030 treats as malformed.
void substituteReplacementCharacter(const void* context, UConverterToUnicodeArgs* args,
                                    const char* codeUnits, int32_t length,
                                    UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
  *error = U_ZERO_ERROR;
  // ICU passes the rejected bytes in codeUnits. Requiring a length of one keeps a longer malformed
  // sequence that begins with 0x80 from becoming a euro sign.
  const bool isEuro = context != nullptr && length == 1 && codeUnits[0] == '\x80';
  const UChar replacement = isEuro ? u'\u20AC' : static_cast<UChar>(kReplacementCharacter);
  // The error had to be cleared first: ICU functions return at once when handed a failure code,
  // and the conversion goes on only if the callback leaves a success behind.
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// Lets unique_ptr release the converter through ICU, which allocated it.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::string utf16ToUtf8(const std::u16string& units) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  // This first pass has no output buffer and only measures: a single U+20AC gives a length of 3.
  // It reports a buffer overflow by design, which is why the status is reset before the second
  // pass. Unpaired surrogates are replaced by U+FFFD in both passes, so the lengths agree.
  u_strToUTF8WithSub(nullptr, 0, &length, units.data(), static_cast<int32_t>(units.size()),
                     kReplacementCharacter, nullptr, &status);
  std::string text(static_cast<std::size_t>(length), '\0');
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(text.data(), length, nullptr, units.data(), static_cast<int32_t>(units.size()),
                     kReplacementCharacter, nullptr, &status);
  // The buffer fits the text exactly, leaving ICU no room for its terminating null. That is a
  // warning, not a failure, so it passes this check.
  if (U_FAILURE(status)) panic(std::string("UTF-16 to UTF-8 failed: ") + u_errorName(status));
  return text;
}

// Decodes in two steps, bytes to UTF-16 units and then units to UTF-8, because ICU converters
// produce UTF-16.
std::string decodeWithIcu(const Decoder& decoder, std::span<const std::uint8_t> bytes) {
  const char* icuName = decoder.icuName;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(icuName, &status));
  // Every name in the table is part of ICU's data, so a failure is a build fault.
  if (U_FAILURE(status)) panic(std::string("no ICU converter ") + icuName);
  // The callback only tests its context for null, so the decoder's address serves as a flag for
  // the euro rule. It must be installed before the first conversion, or ICU's default substitutes
  // would appear.
  ucnv_setToUCallBack(converter.get(), substituteReplacementCharacter,
                      decoder.euroAt0x80 ? &decoder : nullptr, nullptr, nullptr, &status);

  // Every input byte yields at most two UTF-16 units; the loop still grows the buffer if not.
  std::u16string units(bytes.size() * 2 + 16, u'\0');
  const char* source = reinterpret_cast<const char*>(bytes.data());
  const char* const sourceEnd = source + bytes.size();
  std::size_t written = 0;
  while (true) {
    // Computed afresh in each round, since growing the buffer may move it and leave the old
    // pointer dangling.
    UChar* target = units.data() + written;
    status = U_ZERO_ERROR;
    // ICU advances source and target, so a call after an overflow resumes where the last one
    // stopped. The flush argument is true because all input is present: a sequence cut off at the
    // end is then reported as malformed instead of being held back.
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, sourceEnd,
                   nullptr, true, &status);
    written = static_cast<std::size_t>(target - units.data());
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    // Doubling always makes progress, as the size starts at 16 or more: 3 input bytes start with
    // 22 units and would grow to 44.
    units.resize(units.size() * 2);
  }
  // Malformed bytes do not lead here, because the callback replaces them and clears the error.
  if (U_FAILURE(status)) panic(std::string("ICU decoding failed: ") + u_errorName(status));
  units.resize(written);
  return utf16ToUtf8(units);
}

std::string decodeHighHalfTable(const HighHalf& highHalf, std::span<const std::uint8_t> bytes) {
  std::string text;
  // One output byte per input byte is the minimum. Code points above U+007F take two or three, so
  // the string may still grow.
  text.reserve(bytes.size());
  for (std::uint8_t byte : bytes) {
    utf8::append(text, byte < 0x80 ? char32_t{byte} : char32_t{highHalf[byte - 0x80]});
  }
  return text;
}

// The standard's x-user-defined maps the bytes 0x80-0xFF onto the private-use area at U+F780.
std::string decodeUserDefined(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::uint8_t byte : bytes) {
    // Byte 0x80 becomes U+F780 and byte 0xFF becomes U+F7FF.
    utf8::append(text, byte < 0x80 ? char32_t{byte} : char32_t{0xF780u + (byte - 0x80u)});
  }
  return text;
}

// The replacement encoding stands for encodings that are unsafe to decode: any content at all
// becomes one U+FFFD.
std::string decodeReplacement(std::span<const std::uint8_t> bytes) {
  std::string text;
  if (!bytes.empty()) utf8::append(text, kReplacementCharacter);
  return text;
}

// Removes at most one mark, and only at the very start: EF BB BF 41 with the UTF-8 mark leaves 41.
// The result is a view into the caller's bytes.
std::span<const std::uint8_t> withoutByteOrderMark(std::span<const std::uint8_t> bytes,
                                                   std::string_view byteOrderMark) {
  const auto mark =
      std::span(reinterpret_cast<const std::uint8_t*>(byteOrderMark.data()), byteOrderMark.size());
  // The length test must come before first(), which is undefined for a count larger than the span.
  if (mark.empty() || bytes.size() < mark.size()) return bytes;
  if (!std::ranges::equal(bytes.first(mark.size()), mark)) return bytes;
  return bytes.subspan(mark.size());
}

}  // namespace

std::expected<Encoding, std::string> Encoding::forLabel(std::string_view label) {
  const std::string key = toAsciiLower(trimAsciiWhitespace(label));
  const auto labels = allLabels();
  // The binary search relies on the table being sorted by label in the same byte order that
  // string_view compares by.
  const auto found = std::ranges::lower_bound(labels, std::string_view(key), {}, &Label::label);
  // The search yields the first label not less than the key, which may be a different label or the
  // end, so both are checked, the end first.
  if (found == labels.end() || found->label != key) {
    return std::unexpected("unknown encoding " + std::string(label));
  }
  // Only a view of the name is kept, so the table's text must outlive the Encoding.
  return Encoding(found->encodingName);
}

std::string Encoding::decode(std::span<const std::uint8_t> bytes) const {
  const Decoder& decoder = decoderFor(name_);
  // The mark goes before any decoder runs, so input consisting of just the mark decodes to an
  // empty string.
  const auto content = withoutByteOrderMark(bytes, decoder.byteOrderMark);
  switch (decoder.kind) {
    case DecoderKind::Icu:
      return decodeWithIcu(decoder, content);
    case DecoderKind::HighHalfTable:
      return decodeHighHalfTable(*decoder.highHalf, content);
    case DecoderKind::Replacement:
      return decodeReplacement(content);
    case DecoderKind::UserDefined:
      return decodeUserDefined(content);
  }
  // Each kind returns above. A new DecoderKind needs its own case, as reaching this point is
  // undefined behaviour.
  std::unreachable();
}

std::string Encoding::decode(std::string_view bytes) const {
  return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace zora::text_encoding
