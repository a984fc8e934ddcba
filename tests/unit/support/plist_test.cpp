/*
 * Exercises readString, which looks up a key in the top-level dictionary of an XML or binary
 * property list and yields either its string or an error message. The XML cases wrap a dictionary
 * body in a common header and footer, or give a whole document, and compare the outcome with a
 * value or the start of an error. The binary cases share one embedded file that is read whole, cut
 * at each length and changed one byte at a time. In all of them the text reaches readString as a
 * byte view over a string that must stay alive during the call.
 */
#include "support/plist.h"

#include <gtest/gtest.h>

namespace zora::plist {
namespace {

// The span borrows the text's memory and copies nothing, so the text must outlive it. Passing a
// temporary, as in bytesOf(xmlPlist(...)), works inside a readString call because the temporary
// lives until the end of the full expression.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Documents built on this header make the reader get past an XML declaration and a DOCTYPE before
// it meets the root element.
constexpr std::string_view kXmlHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The content goes in unescaped and unchecked, which lets a case supply broken markup. The closing
// tags are appended even when the content leaves an element open, so a case that needs a cut-off
// document has to shorten the result itself.
std::string xmlPlist(std::string_view dictContent) {
  return std::string(kXmlHeader) + "<plist version=\"1.0\">\n<dict>\n" + std::string(dictContent) +
         "</dict>\n</plist>\n";
}

// In the case with references, the key is decoded before it is compared: &#69; is E, giving
// CFBundleExecutable. In the value, &#x41; becomes A and &#xE9; becomes the two bytes C3 A9, while
// the &amp; inside CDATA stays as written. The truncated case keeps 200 bytes: 142 of header, 29
// of opening tags with their line breaks, and 29 of key element, so the text ends right before the
// value.
TEST(PlistXml, ReadsTheStringUnderAKeyOfTheTopLevelDictionary) {
  const struct {
    std::string name;
    std::string document;
    std::string expected;  // a value, or the start of an error
    bool fails;
  } cases[] = {
      {"plain", xmlPlist("<key>CFBundleExecutable</key>\n<string>Zoraradod</string>\n"),
       "Zoraradod", false},
      {"after other values",
       xmlPlist("<key>A</key><array><string>x</string><dict><key>CFBundleExecutable</key>"
                "<string>nested</string></dict></array>\n<key>B</key><true/>\n"
                "<key>C</key><integer>3</integer>\n"
                "<!-- a <comment> -->\n<key>CFBundleExecutable</key><string>top</string>"),
       "top", false},
      {"references and CDATA",
       xmlPlist("<key>CFBundle&#69;xecutable</key><string>a &amp; b &lt;&#x41;&gt; "
                "<![CDATA[<raw>&amp;]]>&#xE9;</string>"),
       "a & b <A> <raw>&amp;\xC3\xA9", false},
      {"empty string", xmlPlist("<key>CFBundleExecutable</key><string/>"), "", false},
      {"UTF-8 text", xmlPlist("<key>CFBundleExecutable</key><string>Z\xC3\xB6ra</string>"),
       "Z\xC3\xB6ra", false},
      {"byte order mark",
       "\xEF\xBB\xBF" + xmlPlist("<key>CFBundleExecutable</key><string>x</string>"), "x", false},
      {"key missing", xmlPlist("<key>CFBundleName</key><string>Zoraradod</string>"),
       "the property list holds no string under the key CFBundleExecutable", true},
      {"value not a string", xmlPlist("<key>CFBundleExecutable</key><integer>1</integer>"),
       "the property list holds no string under the key CFBundleExecutable", true},
      {"only nested",
       xmlPlist("<key>Inner</key><dict><key>CFBundleExecutable</key>"
                "<string>nested</string></dict>"),
       "the property list holds no string under the key CFBundleExecutable", true},
      {"empty dictionary", std::string(kXmlHeader) + "<plist><dict/></plist>",
       "the property list holds no string under the key CFBundleExecutable", true},
      {"top level is an array", std::string(kXmlHeader) + "<plist><array/></plist>",
       "malformed XML property list: the top-level value is not a dictionary", true},
      {"not a plist", "<html></html>", "malformed XML property list: the root element", true},
      {"truncated", xmlPlist("<key>CFBundleExecutable</key><string>Zor").substr(0, 200),
       "malformed XML property list", true},
      {"unknown entity", xmlPlist("<key>CFBundleExecutable</key><string>&nbsp;</string>"),
       "malformed XML property list: bad reference &nbsp;", true},
      {"empty reference", xmlPlist("<key>CFBundleExecutable</key><string>&;</string>"),
       "malformed XML property list: bad reference &;", true},
      {"surrogate reference", xmlPlist("<key>CFBundleExecutable</key><string>&#xD800;</string>"),
       "malformed XML property list: bad reference", true},
      {"mismatched end", xmlPlist("<key>CFBundleExecutable</key><string>x</key>"),
       "malformed XML property list: expected </string>", true},
      {"not UTF-8", xmlPlist("<key>CFBundleExecutable</key><string>\xFF</string>"),
       "not a property list: invalid utf-8", true},
      {"empty input", "", "malformed XML property list: expected an element", true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto value = readString(bytesOf(testCase.document), "CFBundleExecutable");
    // Both branches assert the outcome before touching the value or the error, since each exists
    // in one outcome only. The streamed operand is evaluated only when the assertion fails, which
    // is when *value can be read. A failed ASSERT leaves the whole test, so later cases do not
    // run.
    if (testCase.fails) {
      ASSERT_FALSE(value) << *value;
      // Comparing just the start lets a case leave the detail open: the truncated document has to
      // be called malformed, whatever reason follows.
      EXPECT_TRUE(value.error().starts_with(testCase.expected)) << value.error();
    } else {
      ASSERT_TRUE(value) << value.error();
      EXPECT_EQ(*value, testCase.expected);
    }
  }
}

// The deep value sits under A while B is looked up, so the limit has to hold for values that are
// merely skipped. The arrays are never closed, yet the expected error is about depth: the reader
// has to give up on the way down, before it meets the mismatched end tag.
TEST(PlistXml, RefusesNestingBeyondItsDepthLimit) {
  std::string nested;
  for (int i = 0; i < 100'000; ++i) nested += "<array>";
  const auto value = readString(bytesOf(xmlPlist("<key>A</key>" + nested)), "B");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error(), "malformed XML property list: values nested too deeply");
}

// Written by Python's plistlib: 16 keys (so the dictionary's count follows its marker) with
// CFBundleExecutable "Zoraradod", CFBundleIdentifier "dav.uvarez.adida.desktop" (a length past
// 15), CFBundleName "Zöra 日本 😀" (UTF-16 with a surrogate pair), Nested {Inner: "inner"},
// Number 5, and the keys "a" to "k" holding "x".
constexpr std::string_view kBinaryPlist{
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xdf\x10\x10\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"
    "\x0d\x0e\x0f\x10\x11\x12\x13\x14\x17\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x5f\x10\x12"
    "\x43\x46\x42\x75\x6e\x64\x6c\x65\x45\x78\x65\x63\x75\x74\x61\x62\x6c\x65\x5f\x10\x12\x43\x46"
    "\x42\x75\x6e\x64\x6c\x65\x49\x64\x65\x6e\x74\x69\x66\x69\x65\x72\x5c\x43\x46\x42\x75\x6e\x64"
    "\x6c\x65\x4e\x61\x6d\x65\x56\x4e\x65\x73\x74\x65\x64\x56\x4e\x75\x6d\x62\x65\x72\x51\x61\x51"
    "\x62\x51\x63\x51\x64\x51\x65\x51\x66\x51\x67\x51\x68\x51\x69\x51\x6a\x51\x6b\x59\x5a\x6f\x72"
    "\x61\x72\x61\x64\x6f\x64\x5f\x10\x18\x64\x61\x76\x2e\x75\x76\x61\x72\x65\x7a\x2e\x61\x64\x69"
    "\x64\x61\x2e\x64\x65\x73\x6b\x74\x6f\x70\x6a\x00\x5a\x00\xf6\x00\x72\x00\x61\x00\x20\x65\xe5"
    "\x67\x2c\x00\x20\xd8\x3d\xde\x00\xd1\x15\x16\x55\x49\x6e\x6e\x65\x72\x55\x69\x6e\x6e\x65\x72"
    "\x10\x05\x51\x78\x08\x2b\x40\x55\x62\x69\x70\x72\x74\x76\x78\x7a\x7c\x7e\x80\x82\x84\x86\x90"
    "\xab\xc0\xc3\xc9\xcf\xd1\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x19\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xd3",
    268};

// The embedded file is a view with an explicit length of 268 because it contains zero bytes, and a
// view made from the bare literal would end at the first one. The expected name is UTF-8, so the
// reader has to convert from UTF-16 and join the surrogate pair into one four-byte character.
TEST(PlistBinary, ReadsStringsOfTheTopLevelDictionary) {
  const std::pair<std::string, std::string> found[] = {
      {"CFBundleExecutable", "Zoraradod"},
      {"CFBundleIdentifier", "dav.uvarez.adida.desktop"},
      {"CFBundleName", "Z\xC3\xB6ra \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
      {"k", "x"},
  };
  for (const auto& [key, expected] : found) {
    const auto value = readString(bytesOf(kBinaryPlist), key);
    ASSERT_TRUE(value) << key << ": " << value.error();
    EXPECT_EQ(*value, expected);
  }
  // Number and Nested exist but hold no string, Inner exists only one level down, and Missing is
  // nowhere. The four get the same error, so a caller cannot tell a wrong type from an absent key.
  // Declaring key as std::string converts the literals, which the + below needs.
  for (const std::string key : {"Number", "Nested", "Inner", "Missing"}) {
    const auto value = readString(bytesOf(kBinaryPlist), key);
    ASSERT_FALSE(value) << key;
    EXPECT_EQ(value.error(), "the property list holds no string under the key " + key);
  }
}

// Damaged files must fail cleanly (the sanitizer build catches any read out of bounds).
TEST(PlistBinary, DamagedFilesFailWithoutReadingOutOfBounds) {
  // Lengths run from 0 to 267, so the complete file is left out. A binary property list keeps its
  // trailer in the last 32 bytes, so any cut moves or removes it and no prefix may be readable.
  for (std::size_t length = 0; length < kBinaryPlist.size(); ++length) {
    // The prefix is copied instead of viewed: behind a view the rest of the file would still be in
    // memory, and a read past the cut would go unnoticed.
    const std::string truncated(kBinaryPlist.substr(0, length));
    EXPECT_FALSE(readString(bytesOf(truncated), "CFBundleExecutable")) << length;
  }
  std::size_t corruptedButReadable = 0;
  // Starting at 8 keeps the "bplist00" signature, so each changed file still goes to the binary
  // reader. That gives 260 positions times 4 values, or 1040 lookups.
  for (std::size_t at = 8; at < kBinaryPlist.size(); ++at) {
    for (const std::uint8_t value : {0x00, 0x0F, 0x7F, 0xFF}) {
      std::string corrupted(kBinaryPlist);
      corrupted[at] = static_cast<char>(value);
      const auto result = readString(bytesOf(corrupted), "CFBundleExecutable");
      if (result) ++corruptedButReadable;
    }
  }
  // Most single-byte changes leave the one string intact; the point is that none crashes.
  EXPECT_GT(corruptedButReadable, 0u);
  // The signature followed by zeros alone is taken for a binary file, so the error has to come
  // from the binary reader and not the XML one. The zeros are built with a count because a literal
  // would end at the first.
  const auto wrongTop = readString(bytesOf(std::string("bplist00") + std::string(40, '\0')), "k");
  ASSERT_FALSE(wrongTop);
  EXPECT_TRUE(wrongTop.error().starts_with("malformed binary property list")) << wrongTop.error();
}

}  // namespace
}  // namespace zora::plist
