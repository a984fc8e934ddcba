// Runs the WHATWG URL Pattern conformance data (urlpatterntestdata.json) and reports how many
// cases pass. Cases that cannot pass here are listed in kExceptions with the reason.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/url.h"
#include "support/url_pattern.h"

namespace zora::url {
namespace {

using Json = nlohmann::json;

// Cases are matched by comparing these texts with the output of dump(), character for character.
// They must therefore be written as nlohmann::json prints them: no spaces, and object keys in
// sorted order.
struct Exception {
  std::string_view pattern;  // the case's "pattern" array as compact JSON
  std::string_view inputs;   // its "inputs" array, or "" for every input
  std::string_view reason;
};

// Shared by the entries for which createPattern or execPattern returns nullopt.
constexpr std::string_view kNoOverload =
    "a base URL string next to a dictionary: the C++ API has no such overload, so the mistake "
    "is rejected when compiling instead of when running";

// Raw strings hold the JSON text itself, so a backslash in a pattern appears doubled, as in JSON:
// \\d here stands for \d in the pattern.
const std::vector<Exception> kExceptions{
    {R"json([{"pathname":"/foo/bar"}])json",
     R"json([{"pathname":"/foo/bar"},"https://example.com"])json", kNoOverload},
    {R"json([{"pathname":"/foo"},"https://example.com"])json", "", kNoOverload},
    {R"json(["/foo?bar#baz",{"ignoreCase":true},"https://example.com:8080"])json", "", kNoOverload},
    {R"json([{"pathname":"*{}**?"}])json", "",
     "JavaScript treats an optional group whose body matched the empty string as not taking "
     "part (its capture is undefined); PCRE2 reports an empty capture"},
    {R"json([{"pathname":"/([[a-z]--a])"}])json", R"json([{"pathname":"/z"}])json",
     "class subtraction ([A--B]) of JavaScript's v flag; PCRE2 10.42 has no class set operations"},
    {R"json([{"pathname":"/([\\d&&[0-1]])"}])json", R"json([{"pathname":"/0"}])json",
     "class intersection ([A&&B]) of JavaScript's v flag; PCRE2 10.42 has no class set "
     "operations"},
};

// The position is the link between tables: index i must mean the same component here, in
// kInitComponents, in componentPattern and in componentResult. Reordering one alone would compare
// the wrong components.
constexpr std::array<std::string_view, 8> kComponentNames{
    "protocol", "username", "password", "hostname", "port", "pathname", "search", "hash"};

bool isSurrogateEscape(std::string_view text, std::size_t pos, char first, char last) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return false;
  const auto lower = [&text](std::size_t index) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[index])));
  };
  return lower(pos + 2) == 'd' && lower(pos + 3) >= first && lower(pos + 3) <= last;
}

// The data holds lone UTF-16 surrogates (as "\ud83d"); like a JavaScript string converted to a
// URL string, each becomes U+FFFD.
std::string replaceLoneSurrogates(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      result.push_back(text[i]);
      continue;
    }
    const bool high = isSurrogateEscape(text, i, '8', 'b');
    const bool low = isSurrogateEscape(text, i, 'c', 'f');
    // A high escape directly followed by a low one is a proper pair and is kept. The 12 characters
    // are copied; i moves by 11 and the loop adds the last step.
    if (high && isSurrogateEscape(text, i + 6, 'c', 'f')) {
      result.append(text.substr(i, 12));
      i += 11;
    } else if (high || low) {
      // Written as an escape because the result is still JSON text to be parsed. Skipping 5 plus
      // the loop's own step passes the six characters replaced.
      result.append("\\ufffd");
      i += 5;
    } else {
      result.append(text.substr(i, 2));
      ++i;
    }
  }
  return result;
}

// The text is read whole and repaired before parsing, since the JSON parser rejects lone
// surrogates and one of them would discard the entire document. A missing file also ends as a
// discarded value, which the caller's array check catches.
Json loadTestData(const std::string& name) {
  std::ifstream file(std::string(ZORA_TESTDATA_DIR) + "/" + name);
  EXPECT_TRUE(file.is_open()) << name;
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return Json::parse(replaceLoneSurrogates(text), nullptr, /*allow_exceptions=*/false);
}

// Sets only the members whose keys are present; the others stay as UrlPatternInit{} leaves them,
// so a component the data omits is not turned into an explicit empty string.
UrlPatternInit initFromJson(const Json& object) {
  UrlPatternInit init;
  for (std::size_t i = 0; i < kComponentNames.size(); ++i) {
    const std::string key(kComponentNames[i]);
    if (object.contains(key)) init.*kInitComponents[i] = object[key].get<std::string>();
  }
  if (object.contains("baseURL")) init.baseURL = object["baseURL"].get<std::string>();
  return init;
}

