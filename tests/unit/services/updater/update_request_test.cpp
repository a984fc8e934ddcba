// The updater's request headers: the page's pairs, checked, and the updater's own Accept.

#include "services/updater/update_request.h"

#include <gtest/gtest.h>

namespace zora::services::updater {
namespace {

using nlohmann::json;

// Checks how header pairs from the page are parsed, validated and combined into the updater's
// request, by calling the functions directly with no server or app. Pairs are read from JSON,
// turned into headers by a replacing or an appending function, and finally joined with the
// updater's own Accept and options.
TEST(UpdaterRequest, HeaderPairsAreTwoStrings) {
  const std::pair<json, std::string> refused[] = {
      {json::array({"a"}), "invalid length 1, expected a tuple of size 2"},
      {json::array({"a", "b", "c"}), "invalid length 3, expected a tuple of size 2"},
      {"a: b", R"(invalid type: string "a: b", expected a tuple of size 2)"},
      {json::array({"a", 1}), "invalid type: integer `1`, expected a string"},
  };
  for (const auto& [value, error] : refused) {
    auto pair = readJson<std::pair<std::string, std::string>>(value);
    ASSERT_FALSE(pair) << value.dump();
    EXPECT_EQ(pair.error(), error);
  }
  using Pair = std::pair<std::string, std::string>;
  EXPECT_EQ(readJson<Pair>(json::array({"X-A", "1"})).value(), Pair("X-A", "1"));
}

TEST(UpdaterRequest, TheCheckReplacesRepeatedNamesTheDownloadSendsEveryPair) {
  const HeaderPairs pairs = {{"X-A", "1"}, {"x-b", "2"}, {"x-a", "3"}};
  // Names match regardless of case: X-A with 1 and x-a with 3 leave a single x-a with 3, ahead of
  // x-b.
  EXPECT_EQ(replacingHeaders(pairs).value(), (http::Headers{{"x-a", "3"}, {"x-b", "2"}}));
  EXPECT_EQ(appendedHeaders(pairs).value(),
            (http::Headers{{"X-A", "1"}, {"x-b", "2"}, {"x-a", "3"}}));
}

TEST(UpdaterRequest, TheFirstInvalidPairFailsWithItsText) {
  // Pairs are judged in order. With X-B before X:C the bad value is reported, and with the two
  // swapped the bad name is. The value holding "\r\n" would otherwise add a header line of its
  // own.
  const std::pair<HeaderPairs, std::string> cases[] = {
      {{{"X A", "1"}}, "invalid HTTP header name"},
      {{{"", "1"}}, "invalid HTTP header name"},
      {{{"X-A", "1\r\nX-B: 2"}}, "failed to parse header value"},
      {{{"X-A", "1"}, {"X-B", "\n"}, {"X:C", "3"}}, "failed to parse header value"},
      {{{"X:C", "3"}, {"X-B", "\n"}}, "invalid HTTP header name"},
  };
  for (const auto& [pairs, error] : cases) {
    EXPECT_EQ(replacingHeaders(pairs).error(), error);
    EXPECT_EQ(appendedHeaders(pairs).error(), error);
  }
}

TEST(UpdaterRequest, AcceptIsTheUpdatersOwnAndTheOptionsCarryOver) {
  const RequestOptions options{
      .headers = {{"accept", "text/html"}, {"X-A", "1"}, {"ACCEPT", "*/*"}},
      .timeout = std::chrono::milliseconds(5000),
      .proxy = "http://127.0.0.1:3128/",
  };
  const http::Request request =
      updaterRequest("https://u.example/latest.json", options, "application/json",
                     {.userAgent = updaterUserAgent("1.0.0"), .extraRootsFile = "/tmp/r.pem"});
  EXPECT_EQ(request.url, "https://u.example/latest.json");
  // Both spellings of accept are dropped, X-A stays, and the updater's Accept follows it.
  EXPECT_EQ(request.headers, (http::Headers{{"X-A", "1"}, {"Accept", "application/json"}}));
  // The version passed to updaterUserAgent ends up after the slash.
  EXPECT_EQ(request.userAgent, "zoraradod-updater/1.0.0");
  EXPECT_EQ(request.timeout, std::chrono::milliseconds(5000));
  EXPECT_EQ(request.proxy, "http://127.0.0.1:3128/");
  EXPECT_EQ(request.extraRootsFile, "/tmp/r.pem");
}

}  // namespace
}  // namespace zora::services::updater
