// Placeholders in endpoint URLs, in the forms a parsed URL gives them.

#include "services/updater/endpoint_template.h"

#include <gtest/gtest.h>

#include "support/url.h"

namespace zora::services::updater {
namespace {

// The endpoint as the settings hold it: parsed, so path braces arrive percent-encoded.
std::string filled(std::string_view endpoint, std::string_view version = "1.0.0",
                   std::string_view target = "darwin") {
  // A URL that does not parse fails the check here. The error text is read only in that failing
  // branch, so a parsed URL never has its error accessed.
  auto parsed = url::Url::parse(endpoint);
  EXPECT_TRUE(parsed) << parsed.error();
  return fillEndpointTemplate(parsed->href(),
                              {.currentVersion = version, .target = target, .arch = "aarch64"});
}

// The architecture is fixed by filled(), so `aarch64` stands wherever {{arch}} was. The third case
// repeats one placeholder in the path and again in the query, so replacing just the first match
// would fail. An unknown name also keeps the percent-encoded braces that parsing gave it.
TEST(UpdaterEndpointTemplate, FillsPathAndQueryPlaceholders) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://u.example/{{target}}/{{arch}}/{{current_version}}",
       "https://u.example/darwin/aarch64/1.0.0"},
      {"https://u.example/latest?v={{current_version}}&t={{target}}&a={{arch}}",
       "https://u.example/latest?v=1.0.0&t=darwin&a=aarch64"},
      {"https://u.example/{{target}}-{{target}}?{{target}}",
       "https://u.example/darwin-darwin?darwin"},
      {"https://u.example/static-v2/suite/updates/desktop/latest.json",
       "https://u.example/static-v2/suite/updates/desktop/latest.json"},
      // Unknown placeholders stay.
      {"https://u.example/{{channel}}", "https://u.example/%7B%7Bchannel%7D%7D"},
  };
  for (const auto& [endpoint, expected] : cases) EXPECT_EQ(filled(endpoint), expected) << endpoint;
}

// Bytes are encoded one by one: the two UTF-8 bytes c3 a9 become %C3%A9. Space, slash and question
// mark pass through as they are.
TEST(UpdaterEndpointTemplate, EncodesTheVersionForControlsNonAsciiAndPlus) {
  const std::pair<std::string, std::string> cases[] = {
      {"1.0.0+5", "1.0.0%2B5"}, {"1.0.0-beta.1", "1.0.0-beta.1"},
      {"1\x7f\x01", "1%7F%01"}, {"1.0.0+\xc3\xa9", "1.0.0%2B%C3%A9"},
      {"a b/c?d", "a b/c?d"},
  };
  for (const auto& [version, encoded] : cases) EXPECT_EQ(encodeVersionForUrl(version), encoded);
  // The path and the query get the same encoded version, so the plus is %2B in both.
  EXPECT_EQ(filled("https://u.example/{{current_version}}?v={{current_version}}", "1.0.0+5"),
            "https://u.example/1.0.0%2B5?v=1.0.0%2B5");
}

TEST(UpdaterEndpointTemplate, TheTargetOptionReplacesTheTargetPlaceholder) {
  EXPECT_EQ(filled("https://u.example/{{target}}/{{arch}}", "1.0.0", "beta"),
            "https://u.example/beta/aarch64");
}

}  // namespace
}  // namespace zora::services::updater