// The local array holds just pointers, so the returned view refers to a string reached through
// `pattern` and must not outlive it. The index must be below 8.
std::string_view componentPattern(const UrlPattern& pattern, std::size_t index) {
  const std::array<const std::string*, 8> values{
      &pattern.protocol(), &pattern.username(), &pattern.password(), &pattern.hostname(),
      &pattern.port(),     &pattern.pathname(), &pattern.search(),   &pattern.hash()};
  return *values[index];
}

// As with componentPattern, the reference leads into `result`, not into the local array.
const UrlPatternComponentResult& componentResult(const UrlPatternResult& result,
                                                 std::size_t index) {
  const std::array<const UrlPatternComponentResult*, 8> values{
      &result.protocol, &result.username, &result.password, &result.hostname,
      &result.port,     &result.pathname, &result.search,   &result.hash};
  return *values[index];
}

// The constructor call a case asks for; nullopt when the C++ API has no such overload (the
// cases that pass a base URL string next to a dictionary).
std::optional<std::expected<UrlPattern, std::string>> createPattern(const Json& args) {
  // No arguments at all is expressed as an empty dictionary.
  if (args.empty()) return UrlPattern::create(UrlPatternInit{});
  // Reads the options dictionary at the given argument position; if there is none, the default
  // options apply. The position is 1 after a dictionary or a lone pattern string, and 2 after a
  // base URL.
  const auto options = [&args](std::size_t index) {
    UrlPatternOptions result;
    if (args.size() > index && args[index].is_object()) {
      result.ignoreCase = args[index].value("ignoreCase", false);
    }
    return result;
  };
  if (args[0].is_object()) {
    if (args.size() > 1 && !args[1].is_object()) return std::nullopt;
    return UrlPattern::create(initFromJson(args[0]), options(1));
  }
  const auto pattern = args[0].get<std::string>();
  if (args.size() == 1) return UrlPattern::create(pattern);
  if (args[1].is_object()) {
    if (args.size() > 2) return std::nullopt;
    return UrlPattern::create(pattern, std::nullopt, options(1));
  }
  return UrlPattern::create(pattern, args[1].get<std::string>(), options(2));
}

// The result has three layers: an outer nullopt means the C++ API has no such call, an unexpected
// value means exec failed, and an inner nullopt means it ran without a match.
std::optional<std::expected<std::optional<UrlPatternResult>, std::string>> execPattern(
    const UrlPattern& pattern, const Json& inputs) {
  if (inputs.empty()) return pattern.exec(UrlPatternInit{});
  if (inputs[0].is_object()) {
    if (inputs.size() > 1) return std::nullopt;
    return pattern.exec(initFromJson(inputs[0]));
  }
  const auto url = inputs[0].get<std::string>();
  if (inputs.size() > 1) return pattern.exec(url, inputs[1].get<std::string>());
  return pattern.exec(url);
}

// The data names components here that must be empty without any wildcard. checkPatternStrings then
// wants the pattern "", and checkMatch wants no captured groups.
bool isExactlyEmpty(const Json& testCase, std::string_view component) {
  if (!testCase.contains("exactly_empty_components")) return false;
  for (const auto& name : testCase["exactly_empty_components"]) {
    if (name.get<std::string>() == component) return true;
  }
  return false;
}

std::string checkPatternStrings(const Json& testCase, const UrlPattern& pattern) {
  std::string differences;
  // "expected_obj" may be absent or not an object; the pointer is then null and only the exactly
  // empty components are checked.
  const Json* expected = testCase.contains("expected_obj") && testCase["expected_obj"].is_object()
                             ? &testCase["expected_obj"]
                             : nullptr;
  for (std::size_t i = 0; i < kComponentNames.size(); ++i) {
    const std::string name(kComponentNames[i]);
    // Stays "" for a component listed as exactly empty and is replaced when the data gives a
    // pattern string.
    std::string wanted;
    if (expected && expected->contains(name)) {
      wanted = (*expected)[name].get<std::string>();
    } else if (!isExactlyEmpty(testCase, name)) {
      continue;  // the data states nothing about this component
    }
    if (componentPattern(pattern, i) != wanted) {
      differences += " " + name + "=\"" + std::string(componentPattern(pattern, i)) + "\" want \"" +
                     wanted + "\"";
    }
  }
  return differences;
}

