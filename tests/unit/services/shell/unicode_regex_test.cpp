// The shell's regular expressions: word characters mean letters, digits, connector punctuation
// and combining marks whatever PCRE2 release is linked, in every place an expression can ask for
// them; everything else is the engine's own reading.

#include "services/shell/unicode_regex.h"

#include <gtest/gtest.h>

namespace zora::services::shell {
namespace {

struct Case {
  std::string expression;
  std::string text;
  bool matches;
};

TEST(UnicodeRegex, WordCharactersAreTheSameOnEveryEngineRelease) {
  const std::vector<Case> cases = {
      {R"(^\w+$)", "_\u203f\u2040\ufe4f", true},    // connector punctuation
      {R"(^\w+$)", "abc\u00e9\u0661\u0662", true},  // letters and digits of any script
      {R"(^\w+$)", "e\u0301", true},                // a combining mark
      {R"(^\w+$)", "a-b", false},
      {R"(^\W$)", "\u203f", false},
      {R"(^\W$)", "-", true},
      {R"(^[\w]+$)", "a\u203f", true},
      {R"(^[\w-]+$)", "a-\u203f", true},
      {R"(^[^\w]$)", "\u203f", false},
      {R"(^[^\w]$)", "+", true},
      {R"(^[[:word:]]+$)", "x\u203f", true},
      {R"(^[[:^word:]]$)", "\u203f", false},
      // A not-word item among others: the class is the union, or with "^" its complement.
      {R"(^[a\W]$)", "a", true},
      {R"(^[a\W]$)", "-", true},
      {R"(^[a\W]$)", "\u203f", false},
      {R"(^[^a\W]$)", "b", true},
      {R"(^[^a\W]$)", "a", false},
      {R"(^[^a\W]$)", "-", false},
      {R"(^[\W^]$)", "^", true},  // "^" is no negation when \W is taken out in front of it
      {R"(^[\W^]$)", "b", false},
      {R"(^[^\W]$)", "\u203f", true},
      {R"(^[]\w]+$)", "]\u203f", true},  // a leading "]" stays literal
      // Word boundaries follow the same characters.
      {R"(\bb)", "a\u203fb", false},
      {R"(\Bb)", "a\u203fb", true},
      {R"(\bb)", "a-b", true},
      // Where nothing is to be rewritten.
      {R"(^\Q\w\E$)", "\\w", true},
      {R"(^a(?#\w\b)b$)", "ab", true},
      {R"(^[\Q]\w\E]+$)", "]\\w", true},
      {R"(^\d\s\p{Lu}$)", "1 A", true},
  };
  for (const auto& [expression, text, matches] : cases) {
    auto regex = UnicodeRegex::compile(expression);
    ASSERT_TRUE(regex) << expression << ": " << regex.error();
    EXPECT_EQ(regex->isMatch(text), matches) << expression << " on " << text;
    EXPECT_EQ(regex->expression(), expression) << "the expression is shown as written";
  }
}

TEST(UnicodeRegex, ErrorsAreTheEnginesOwn) {
  for (std::string_view expression : {"(a", "[a", "a\\", "\\w{2,1}"}) {
    EXPECT_FALSE(UnicodeRegex::compile(expression)) << expression;
  }
}

}  // namespace
}  // namespace zora::services::shell
