// Behaviour of the URL parser beyond the conformance data: error texts, accessors, origins and
// robustness against arbitrary input.

#include "support/url.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace zora::url {
namespace {

TEST(UrlParse, ErrorsHaveShortFixedMessages) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"foo/bar", "relative URL without a base"},
      {"http://example.com:99999/", "invalid port number"},
      {"http://example.com:8a/", "invalid port number"},
      {"http://exa mple.com/", "invalid domain character"},
      {"http://a%25b/", "invalid domain character"},
      {"http:///", "empty host"},
      {"http://user@/", "empty host"},
      {"http://1.2.3.256/", "invalid IPv4 address"},
      {"http://[1::2::3]/", "invalid IPv6 address"},
      {"http://\xEF\xBF\xBD.com/", "invalid international domain name"},
      {"sc://a b/", "invalid host character"},
  };
  for (const auto& [input, message] : cases) {
    const auto url = Url::parse(input);
    ASSERT_FALSE(url) << input;
    EXPECT_EQ(url.error(), message) << input;
  }
}

TEST(UrlParse, ComponentsAreViewsOfTheSerialization) {
  const auto url = Url::parse("HTTPS://us%65r:p@ss@Example.COM:8443/a/./b/../c?q=1#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://us%65r:p%40ss@example.com:8443/a/c?q=1#frag");
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->protocol(), "https:");
  EXPECT_EQ(url->username(), "us%65r");
  EXPECT_EQ(url->password(), "p%40ss");
  EXPECT_EQ(url->host(), "example.com:8443");
  EXPECT_EQ(url->hostname(), "example.com");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->pathname(), "/a/c");
  EXPECT_EQ(url->search(), "?q=1");
  EXPECT_EQ(url->query(), "q=1");
  EXPECT_EQ(url->hash(), "#frag");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_FALSE(url->hasOpaquePath());
}

TEST(UrlParse, EmptyAndAbsentQueryAndFragmentDiffer) {
  const auto empty = Url::parse("https://h/?#");
  const auto absent = Url::parse("https://h/");
  ASSERT_TRUE(empty && absent);
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->query(), "");
  EXPECT_EQ(absent->query(), std::nullopt);
  EXPECT_EQ(empty->fragment(), "");
  EXPECT_EQ(absent->fragment(), std::nullopt);
}

TEST(UrlParse, ResolvesAgainstABaseAndKeepsTheBaseUntouched) {
  const auto base = Url::parse("https://user@host:81/dir/file?x#y");
  ASSERT_TRUE(base);
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"other", "https://user@host:81/dir/other"},
      {"../up", "https://user@host:81/up"},
      {"?q", "https://user@host:81/dir/file?q"},
      {"#f", "https://user@host:81/dir/file?x#f"},
      {"", "https://user@host:81/dir/file?x"},
      {"//else/p", "https://else/p"},
      {"http:rel", "http://rel/"},
  };
  for (const auto& [input, expected] : cases) {
    const auto url = Url::parse(input, &*base);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->href(), expected) << input;
  }
  EXPECT_EQ(base->href(), "https://user@host:81/dir/file?x#y");
}

TEST(UrlOrigin, TuplesAndOpaqueOrigins) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"https://a.example:443/x", "https://a.example"},
      {"http://a.example:8080/x", "http://a.example:8080"},
      {"blob:https://a.example/uuid", "https://a.example"},
      {"blob:data:text/plain,x", "null"},
      {"file:///etc/hosts", "null"},
      {"appcontent://localhost/index.html", "null"},
  };
  for (const auto& [input, expected] : cases) {
    const auto url = Url::parse(input);
    ASSERT_TRUE(url) << input;
    EXPECT_EQ(url->origin(), expected) << input;
  }
}

TEST(UrlOrigin, OpaqueOriginsAreNeverSameOrigin) {
  const auto a = Url::parse("https://a.example/x");
  const auto b = Url::parse("https://a.example:443/y");
  const auto c = Url::parse("https://a.example:444/y");
  const auto file = Url::parse("file:///x");
  ASSERT_TRUE(a && b && c && file);
  EXPECT_TRUE(a->originTuple().isSameOrigin(b->originTuple()));
  EXPECT_FALSE(a->originTuple().isSameOrigin(c->originTuple()));
  EXPECT_FALSE(file->originTuple().isSameOrigin(file->originTuple()));
}

TEST(UrlParse, InvalidUtf8IsReadAsReplacementCharacters) {
  const auto url = Url::parse("https://h/\xFF?\xC3#\xE2\x82");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://h/%EF%BF%BD?%EF%BF%BD#%EF%BF%BD");
}

// Random inputs built from URL-significant pieces must never crash, and whatever parses must
// serialize to a fixed point: parsing href again gives the same href.
TEST(UrlParseFuzz, RandomInputsFailCleanlyOrRoundTrip) {
  const std::vector<std::string> pieces{
      "http:",    "https:", "file:", "sc:",       "//",    "/",       "\\",  "..",   ".", "%2e",
      "%",        "%41",    "@",     ":",         "::",    "[",       "]",   "?",    "#", " ",
      "\t",       "\x01",   "a",     "B",         "1",     "0x",      "255", "xn--", "é", "\xFF",
      "\xE2\x82", "|",      "C:",    "localhost", "[::1]", "1.2.3.4", "\x00"};
  std::mt19937 random(20240611);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  const auto base = Url::parse("https://user:pw@base.example:8080/a/b?c#d");
  ASSERT_TRUE(base);
  for (int iteration = 0; iteration < 200000; ++iteration) {
    if (iteration % 1000 == 0 && std::chrono::steady_clock::now() > deadline) break;
    std::string input;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      if (random() % 4 == 0) {
        input.push_back(static_cast<char>(random() % 256));
      } else {
        input += pieces[random() % pieces.size()];
      }
    }
    for (const Url* against : {static_cast<const Url*>(nullptr), &*base}) {
      const auto url = Url::parse(input, against);
      if (!url) {
        EXPECT_FALSE(url.error().empty());
        continue;
      }
      const auto again = Url::parse(url->href());
      ASSERT_TRUE(again) << "href of \"" << input << "\" does not parse: " << url->href();
      ASSERT_EQ(again->href(), url->href()) << "input \"" << input << "\"";
    }
  }
}

}  // namespace
}  // namespace zora::url
