/*
 * Checks label lookup and decoding through Encoding. The first test walks the label lists in
 * encodings.json, the second tries accepted and refused spellings, and the third decodes byte
 * samples and compares the UTF-8 that comes out. Each starts from Encoding::forLabel, whose result
 * holds either an encoding or an error text.
 */
#include "support/text_encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace zora::text_encoding {
namespace {

// ZORA_TESTDATA_DIR must expand to a string literal, since it is joined to the file name at
// compile time. Without the file the parse throws, which fails the test.
nlohmann::json standardLabelData() {
  std::ifstream in(ZORA_TESTDATA_DIR "/encodings.json");
  return nlohmann::json::parse(in);
}

// Gives the bytes that spell "ok" in the named encoding. The sv suffix keeps the NULs: "o\0k\0"sv
// has 4 bytes, while conversion from a plain char pointer would stop after "o".
std::string_view okIn(std::string_view encodingName) {
  using namespace std::string_view_literals;
  if (encodingName == "UTF-16LE") return "o\0k\0"sv;
  if (encodingName == "UTF-16BE") return "\0o\0k"sv;
  return "ok";
}

TEST(TextEncodingLabels, EveryStandardLabelNamesItsEncodingAndNothingElseIsKnown) {
  // Looking up the listed labels cannot reveal extra ones in the table; comparing this count with
  // allLabels() after the loops does.
  std::size_t labelCount = 0;
  for (const auto& group : standardLabelData()) {
    for (const auto& encoding : group["encodings"]) {
      for (const auto& label : encoding["labels"]) {
        ++labelCount;
        const auto found = Encoding::forLabel(label.get<std::string>());
        ASSERT_TRUE(found) << found.error();
        EXPECT_EQ(found->name(), encoding["name"].get<std::string>()) << label;
        // Every encoding has a working decoder; all but three are ASCII-compatible.
        EXPECT_EQ(found->decode(okIn(found->name())),
                  found->name() == "replacement" ? "\xEF\xBF\xBD" : "ok")
            << label;
      }
    }
  }
  EXPECT_EQ(allLabels().size(), labelCount);  // the table adds no label of its own
}

TEST(TextEncodingLabels, LookupIgnoresCaseAndSurroundingWhitespaceOnly) {
  const std::pair<std::string, std::string> found[] = {
      {"UTF-8", "UTF-8"},
      {" \t\n\f\rLatin1 \r\n", "windows-1252"},
      {"GBK", "GBK"},
      {"Shift_JIS", "Shift_JIS"},
      {"ascii", "windows-1252"},
      {"ISO-2022-KR", "replacement"},
  };
  for (const auto& [label, name] : found) {
    const auto encoding = Encoding::forLabel(label);
    ASSERT_TRUE(encoding) << encoding.error();
    EXPECT_EQ(encoding->name(), name);
  }
  // Vertical tab and the no-break space (C2 A0) are not in the trimmed set, and inner spaces
  // count. The error must repeat the label exactly as it was passed.
  const std::string unknown[] = {"utf 8", "\vutf-8", "utf-8\xC2\xA0", "", "latin-1", "utf-32"};
  for (const auto& label : unknown) {
    const auto encoding = Encoding::forLabel(label);
    ASSERT_FALSE(encoding) << label;
    EXPECT_EQ(encoding.error(), "unknown encoding " + label);
  }
}

TEST(TextEncodingDecode, DecodesSamplesOfEachKind) {
  using namespace std::string_literals;  // byte strings with NULs
  // Expected values are UTF-8. Samples with a NUL need the s suffix, or the string would end
  // there. Some literals are split because a hex escape swallows every hex digit after it: \xD8
  // followed by A would read as \xD8A. In the surrogate pair sample, 3D D8 00 DE is D83D DE00 in
  // little-endian order, which makes U+1F600. A cut-off but valid start such as E2 82 gives one
  // U+FFFD, while ED A0 80 gives three, because A0 cannot follow ED and each byte fails alone.
  const struct {
    std::string label;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"gbk", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},        // 中文
      {"gbk", "\x81\x30\x81\x30", "\xC2\x80"},                        // four-byte form
      {"gbk", "\x80", "\xE2\x82\xAC"},                                // €, as browsers decode it
      {"gb18030", "a\xD6", "a\xEF\xBF\xBD"},                          // truncated
      {"shift_jis", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
      {"sjis", "\xB1", "\xEF\xBD\xB1"},                               // half-width ｱ
      {"shift_jis", "\x82", "\xEF\xBF\xBD"},                          // truncated
      {"windows-1252", "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"latin1", "\x81\x9D", "\xC2\x81\xC2\x9D"},  // the five unassigned bytes pass as C1
      {"windows-1252", "\xEF\xBB\xBFx", "\xC3\xAF\xC2\xBB\xC2\xBFx"},  // no BOM here
      {"utf-16le", "\xFF\xFEH\0i\0"s, "Hi"},
      {"utf-16le", "H\0\x3D\xD8\x00\xDE"s, "H\xF0\x9F\x98\x80"},  // surrogate pair
      {"utf-16le",
       "\x00\xD8"
       "A\0"s,
       "\xEF\xBF\xBD"
       "A"},                                   // lone surrogate
      {"utf-16le", "A\0B"s, "A\xEF\xBF\xBD"},  // odd byte
      {"utf-16be", "\xFE\xFF\0H\0i"s, "Hi"},
      {"utf-16", "\xFF\xFE\xFF\xFEH\0"s, "\xEF\xBB\xBFH"},  // only one BOM is dropped
      {"utf-8", "\xEF\xBB\xBFok", "ok"},
      {"utf8",
       "a\xFF"
       "b\xE2\x82",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"utf-8", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // no surrogates
      {"big5", "\xA4\xA4", "\xE4\xB8\xAD"},                               // 中
      {"euc-jp", "\xC6\xFC", "\xE6\x97\xA5"},                             // 日
      {"iso-2022-jp", "\x1B$BF|\x1B(B!", "\xE6\x97\xA5!"},                // 日!
      {"euc-kr", "\xB0\xA1", "\xEA\xB0\x80"},                             // 가
      {"koi8-r", "\xE1", "\xD0\x90"},                                     // А
      {"koi8-u", "\xAE\xBE", "\xD1\x9E\xD0\x8E"},                         // ў Ў
      {"iso-8859-16", "\xA4\xAA", "\xE2\x82\xAC\xC8\x98"},                // € Ș
      {"iso-8859-8-i", "\xE0", "\xD7\x90"},                               // א
      {"x-user-defined", "A\x80\xFF", "A\xEF\x9E\x80\xEF\x9F\xBF"},       // U+F780 U+F7FF
      {"replacement", "anything", "\xEF\xBF\xBD"},
      {"replacement", "", ""},
  };
  for (const auto& testCase : cases) {
    // Several samples share a label, so the trace needs the bytes as well; PrintToString makes
    // unprintable ones readable.
    SCOPED_TRACE(testCase.label + " " + ::testing::PrintToString(testCase.bytes));
    const auto encoding = Encoding::forLabel(testCase.label);
    // An unknown label ends the test, as there is nothing to decode with; a wrong decoding lets
    // the remaining samples run.
    ASSERT_TRUE(encoding) << encoding.error();
    EXPECT_EQ(encoding->decode(testCase.bytes), testCase.expected);
  }
}

}  // namespace
}  // namespace zora::text_encoding
