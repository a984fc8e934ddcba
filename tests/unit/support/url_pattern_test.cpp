// URL Pattern behaviour the bridge and the permission model rely on, beyond the conformance data.

#include "support/url_pattern.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

namespace zora::url {
namespace {

TEST(UrlPatternMatch, ExtractsNamedAndWildcardGroups) {
  const auto pattern = UrlPattern::create("https://*.example.com/books/:id(\\d+)");
  ASSERT_TRUE(pattern) << pattern.error();
  const auto result = pattern->exec("https://shop.example.com/books/42");
  ASSERT_TRUE(result && *result);
  EXPECT_EQ((*result)->hostname.groups.at("0"), "shop");
  EXPECT_EQ((*result)->pathname.groups.at("id"), "42");
  EXPECT_EQ(pattern->test("https://shop.example.com/books/abc"), false);
  EXPECT_EQ(pattern->test("http://shop.example.com/books/42"), false);
  EXPECT_TRUE(pattern->hasRegExpGroups());
}

TEST(UrlPatternMatch, RelativePatternsNeedABase) {
  EXPECT_FALSE(UrlPattern::create("/books/:id"));
  const auto pattern = UrlPattern::create("/books/:id", "https://example.com");
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->test("https://example.com/books/1"), true);
  EXPECT_EQ(pattern->test("/books/1", "https://example.com/x"), true);
  EXPECT_EQ(pattern->test("https://other.com/books/1"), false);
}

TEST(UrlPatternMatch, IgnoreCaseAppliesToPathSearchAndHash) {
  const auto pattern = UrlPattern::create("https://example.com/Docs/*", std::nullopt,
                                          UrlPatternOptions{.ignoreCase = true});
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->test("https://example.com/docs/a"), true);
  const auto strict = UrlPattern::create("https://example.com/Docs/*");
  ASSERT_TRUE(strict);
  EXPECT_EQ(strict->test("https://example.com/docs/a"), false);
}

TEST(UrlPatternMatch, InitDictionariesAreCanonicalisedBeforeMatching) {
  UrlPatternInit init;
  init.pathname = "/caf\xC3\xA9/*";
  const auto pattern = UrlPattern::create(init);
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->pathname(), "/caf%C3%A9/*");
  UrlPatternInit input;
  input.pathname = "/caf\xC3\xA9/menu";
  EXPECT_EQ(pattern->test(input), true);
  input.port = "not a port";
  EXPECT_EQ(pattern->test(input), false);  // an input that is not a URL does not match
}

TEST(UrlPatternCreate, RejectsMalformedPatterns) {
  const std::string_view cases[] = {
      "https://example.com/:id:id",  // duplicate group name
      "https://example.com/(foo",    // unbalanced group
      "https://example.com/(a(b))",  // capturing group inside a regexp
      "https://example.com/((?R))",  // PCRE2-only recursion
      "https://example.com/(\\K)",   // PCRE2-only escape
      "https://example.com/{abc",    // unclosed brace
      "https://exa mple.com/",       // invalid hostname
  };
  for (const auto input : cases) EXPECT_FALSE(UrlPattern::create(input)) << input;
}

// A catastrophic user-written regexp ends with an error, not a hang.
TEST(UrlPatternMatch, BacktrackingIsBounded) {
  const auto pattern = UrlPattern::create("https://example.com/((?:a|a)+)b");
  ASSERT_TRUE(pattern);
  const auto result = pattern->test("https://example.com/" + std::string(40, 'a') + "!b");
  EXPECT_FALSE(result);
}

// Random pattern text must be either rejected or usable for matching, without crashing.
TEST(UrlPatternFuzz, RandomPatternsFailCleanly) {
  const std::string_view pieces[] = {"https:", "//",  "/",    ":id", ":",  "*",    "?",   "+", "(",
                                     ")",      "(?:", "{",    "}",   "\\", "[",    "]",   ".", "a",
                                     "é",      "#",   "\xFF", "@",   "0",  "(.*)", "\\d", "|"};
  std::mt19937 random(7);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int iteration = 0; iteration < 50000; ++iteration) {
    if (iteration % 500 == 0 && std::chrono::steady_clock::now() > deadline) break;
    std::string text;
    const int count = static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    const auto pattern = UrlPattern::create(text, "https://example.com/");
    if (!pattern) {
      EXPECT_FALSE(pattern.error().empty());
      continue;
    }
    // A pattern's own normalised pathname must compile again.
    UrlPatternInit init;
    init.pathname = pattern->pathname();
    EXPECT_TRUE(UrlPattern::create(init)) << text;
    pattern->test("https://example.com/" + text);
  }
}

}  // namespace
}  // namespace zora::url
