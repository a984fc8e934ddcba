// Reading update manifests: both forms, every failure text, and repeated keys.

#include "services/updater/release_manifest.h"

#include <gtest/gtest.h>

#include "services/updater/json_with_repeats.h"

namespace zora::services::updater {
namespace {

// Sends manifest text through parseJsonWithRepeats and then ReleaseManifest::read, and compares a
// short summary or the error text. The first step also notes keys that an object gives more than
// once, which a plain JSON value would lose, so that the second can refuse duplicate fields. A
// manifest holds either one PlatformEntry (dynamic) or a PlatformTable by key (static), and read()
// below tells them apart through the variant. The later tests look up single platforms, render a
// manifest as text and check the record of repeated keys by itself.
constexpr const char* kDynamicTail = R"("url":"https://d.example/p.tar.gz","signature":"c2ln")";
// A complete object, while the tail above is a fragment that dynamic() closes. The url and
// signature differ from the tail's, so the summary shows which pair was read.
constexpr const char* kEntry = R"({"url":"https://d.example/mac.tar.gz","signature":"bWFj"})";

// "error: <text>", or the manifest in a short form.
std::string read(const std::string& text) {
  auto json = parseJsonWithRepeats(text);
  // Kept apart from the manifest errors, because text that fails here never reaches
  // ReleaseManifest::read.
  if (!json) return "not JSON";
  auto manifest = ReleaseManifest::read(*json);
  if (!manifest) return "error: " + manifest.error();
  std::string out = manifest->version.toString();
  out += " notes=" + manifest->notes.value_or("-");
  out += " date=" + (manifest->pubDate ? manifest->pubDate->toDisplayString() : "-");
  // get_if gives null for the other alternative, so the else branch can call std::get for the
  // table without it throwing.
  if (const auto* entry = std::get_if<PlatformEntry>(&manifest->platforms)) {
    out += " dynamic " + entry->url + " " + entry->signature;
  } else {
    out += " static";
    for (const auto& [key, each] : std::get<PlatformTable>(manifest->platforms)) {
      out += " " + key + "=" + each.url + "," + each.signature;
    }
  }
  return out;
}

// The fields need at least one member and no trailing comma, since the comma is added here. For
// "version":"1.0.1" the result is {"version":"1.0.1","url":...,"signature":"c2ln"}.
std::string dynamic(const std::string& fields) {
  return "{" + fields + "," + kDynamicTail + "}";
}

TEST(ReleaseManifest, ReadsBothFormsAndNamesEveryProblem) {
  // The fields "name" and "version" fill the same value, so giving both counts as a duplicate
  // `version`. Null is accepted for notes, pub_date and platforms, and a null platforms means the
  // dynamic form, but a null version is a type error. Unknown members may repeat freely. An empty
  // platforms object is a valid static manifest without entries. When url and signature are both
  // absent, url is the one reported.
  const std::pair<std::string, std::string> cases[] = {
      // Dynamic form.
      {dynamic(R"("version":"1.0.1")"),
       "1.0.1 notes=- date=- dynamic https://d.example/p.tar.gz c2ln"},
      {dynamic(R"("name":"v1.0.1","notes":"fixes","pub_date":"2020-06-22T19:25:57Z")"),
       "1.0.1 notes=fixes date=2020-06-22 19:25:57.0 +00:00:00 dynamic "
       "https://d.example/p.tar.gz c2ln"},
      {dynamic(R"("version":"vv2.0.0","notes":null,"pub_date":null,"platforms":null)"),
       "2.0.0 notes=- date=- dynamic https://d.example/p.tar.gz c2ln"},
      {dynamic(R"("version":"1.0.0+5","other":[1,{"x":1,"x":2}],"other":3)"),
       "1.0.0+5 notes=- date=- dynamic https://d.example/p.tar.gz c2ln"},
      {R"({"version":"1.0.1"})", "error: the `url` field was not set on the updater response"},
      {R"({"version":"1.0.1","signature":"c2ln"})",
       "error: the `url` field was not set on the updater response"},
      {R"({"version":"1.0.1","url":"https://d.example/p"})",
       "error: the `signature` field was not set on the updater response"},
      {R"({"version":"1.0.1","url":"p.tar.gz","signature":"c2ln"})",
       "error: relative URL without a base"},
      {R"({"version":"1.0.1","url":7,"signature":"c2ln"})",
       "error: invalid type: integer `7`, expected a string"},
      // Static form: the top-level url and signature are not read.
      {std::string(R"({"version":"1.0.1","url":5,"platforms":{"darwin-aarch64":)") + kEntry +
           R"(,"linux-x86_64":)" + kEntry + "}}",
       "1.0.1 notes=- date=- static darwin-aarch64=https://d.example/mac.tar.gz,bWFj "
       "linux-x86_64=https://d.example/mac.tar.gz,bWFj"},
      {R"({"version":"1.0.1","platforms":{}})", "1.0.1 notes=- date=- static"},
      {R"({"version":"1.0.1","platforms":[]})", "error: invalid type: sequence, expected a map"},
      {R"({"version":"1.0.1","platforms":{"a":{"url":"https://d.example/"}}})",
       "error: missing field `signature`"},
      {R"({"version":"1.0.1","platforms":{"a":{"signature":"s"}}})", "error: missing field `url`"},
      {R"({"version":"1.0.1","platforms":{"a":"https://d.example/"}})",
       R"(error: invalid type: string "https://d.example/", expected a map)"},
      {R"({"version":"1.0.1","platforms":{"a":{"url":"/p","signature":"s"}}})",
       "error: relative URL without a base"},
      // Fields given twice.
      {dynamic(R"("name":"1.0.1","version":"1.0.1")"), "error: duplicate field `version`"},
      {dynamic(R"("version":"1.0.1","version":"1.0.2")"), "error: duplicate field `version`"},
      {dynamic(R"("name":"1.0.1","name":"1.0.2")"), "error: duplicate field `version`"},
      {dynamic(R"("version":"1.0.1","notes":"a","notes":"b")"), "error: duplicate field `notes`"},
      {R"({"version":"1.0.1","url":"https://d.example/","url":"https://d.example/","signature":"s"})",
       "error: duplicate field `url`"},
      {R"({"version":"1.0.1","platforms":{"a":{"url":"https://d.example/","signature":"s","signature":"t"}}})",
       "error: duplicate field `signature`"},
      // Versions, dates and types.
      {R"({"url":"https://d.example/","signature":"s"})", "error: missing field `version`"},
      {dynamic(R"("version":5)"), "error: invalid type: integer `5`, expected a string"},
      {dynamic(R"("version":null)"), "error: invalid type: null, expected a string"},
      {dynamic(R"("version":"1.0")"),
       "error: unexpected end of input while parsing minor version number"},
      {dynamic(R"("version":"1.0.1","notes":["a"])"),
       "error: invalid type: sequence, expected a string"},
      {dynamic(R"("version":"1.0.1","pub_date":"2020-06-22")"),
       "error: invalid value for `pub_date`: unexpected end of input, expected 'T' between the "
       "date and the time"},
      {dynamic(R"("version":"1.0.1","pub_date":1592853957)"),
       "error: invalid type: integer `1592853957`, expected a string"},
      {"[]", "error: invalid type: sequence, expected a map"},
      {"\"1.0.1\"", R"(error: invalid type: string "1.0.1", expected a map)"},
      {"", "not JSON"},
      {"{\"version\":", "not JSON"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
}

TEST(ReleaseManifest, AVersionThatDoesNotParseCarriesTheParsersMessage) {
  // The expected text comes from the parser itself, so these rows pin that its message is passed
  // on unchanged, not its wording. They also show what is not tidied up first: an upper-case V and
  // a leading space stay in the text and make it invalid.
  for (const std::string version : {"V2.0.0", "1.0.0-", "01.0.0", " 1.0.0"}) {
    auto expected = semver::Version::parse(version);
    ASSERT_FALSE(expected) << version;
    EXPECT_EQ(read(dynamic(R"("version":")" + version + "\"")), "error: " + expected.error());
  }
}

TEST(ReleaseManifest, PicksThePlatformEntryByExactKey) {
  auto json = parseJsonWithRepeats(
      std::string(R"({"version":"1.0.1","platforms":{"darwin-aarch64":)") + kEntry + "}}");
  ASSERT_TRUE(json);
  auto manifest = ReleaseManifest::read(*json).value();
  EXPECT_EQ(manifest.entryFor("darwin-aarch64").value().url, "https://d.example/mac.tar.gz");
  // The lookup neither folds case nor accepts a prefix: "darwin" does not find "darwin-aarch64".
  for (const std::string key : {"Darwin-aarch64", "darwin", "beta", "linux-x86_64"}) {
    EXPECT_EQ(manifest.entryFor(key).error(),
              "the platform `" + key + "` was not found on the response `platforms` object");
  }
  auto dynamicJson = parseJsonWithRepeats(dynamic(R"("version":"1.0.1")"));
  // A dynamic manifest has one entry and no keys to compare, so whichever platform is asked for
  // gets that entry.
  EXPECT_EQ(ReleaseManifest::read(*dynamicJson).value().entryFor("anything").value().signature,
            "c2ln");
}

TEST(ReleaseManifest, TheDebugRenderingQuotesTheManifestsTexts) {
  auto json = parseJsonWithRepeats(
      R"({"version":"1.0.1","notes":"line\n\u001b[31mred","platforms":{"k\"ey":{"url":"https://d.example/","signature":"s"}}})");
  // The JSON escapes in the input become a real newline and a real escape character once parsed.
  // The rendering has to escape them again, and the quote in the key too, so that text from a
  // remote manifest stays on one line in the update check's records.
  const std::string text = ReleaseManifest::read(*json).value().describe();
  EXPECT_EQ(text,
            R"(ReleaseManifest { version: "1.0.1", notes: "line\n\u001b[31mred", pub_date: None, )"
            R"(platforms: { "k\"ey": { url: "https://d.example/", signature: "s" } } })");
}

TEST(JsonWithRepeats, NotesRepeatedKeysByTheObjectsPointer) {
  // Objects are named by JSON Pointer: the empty string is the root, /a/1 is the second element of
  // "a", and inside a name "/" is written ~1 and "~" is written ~0. A key given three times is
  // listed once. The repeat at /a/1 stays recorded although the later "a" replaces the array it
  // was in.
  auto json = parseJsonWithRepeats(
      R"({"a":[0,{"k":1,"k":2,"k":3},{"k":1}],"b/c":{"x~":{"y":1,"z":0,"y":2}},"a":[]})");
  ASSERT_TRUE(json);
  EXPECT_EQ(json->value["a"], nlohmann::json::array());  // the last of repeated members
  const std::map<std::string, std::vector<std::string>> expected = {
      {"", {"a"}},
      {"/a/1", {"k"}},
      {"/b~1c/x~0", {"y"}},
  };
  EXPECT_EQ(json->repeatedKeys, expected);
  EXPECT_TRUE(json->repeatsAt("/a/2").empty());
  // Text after the first complete value is refused, and so is the byte 0xff below, which never
  // occurs in valid UTF-8.
  EXPECT_FALSE(parseJsonWithRepeats("{} {}"));
  EXPECT_FALSE(parseJsonWithRepeats("{\"a\":\"\xff\"}"));
}

}  // namespace
}  // namespace zora::services::updater
