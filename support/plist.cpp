/*
 * Finds one string in a property list without building a tree of its values. XmlReader walks the
 * text forward with a single cursor, position_, so its methods depend on document order: each
 * starts where the one before stopped. BinaryReader jumps instead: the trailer locates the offset
 * table, the table locates each object, and so the trailer has to be read and checked before
 * anything else. Both readers let the first entry with the wanted key decide the result.
 */
#include "support/plist.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "support/utf8.h"

namespace zora::plist {
namespace {

using Result = std::expected<std::string, std::string>;

// Also the answer when the key is present but its value is not a string.
std::string missingKey(std::string_view key) {
  return fmt::format("the property list holds no string under the key {}", key);
}

// ---- XML form ----------------------------------------------------------------------------------

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Nested arrays and dictionaries deeper than this are refused rather than recursed into.
constexpr int kMaxXmlDepth = 256;

// With both flags false this is a start tag, and the cursor stands at the beginning of the
// element's content.
struct Tag {
  std::string name;
  bool closing = false;      // </name>
  bool selfClosing = false;  // <name/>
};

// A reader for the subset of XML that property lists use: a prolog, elements with attributes,
// text with character and entity references, comments and CDATA sections.
class XmlReader {
 public:
  // The text is viewed, not copied, so it must outlive the reader.
  explicit XmlReader(std::string_view text) : text_(text) {}

  Result readString(std::string_view key) {
    // skipMarkup does not count the mark as white space, so the first readTag would fail on it.
    if (startsWith(kUtf8ByteOrderMark)) position_ = kUtf8ByteOrderMark.size();
    auto plist = readTag();
    if (!plist) return std::unexpected(plist.error());
    if (plist->name != "plist" || plist->closing || plist->selfClosing) {
      return std::unexpected(malformed("the root element is not <plist>"));
    }
    auto dict = readTag();
    if (!dict) return std::unexpected(dict.error());
    if (dict->name != "dict" || dict->closing) {
      return std::unexpected(malformed("the top-level value is not a dictionary"));
    }
    // An empty <dict/> has no closing tag. Without this return, findInDict would meet </plist> and
    // call the document malformed.
    if (dict->selfClosing) return std::unexpected(missingKey(key));
    return findInDict(key);
  }

 private:
  static std::string malformed(std::string_view reason) {
    return fmt::format("malformed XML property list: {}", reason);
  }

  bool startsWith(std::string_view prefix) const { return rest().starts_with(prefix); }
  std::string_view rest() const { return text_.substr(position_); }

  // Leaves the cursor where it was when the terminator is absent; the callers decide what that
  // means.
  bool skipPast(std::string_view terminator) {
    const std::size_t end = text_.find(terminator, position_);
    if (end == std::string_view::npos) return false;
    position_ = end + terminator.size();
    return true;
  }

  // White space, the XML declaration, processing instructions, comments and the DOCTYPE.
  void skipMarkup() {
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++position_;
      } else if (startsWith("<?")) {
        // Moving to the end ends the loop, and readTag then reports that it expected an element.
        // Leaving the cursor in place would repeat this branch forever.
        if (!skipPast("?>")) position_ = text_.size();
      } else if (startsWith("<!--")) {
        if (!skipPast("-->")) position_ = text_.size();
      } else if (startsWith("<!DOCTYPE")) {
        if (!skipPast(">")) position_ = text_.size();
      } else {
        return;
      }
    }
  }

  // On success the cursor is just past the ">", so text that follows a start tag is still unread
  // and readText gets it complete, leading white space included.
  std::expected<Tag, std::string> readTag() {
    skipMarkup();
    if (!startsWith("<")) return std::unexpected(malformed("expected an element"));
    ++position_;
    Tag tag;
    if (startsWith("/")) {
      tag.closing = true;
      ++position_;
    }
    const std::size_t nameStart = position_;
    // The slash also ends a name, so "<dict/>" yields "dict" and leaves the slash for the loop
    // below.
    while (position_ < text_.size() &&
           std::string_view(" \t\r\n/>").find(text_[position_]) == std::string_view::npos) {
      ++position_;
    }
    tag.name = std::string(text_.substr(nameStart, position_ - nameStart));
    // Attributes are skipped; a quoted value may hold ">".
    char quote = '\0';
    for (; position_ < text_.size(); ++position_) {
      const char c = text_[position_];
      // Only the quote character that opened the value closes it, so the other kind may appear
      // inside.
      if (quote != '\0') {
        if (c == quote) quote = '\0';
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        // For "<true/>" the character before ">" is the slash. Looking back one place is valid
        // because at least the "<" has been consumed.
        tag.selfClosing = text_[position_ - 1] == '/';
        ++position_;
        if (tag.name.empty()) return std::unexpected(malformed("an element without a name"));
        return tag;
      }
    }
    return std::unexpected(malformed("unterminated tag"));
  }

