#include "support/glob.h"

#include <gtest/gtest.h>

namespace zora::glob {
namespace {

struct GlobCase {
  std::string_view pattern;
  std::string_view text;
  bool expected;
};

class GlobMatches : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatches, AgreesWithTable) {
  const GlobCase& c = GetParam();
  EXPECT_EQ(matches(c.pattern, c.text), c.expected)
      << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(GlobLiterals, GlobMatches,
                         ::testing::Values(GlobCase{"main", "main", true},
                                           GlobCase{"main", "mains", false},
                                           GlobCase{"main", "mai", false}, GlobCase{"", "", true},
                                           GlobCase{"", "a", false},
                                           GlobCase{"Main", "main", false}));

INSTANTIATE_TEST_SUITE_P(
    GlobStars, GlobMatches,
    ::testing::Values(GlobCase{"*", "", true}, GlobCase{"*", "any/thing", true},
                      GlobCase{"win-*", "win-1", true}, GlobCase{"win-*", "win-", true},
                      GlobCase{"win-*", "wi", false}, GlobCase{"*-main", "a/b-main", true},
                      GlobCase{"a*b*c", "axxbyyc", true}, GlobCase{"a*b*c", "axxbyy", false},
                      GlobCase{"a**c", "abc", true}, GlobCase{"*a*a*a", "aaa", true},
                      GlobCase{"*ab", "aab", true}, GlobCase{"a*", "b", false}));

INSTANTIATE_TEST_SUITE_P(GlobQuestionMarks, GlobMatches,
                         ::testing::Values(GlobCase{"?", "a", true}, GlobCase{"?", "", false},
                                           GlobCase{"?", "ab", false}, GlobCase{"a?c", "a/c", true},
                                           GlobCase{"?", "é", true}, GlobCase{"??", "é", false}));

INSTANTIATE_TEST_SUITE_P(
    GlobClasses, GlobMatches,
    ::testing::Values(GlobCase{"[abc]", "b", true}, GlobCase{"[abc]", "d", false},
                      GlobCase{"[a-c]x", "bx", true}, GlobCase{"[a-c]x", "dx", false},
                      GlobCase{"[!a-c]", "d", true}, GlobCase{"[!a-c]", "a", false},
                      GlobCase{"[^a-c]", "z", true}, GlobCase{"[]]", "]", true},
                      GlobCase{"[!]]", "]", false}, GlobCase{"[!]]", "a", true},
                      GlobCase{"[a-]", "-", true}, GlobCase{"[\\]]", "]", true},
                      GlobCase{"[à-ü]", "é", true}, GlobCase{"[à-ü]", "e", false},
                      GlobCase{"w[0-9]*", "w7-main", true}));

// Malformed patterns are read literally rather than rejected.
INSTANTIATE_TEST_SUITE_P(GlobMalformed, GlobMatches,
                         ::testing::Values(GlobCase{"[abc", "[abc", true},
                                           GlobCase{"[abc", "a", false}, GlobCase{"a[", "a[", true},
                                           GlobCase{"x\\", "x\\", true}, GlobCase{"\\*", "*", true},
                                           GlobCase{"\\*", "a", false}, GlobCase{"[", "[", true},
                                           GlobCase{"[!", "[!", true}));

TEST(GlobMatches, InvalidUtf8IsComparedWithoutReadingPastTheEnd) {
  EXPECT_TRUE(matches("*", "\xE2\x82"));
  // A truncated sequence counts as one (replacement) character, as a UTF-8 decoder reads it.
  EXPECT_TRUE(matches("?", "\xE2\x82"));
  EXPECT_FALSE(matches("??", "\xE2\x82"));
  EXPECT_TRUE(matches("[\xE2", "[\xE2"));
}

}  // namespace
}  // namespace zora::glob
