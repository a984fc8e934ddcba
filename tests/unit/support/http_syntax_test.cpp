#include <gtest/gtest.h>

#include "support/http_client.h"

namespace zora::http {
namespace {

TEST(ReasonPhrase, IsTheRegisteredOneOrUnknown) {
  const struct {
    long status;
    std::string_view phrase;
  } cases[] = {
      {100, "Continue"},
      {103, "Early Hints"},
      {200, "OK"},
      {204, "No Content"},
      {308, "Permanent Redirect"},
      {404, "Not Found"},
      {418, "I'm a teapot"},
      {429, "Too Many Requests"},
      {500, "Internal Server Error"},
      {511, "Network Authentication Required"},
      {0, "<unknown status code>"},
      {306, "<unknown status code>"},
      {599, "<unknown status code>"},
      {-1, "<unknown status code>"},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(reasonPhrase(testCase.status), testCase.phrase) << testCase.status;
  }
}

TEST(HeaderSyntax, NamesAreTokens) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"Accept", true},
      {"x-custom_1.2~!#$%&'*+^`|", true},
      {"", false},
      {"Bad Name", false},
      {"Bad:Name", false},
      {"Name\r\n", false},
      {"Caf\xC3\xA9", false},
      {"(comment)", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(isValidHeaderName(testCase.name), testCase.valid) << testCase.name;
  }
}

TEST(HeaderSyntax, ValuesCannotEndTheirLine) {
  const struct {
    std::string value;
    bool valid;
  } cases[] = {
      {"", true},
      {"text/html; charset=utf-8", true},
      {"a\tb c", true},
      {"caf\xC3\xA9", true},
      {"a\r\nX-Injected: 1", false},
      {"a\nb", false},
      {"a\rb", false},
      {std::string("a\0b", 3), false},
      {"bell\x07", false},
      {"del\x7F", false},
      {" leading", false},
      {"trailing\t", false},
  };
  for (const auto& testCase : cases) {
    EXPECT_EQ(isValidHeaderValue(testCase.value), testCase.valid) << testCase.value;
  }
}

TEST(HeaderSyntax, NamesCompareWithoutCase) {
  EXPECT_TRUE(headerNamesEqual("content-length", "Content-Length"));
  EXPECT_FALSE(headerNamesEqual("Content-Length", "Content-Lengths"));
  EXPECT_FALSE(headerNamesEqual("Accept", "Accent"));
}

}  // namespace
}  // namespace zora::http