std::string checkMatch(const Json& testCase, const UrlPatternResult& result) {
  const Json& expected = testCase["expected_match"];
  std::string differences;
  for (std::size_t i = 0; i < kComponentNames.size(); ++i) {
    const std::string name(kComponentNames[i]);
    // A component missing from "expected_match" still has an expected result. The usual one is an
    // empty input matched by the wildcard "*", whose capture is group "0":
    // {"input":"","groups":{"0":""}}. If it is exactly empty there is no wildcard, so the groups
    // stay {}.
    Json wanted = expected.contains(name) ? expected[name] : Json::object();
    if (!expected.contains(name)) {
      wanted["input"] = "";
      wanted["groups"] = Json::object();
      if (!isExactlyEmpty(testCase, name)) wanted["groups"]["0"] = "";
    }
    const UrlPatternComponentResult& actual = componentResult(result, i);
    Json groups = Json::object();
    for (const auto& [group, value] : actual.groups) {
      // A group that took no part in the match becomes JSON null, which keeps it distinct from one
      // that captured "".
      groups[group] = value ? Json(*value) : Json(nullptr);
    }
    if (actual.input != wanted["input"].get<std::string>() || groups != wanted["groups"]) {
      differences +=
          " " + name + "={" + actual.input + " " + groups.dump() + "} want " + wanted.dump();
    }
  }
  return differences;
}

// Returns the first entry whose pattern text is equal and whose inputs are equal or empty, or null
// if there is none. A case without "inputs" yields "", so it can match only entries that cover
// every input. The pointer leads into kExceptions and stays valid.
const Exception* findException(const Json& testCase) {
  const std::string pattern = testCase["pattern"].dump();
  const std::string inputs = testCase.contains("inputs") ? testCase["inputs"].dump() : "";
  for (const auto& exception : kExceptions) {
    if (exception.pattern == pattern && (exception.inputs.empty() || exception.inputs == inputs)) {
      return &exception;
    }
  }
  return nullptr;
}

// Runs one case; returns "" when it passes, otherwise what went wrong.
std::string runCase(const Json& testCase) {
  auto created = createPattern(testCase["pattern"]);
  if (!created) return "no such constructor overload";
  // Json() is the default for a missing key, so the comparison is true only for the string
  // "error", not for an object or an absent value.
  const bool wantError = testCase.value("expected_obj", Json()) == "error";
  // The first star opens the optional, already known to be set; the negation then asks whether the
  // constructor failed.
  if (!*created) return wantError ? "" : "pattern rejected: " + created->error();
  if (wantError) return "pattern accepted";
  const UrlPattern& pattern = **created;
  if (auto differences = checkPatternStrings(testCase, pattern); !differences.empty()) {
    return "pattern strings:" + differences;
  }
  // Such a case tests the constructor alone.
  if (!testCase.contains("inputs")) return "";
  auto matched = execPattern(pattern, testCase["inputs"]);
  if (!matched) return "no such exec overload";
  const Json& expectedMatch = testCase["expected_match"];
  // Exec itself must fail here, which is different from the null below, where it must run and find
  // no match.
  if (expectedMatch == "error") return *matched ? "match did not fail" : "";
  if (!*matched) return "match failed: " + matched->error();
  if (expectedMatch.is_null()) return **matched ? "unexpected match" : "";
  if (!**matched) return "no match";
  // The three stars pass the overload, error and match layers, each checked above.
  return checkMatch(testCase, ***matched);
}

TEST(UrlPatternConformance, UrlPatternTestData) {
  const Json data = loadTestData("urlpatterntestdata.json");
  ASSERT_TRUE(data.is_array());
  int total = 0;
  int passed = 0;
  int excepted = 0;
  for (const auto& testCase : data) {
    ++total;
    const std::string failure = runCase(testCase);
    const Exception* exception = findException(testCase);
    // A listed case that passes fails the test, which keeps kExceptions from holding outdated
    // entries.
    if (failure.empty()) {
      ++passed;
      EXPECT_EQ(exception, nullptr)
          << "listed as an exception but passes: " << testCase["pattern"].dump();
    } else if (exception) {
      // Counted apart from `passed`. A failure that is not listed enters neither count, so the two
      // add up to `total` only when there is none.
      ++excepted;
      std::cout << "[ EXCEPTION] " << testCase["pattern"].dump() << ": " << exception->reason
                << "\n";
    } else {
      ADD_FAILURE() << testCase["pattern"].dump() << " "
                    << (testCase.contains("inputs") ? testCase["inputs"].dump() : "") << ": "
                    << failure;
    }
  }
  std::cout << "[ PATTERN  ] urlpatterntestdata.json: " << passed << "/" << total << " cases pass, "
            << excepted << " listed exceptions\n";
  RecordProperty("passed", passed);
  RecordProperty("total", total);
  RecordProperty("exceptions", excepted);
}

}  // namespace
}  // namespace zora::url
