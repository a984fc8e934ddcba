// Runs the WHATWG URL conformance data (urltestdata.json, toascii.json) through the parser and
// reports how many cases pass.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/url.h"

namespace zora::url {
namespace {

// With exceptions off, a missing or malformed file yields a discarded value. That is not an array,
// so the callers' ASSERT_TRUE(data.is_array()) ends the test.
nlohmann::json loadTestData(const std::string& name) {
  std::ifstream file(std::string(ZORA_TESTDATA_DIR) + "/" + name);
  EXPECT_TRUE(file.is_open()) << name;
  return nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
}

// An absent port becomes "", and port 8080 becomes "8080", so both can be compared with the
// strings in the data.
std::string portText(const Url& url) {
  return url.port() ? std::to_string(*url.port()) : std::string();
}

// Returns a description of every difference between `url` and the expected fields.
std::string compareWithExpected(const Url& url, const nlohmann::json& expected) {
  // The first of each pair is also the key looked up in the test data, so it must match the
  // spelling there.
  const std::vector<std::pair<std::string, std::string>> actual{
      {"href", url.href()},
      {"protocol", std::string(url.protocol())},
      {"username", std::string(url.username())},
      {"password", std::string(url.password())},
      {"host", std::string(url.host())},
      {"hostname", std::string(url.hostname())},
      {"port", portText(url)},
      {"pathname", std::string(url.pathname())},
      {"search", std::string(url.search())},
      {"hash", std::string(url.hash())},
      {"origin", url.origin()},
  };
  std::string differences;
  for (const auto& [field, value] : actual) {
    // A field the data leaves out is not checked, so a case may state just some of them.
    if (!expected.contains(field)) continue;
    const auto wanted = expected[field].get<std::string>();
    if (wanted != value) differences += " " + field + "=\"" + value + "\" want \"" + wanted + "\"";
  }
  return differences;
}

// The case must have a string "input" and a "base" key; a null base is shown as "null".
std::string describeCase(const nlohmann::json& testCase) {
  std::string base = testCase["base"].is_string() ? testCase["base"].get<std::string>() : "null";
  return "\"" + testCase["input"].get<std::string>() + "\" base \"" + base + "\"";
}

TEST(UrlConformance, UrlTestData) {
  const nlohmann::json data = loadTestData("urltestdata.json");
  ASSERT_TRUE(data.is_array());
  int total = 0;
  // Each case adds at most one entry, because the earlier checks continue to the next case. That
  // is why total - failures.size() is the number of passes and cannot drop below zero.
  std::vector<std::string> failures;
  for (const auto& testCase : data) {
    if (!testCase.is_object()) continue;  // comment strings
    ++total;
    // Made anew for each case, so no base carries over. One that does not parse fails the case at
    // once, whatever result the case itself wants.
    std::optional<Url> base;
    if (testCase["base"].is_string()) {
      auto parsedBase = Url::parse(testCase["base"].get<std::string>());
      if (!parsedBase) {
        failures.push_back(describeCase(testCase) + ": base does not parse");
        continue;
      }
      base = std::move(*parsedBase);
    }
    // A null pointer means the input is parsed without a base.
    const auto url = Url::parse(testCase["input"].get<std::string>(), base ? &*base : nullptr);
    const bool wantFailure = testCase.value("failure", false);
    // True when the outcome is not the wanted one. If failure is wanted but the URL parsed, this
    // is true != false, and the message shows the parsed href; in the opposite case it shows the
    // parse error.
    if (wantFailure != !url.has_value()) {
      failures.push_back(describeCase(testCase) +
                         (wantFailure ? ": parsed as " + url->href() : ": " + url.error()));
      continue;
    }
    // Parsing failed as the data wanted, so there are no fields to compare.
    if (!url) continue;
    if (auto differences = compareWithExpected(*url, testCase); !differences.empty()) {
      failures.push_back(describeCase(testCase) + ":" + differences);
    }
  }
  std::cout << "[ URL      ] urltestdata.json: " << total - failures.size() << "/" << total
            << " cases pass\n";
  RecordProperty("passed", static_cast<int>(total - failures.size()));
  RecordProperty("total", total);
  // Reported after the summary and the properties, so those are written however many cases fail.
  for (const auto& failure : failures) ADD_FAILURE() << failure;
}

// ICU 72 (Debian 12) carries the IDNA mapping table of Unicode 15.0. These inputs changed
// status in later tables (U+1E9E now maps to U+00DF, U+180E and U+206B are ignored, U+04C0,
// U+2F868 and U+2183 changed mapping), and the data follows the newer ones.
const std::set<std::string, std::less<>> kUnicodeVersionExceptions{
    "look\u180Eout.net", "look\u206Bout.net", "\u04C0.com",    "\U0002F868.com",
    "\u2183.com",        "\u1E9E.com",        "\u1E9E.foo.com"};

// Checks one toascii.json case; returns "" when it passes.
std::string runToAsciiCase(const nlohmann::json& testCase) {
  const auto input = testCase["input"].get<std::string>();
  const auto url = Url::parse("https://" + input + "/x");
  // Here success means rejection, so the error text is dropped and "" returned.
  if (testCase["output"].is_null()) return url ? "accepted as " + url->href() : "";
  const auto wanted = testCase["output"].get<std::string>();
  if (!url) return url.error();
  if (url->hostname() != wanted) return "gave " + std::string(url->hostname()) + " want " + wanted;
  return "";
}

// Hosts through domain-to-ASCII; a null output means the host must be rejected.
TEST(UrlConformance, ToAsciiData) {
  const nlohmann::json data = loadTestData("toascii.json");
  ASSERT_TRUE(data.is_array());
  int total = 0;
  int passed = 0;
  for (const auto& testCase : data) {
    if (!testCase.is_object()) continue;
    ++total;
    const auto input = testCase["input"].get<std::string>();
    const std::string failure = runToAsciiCase(testCase);
    // The list is keyed by the raw input and consulted for passing cases too. A listed case that
    // passes fails the test, so outdated entries have to be removed; a listed case that fails is
    // just printed.
    const bool listed = kUnicodeVersionExceptions.contains(input);
    if (failure.empty()) {
      ++passed;
      EXPECT_FALSE(listed) << "listed as an exception but passes: " << input;
    } else if (listed) {
      std::cout << "[ EXCEPTION] \"" << input << "\": Unicode 15.0 IDNA table in ICU 72\n";
    } else {
      ADD_FAILURE() << "\"" << input << "\": " << failure;
    }
  }
  std::cout << "[ URL      ] toascii.json: " << passed << "/" << total << " cases pass, "
            << total - passed << " listed exceptions\n";
  RecordProperty("passed", passed);
  RecordProperty("total", total);
}

}  // namespace
}  // namespace zora::url
