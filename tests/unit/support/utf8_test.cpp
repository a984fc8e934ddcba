#include "support/utf8.h"

#include <gtest/gtest.h>

namespace zora::utf8 {
namespace {

TEST(Utf8Validate, AcceptsWellFormedAndNamesTheFirstBadSequence) {
  const struct {
    std::string bytes;
    std::string expected;  // empty: valid
  } cases[] = {
      {"", ""},
      {"plain ascii", ""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},  // é € 😀
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", ""},          // U+FFFF, U+10FFFF
      {"ab\x80", "invalid utf-8 sequence of 1 bytes from index 2"},
      {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong lead
      {"\xC1\xBF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xFF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"a\xE2\x41", "invalid utf-8 sequence of 1 bytes from index 1"},
      {"a\xE2\x82\x41", "invalid utf-8 sequence of 2 bytes from index 1"},
      {"\xF0\x9F\x98\x41", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
      {"\xF0\x8F\xBF\xBF", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // above U+10FFFF
      {"abc\xE2\x82", "incomplete utf-8 byte sequence from index 3"},
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
      {"\xC3", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(::testing::PrintToString(testCase.bytes));
    const auto result = validate(testCase.bytes);
    if (testCase.expected.empty()) {
      EXPECT_TRUE(result) << result.error();
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), testCase.expected);
    }
  }
}

TEST(Utf8Append, EncodesScalarValuesAndReplacesTheRest) {
  const struct {
    char32_t codePoint;
    std::string expected;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& testCase : cases) {
    std::string out;
    append(out, testCase.codePoint);
    EXPECT_EQ(out, testCase.expected) << static_cast<std::uint32_t>(testCase.codePoint);
  }
}

TEST(Utf8QuoteFirstCharacter, QuotesWholeCharactersAndEscapesOtherBytes) {
  EXPECT_EQ(quoteFirstCharacter("x1"), "'x'");
  EXPECT_EQ(quoteFirstCharacter("\xC3\xA9t\xC3\xA9"), "'\xC3\xA9'");
  EXPECT_EQ(quoteFirstCharacter("\n"), "'\\x0A'");
  EXPECT_EQ(quoteFirstCharacter("\xFF"), "'\\xFF'");
  EXPECT_EQ(quoteFirstCharacter("\xE2\x82"), "'\\xE2'");
}

}  // namespace
}  // namespace zora::utf8
