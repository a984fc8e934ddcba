#include "support/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace zora::url {
namespace {

struct EncodeCase {
  const PercentEncodeSet* set;
  std::string_view input;
  std::string_view expected;
};

TEST(PercentEncode, EachSetEscapesItsOwnMembers) {
  const EncodeCase cases[] = {
      {&kC0ControlSet, "a b\x01\x7F\xC3\xA9", "a b%01%7F%C3%A9"},
      {&kFragmentSet, "a b\"<>`#?", "a%20b%22%3C%3E%60#?"},
      {&kQuerySet, "a b\"#<>'?", "a%20b%22%23%3C%3E'?"},
      {&kSpecialQuerySet, "'", "%27"},
      {&kPathSet, "?^`{}/", "%3F%5E%60%7B%7D/"},
      {&kUserinfoSet, "/:;=@[\\]|", "%2F%3A%3B%3D%40%5B%5C%5D%7C"},
      {&kComponentSet, "$%&+,", "%24%25%26%2B%2C"},
      {&kFormUrlencodedSet, "!'()~*-._", "%21%27%28%29%7E*-._"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEncode(c.input, *c.set), c.expected) << c.input;
  }
}

TEST(PercentEncode, FormEncodingWritesSpacesAsPlus) {
  EXPECT_EQ(percentEncode("a b+c", kFormUrlencodedSet, /*spaceAsPlus=*/true), "a+b%2Bc");
}

TEST(PercentDecode, DecodesValidEscapesAndKeepsTheRest) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"%41%62", "Ab"},   {"%e2%82%ac", "\xE2\x82\xAC"},
      {"100%", "100%"},   {"%4", "%4"},
      {"%zz%41", "%zzA"}, {"%%41", "%A"},
      {"plain", "plain"}, {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(percentDecode(input), expected) << input;
}

TEST(PercentDecode, ReplacesInvalidUtf8ButBytesVariantKeepsIt) {
  EXPECT_EQ(percentDecode("a%FFb"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(percentDecode("%E2%82"), "\xEF\xBF\xBD");  // truncated sequence: one U+FFFD
  EXPECT_EQ(percentDecode("%ED%A0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(percentDecodeBytes("a%FFb"), std::string("a\xFF"
                                                     "b"));
}

TEST(PercentEncode, RoundTripsEveryByte) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  EXPECT_EQ(percentDecodeBytes(percentEncode(all, kComponentSet)), all);
}

}  // namespace
}  // namespace zora::url