  // Character data up to the next element, with references resolved and CDATA unwrapped.
  std::expected<std::string, std::string> readText() {
    std::string text;
    while (position_ < text_.size()) {
      if (startsWith("<![CDATA[")) {
        const std::size_t start = position_ + 9;
        if (!skipPast("]]>")) return std::unexpected(malformed("unterminated CDATA section"));
        // The cursor is now past the three-character terminator. For "<![CDATA[ab]]>" at position
        // 0, start is 9 and the cursor 14, so 14 - 3 - 9 = 2 characters are taken.
        text += text_.substr(start, position_ - 3 - start);
      } else if (startsWith("<!--")) {
        if (!skipPast("-->")) return std::unexpected(malformed("unterminated comment"));
      } else if (startsWith("<")) {
        // The "<" is left unread for the readTag call that follows.
        return text;
      } else if (startsWith("&")) {
        auto reference = readReference();
        if (!reference) return std::unexpected(reference.error());
        utf8::append(text, *reference);
      } else {
        // White space is kept as it stands, so "<key> a </key>" does not match the key "a".
        text.push_back(text_[position_++]);
      }
    }
    return std::unexpected(malformed("unexpected end of the document"));
  }

  std::expected<char32_t, std::string> readReference() {
    const std::size_t end = text_.find(';', position_);
    if (end == std::string_view::npos) return std::unexpected(malformed("unterminated reference"));
    const std::string_view name = text_.substr(position_ + 1, end - position_ - 1);
    // The name views text_ itself, so it stays valid after the cursor moves past the semicolon.
    position_ = end + 1;
    static constexpr std::pair<std::string_view, char32_t> kEntities[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : kEntities) {
      if (name == entity) return character;
    }
    auto bad = [&] { return std::unexpected(malformed(fmt::format("bad reference &{};", name))); };
    if (!name.starts_with('#')) return bad();
    const bool hex = name.starts_with("#x");
    const std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [last, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // from_chars stops quietly at the first character that is no digit, hence the comparison of
    // last with the end: "&#12z;" is refused. Zero, surrogates and values above 0x10FFFF are
    // refused as well. "&#x41;" leaves the digits "41", read in base 16 as 65, which is "A".
    const bool isValid = !digits.empty() && error == std::errc{} &&
                         last == digits.data() + digits.size() && value > 0 && value <= 0x10FFFF &&
                         (value < 0xD800 || value > 0xDFFF);
    if (!isValid) return bad();
    return static_cast<char32_t>(value);
  }

  std::expected<void, std::string> expectClosing(std::string_view name) {
    auto tag = readTag();
    if (!tag) return std::unexpected(tag.error());
    if (!tag->closing || tag->name != name) {
      return std::unexpected(malformed(fmt::format("expected </{}>", name)));
    }
    return {};
  }

  // The text content of an element whose start tag was just read.
  std::expected<std::string, std::string> readTextElement(const Tag& start) {
    if (start.selfClosing) return std::string();
    auto text = readText();
    if (!text) return text;
    // A nested element also ends readText at its "<"; its start tag is then refused here.
    if (auto closing = expectClosing(start.name); !closing) return std::unexpected(closing.error());
    return text;
  }

  // Skips an element whose start tag was just read, with everything nested in it.
  std::expected<void, std::string> skipElement(const Tag& start, int depth) {
    if (start.selfClosing) return {};
    // Each nested start tag costs one level of recursion. findInDict begins at depth 1, so 256
    // open levels are accepted and the next one is refused, unless it is self-closing.
    if (depth > kMaxXmlDepth) return std::unexpected(malformed("values nested too deeply"));
    while (true) {
      // The text is dropped but has to be read: a CDATA section may hold "<", which must not be
      // taken for a tag.
      if (auto text = readText(); !text) return std::unexpected(text.error());
      auto tag = readTag();
      if (!tag) return std::unexpected(tag.error());
      if (tag->closing) {
        if (tag->name != start.name) {
          return std::unexpected(malformed(fmt::format("expected </{}>", start.name)));
        }
        return {};
      }
      // The call consumes the child's own closing tag, so the next closing tag seen in this loop
      // must belong to this element.
      if (auto skipped = skipElement(*tag, depth + 1); !skipped) return skipped;
    }
  }

  Result findInDict(std::string_view key) {
    while (true) {
      auto keyTag = readTag();
      if (!keyTag) return std::unexpected(keyTag.error());
      // Tested before the general check below, which would report the normal end of the dictionary
      // as malformed.
      if (keyTag->closing && keyTag->name == "dict") return std::unexpected(missingKey(key));
      if (keyTag->closing || keyTag->name != "key") {
        return std::unexpected(malformed("expected <key> in the dictionary"));
      }
      auto name = readTextElement(*keyTag);
      if (!name) return name;
      auto valueTag = readTag();
      if (!valueTag) return std::unexpected(valueTag.error());
      if (valueTag->closing) return std::unexpected(malformed("a key without a value"));
      // The first match settles the result, and the document after its value is not read.
      if (*name == key) {
        if (valueTag->name != "string") return std::unexpected(missingKey(key));
        return readTextElement(*valueTag);
      }
      // Reading must go past the whole value, or its inner tags would be taken for keys of this
      // dictionary.
      if (auto skipped = skipElement(*valueTag, 1); !skipped) {
        return std::unexpected(skipped.error());
      }
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

// ---- Binary form -------------------------------------------------------------------------------

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

// Objects are found through an offset table; every read is bounds-checked because the file may
// be damaged or hostile.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  Result readString(std::string_view key) {
    // The other members are zero until the trailer has been read, so this call has to come first.
    if (auto trailer = readTrailer(); !trailer) return std::unexpected(trailer.error());
    auto top = objectOffset(topObject_);
    if (!top) return std::unexpected(top.error());
    const std::uint8_t marker = bytes_[*top];
    if ((marker >> 4) != 0xD) {
      return std::unexpected(malformed("the top-level value is not a dictionary"));
    }
    auto count = objectLength(*top);
    if (!count) return std::unexpected(count.error());
    // refsStart is at most offsetTable_, so the subtraction below cannot wrap. Dividing the room
    // by the size of a reference pair, rather than multiplying the count, keeps a huge count from
    // overflowing.
    const auto [entries, refsStart] = *count;
    // Key references come first, then the value references in the same order.
    if (entries > (offsetTable_ - refsStart) / (2 * referenceSize_)) {
      return std::unexpected(malformed("the dictionary runs past the end"));
    }
    for (std::uint64_t i = 0; i < entries; ++i) {
      auto keyText = stringObject(readUnsigned(refsStart + i * referenceSize_, referenceSize_));
      // A key that cannot be read as a string is passed over, so one odd entry does not hide the
      // others.
      if (!keyText || *keyText != key) continue;  // only string keys can match
      // With 3 entries and 1-byte references from offset 100, the keys use 100 to 102 and the
      // values 103 to 105, so entry 1 pairs 101 with 104.
      const std::size_t valueRef = refsStart + (entries + i) * referenceSize_;
      auto value = stringObject(readUnsigned(valueRef, referenceSize_));
      if (!value) return std::unexpected(missingKey(key));
      return value;
    }
    return std::unexpected(missingKey(key));
  }

 private:
  static std::string malformed(std::string_view reason) {
    return fmt::format("malformed binary property list: {}", reason);
  }

  // Reads big-endian, so the bytes 01 2C give 300. There is no check here: the caller must know
  // that the range lies within the data and that size is at most 8.
  std::uint64_t readUnsigned(std::size_t offset, std::size_t size) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value = value << 8 | bytes_[offset + i];
    return value;
  }

  std::expected<void, std::string> readTrailer() {
    // Guarantees that the subtraction below does not wrap and that the trailer's fields can be
    // read.
    if (bytes_.size() < kBinaryMagic.size() + kTrailerSize) {
      return std::unexpected(malformed("too short"));
    }
    const std::size_t trailer = bytes_.size() - kTrailerSize;
    offsetSize_ = bytes_[trailer + 6];
    referenceSize_ = bytes_[trailer + 7];
    objectCount_ = readUnsigned(trailer + 8, 8);
    topObject_ = readUnsigned(trailer + 16, 8);
    offsetTable_ = readUnsigned(trailer + 24, 8);
    const bool sizesValid =
        offsetSize_ >= 1 && offsetSize_ <= 8 && referenceSize_ >= 1 && referenceSize_ <= 8;
    // The comparisons run in order, so the subtraction happens only once the table is known to
    // start before the trailer. A table at 90 with the trailer at 100 and 2-byte offsets has room
    // for 5 objects. The divisor 1 avoids dividing by zero when the sizes are invalid, a case
    // refused just below.
    const bool tableFits =
        offsetTable_ >= kBinaryMagic.size() && offsetTable_ <= trailer &&
        objectCount_ <= (trailer - offsetTable_) / (sizesValid ? offsetSize_ : 1);
    // The last test also refuses a list with no objects, since any index is then too large.
    if (!sizesValid || !tableFits || topObject_ >= objectCount_) {
      return std::unexpected(malformed("bad trailer"));
    }
    return {};
  }

  std::expected<std::size_t, std::string> objectOffset(std::uint64_t object) const {
    if (object >= objectCount_) return std::unexpected(malformed("object reference out of range"));
    const std::uint64_t offset = readUnsigned(offsetTable_ + object * offsetSize_, offsetSize_);
    // Objects lie between the magic and the offset table, so the marker byte at a returned offset
    // can be read without another check.
    if (offset < kBinaryMagic.size() || offset >= offsetTable_) {
      return std::unexpected(malformed("object offset out of range"));
    }
    return static_cast<std::size_t>(offset);
  }

  // The element count in a marker's low nibble, or in the integer that follows when the nibble
  // is 0xF; also where the object's content starts.
  std::expected<std::pair<std::uint64_t, std::size_t>, std::string> objectLength(
      std::size_t offset) const {
    const std::uint8_t nibble = bytes_[offset] & 0x0F;
    if (nibble != 0x0F) return std::pair<std::uint64_t, std::size_t>{nibble, offset + 1};
    const std::size_t intMarker = offset + 1;
    if (intMarker >= offsetTable_ || (bytes_[intMarker] >> 4) != 0x1) {
      return std::unexpected(malformed("bad length"));
    }
    // The low nibble is a power of two: 0x10 announces 1 byte and 0x13 announces 8. For the bytes
    // 5F 10 14 at offset 40, the integer marker is at 41, the length is 20 and the content starts
    // at 43.
    const std::size_t intSize = std::size_t{1} << (bytes_[intMarker] & 0x0F);
    if (intSize > 8 || intSize > offsetTable_ - intMarker - 1) {
      return std::unexpected(malformed("bad length"));
    }
    // The bounds above keep the content start from passing offsetTable_, which both callers rely
    // on when they subtract it.
    return std::pair<std::uint64_t, std::size_t>{readUnsigned(intMarker + 1, intSize),
                                                 intMarker + 1 + intSize};
  }

  // An ASCII (0x5n) or UTF-16 big-endian (0x6n) string object, as UTF-8.
  Result stringObject(std::uint64_t object) const {
    auto offset = objectOffset(object);
    if (!offset) return std::unexpected(offset.error());
    const std::uint8_t type = bytes_[*offset] >> 4;
    if (type != 0x5 && type != 0x6) return std::unexpected(malformed("not a string"));
    auto length = objectLength(*offset);
    if (!length) return std::unexpected(length.error());
    const auto [count, start] = *length;
    const std::uint64_t unitSize = type == 0x5 ? 1 : 2;
    // Also ensures that count * unitSize below cannot overflow.
    if (count > (offsetTable_ - start) / unitSize) {
      return std::unexpected(malformed("a string runs past the end"));
    }
    const auto content = bytes_.subspan(start, count * unitSize);
    return type == 0x5 ? asciiText(content) : utf16Text(content);
  }

  static Result asciiText(std::span<const std::uint8_t> content) {
    // Bytes from 0x80 up would be copied as they are and could make the result invalid UTF-8.
    if (std::ranges::any_of(content, [](std::uint8_t byte) { return byte >= 0x80; })) {
      return std::unexpected(malformed("an ASCII string holds other bytes"));
    }
    return std::string(content.begin(), content.end());
  }

  static Result utf16Text(std::span<const std::uint8_t> content) {
    std::string text;
    // The content is always a whole number of 2-byte units, so content[i + 1] exists.
    for (std::size_t i = 0; i < content.size(); i += 2) {
      char32_t unit = static_cast<char32_t>(content[i] << 8 | content[i + 1]);
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        return std::unexpected(malformed("an unpaired surrogate"));
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        const bool hasLow = i + 3 < content.size();
        // A missing second half counts as 0, which falls outside the low surrogate range and so
        // takes the same error path.
        const char32_t low =
            hasLow ? static_cast<char32_t>(content[i + 2] << 8 | content[i + 3]) : 0;
        if (low < 0xDC00 || low > 0xDFFF) {
          return std::unexpected(malformed("an unpaired surrogate"));
        }
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i then
        // passes over the second half.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      utf8::append(text, unit);
    }
    return text;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t offsetSize_ = 0;
  std::size_t referenceSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t topObject_ = 0;
  std::uint64_t offsetTable_ = 0;
};

}  // namespace

std::expected<std::string, std::string> readString(std::span<const std::uint8_t> bytes,
                                                   std::string_view key) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Tested before the UTF-8 check, because binary data need not be valid UTF-8.
  if (text.starts_with(kBinaryMagic)) return BinaryReader(bytes).readString(key);
  if (auto valid = utf8::validate(bytes); !valid) {
    return std::unexpected("not a property list: " + valid.error());
  }
  return XmlReader(text).readString(key);
}

}  // namespace zora::plist
