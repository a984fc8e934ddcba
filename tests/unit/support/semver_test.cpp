/*
 * Checks Version::parse, toString and the ordering of versions. Parsing is tested on one version
 * that has every part, on a table of exact error messages, and on valid and invalid examples read
 * from a test data file. Accepted texts must come back unchanged from toString, which shows that
 * nothing was normalised away. The ordering test then compares every pair in one ascending list,
 * with build metadata used to break ties.
 */
#include "support/semver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zora::semver {
namespace {

// Only the first hyphen starts the pre-release, so the one in x-y belongs to the identifier. Build
// identifiers stay text and keep their zeros, as 007 shows, whereas a numeric pre-release
// identifier such as 01 is refused. The last check uses the largest unsigned 64-bit number; one
// more is an error in the table below.
TEST(SemverParse, ReadsEveryPart) {
  const auto version = Version::parse("1.20.3-rc.1.x-y+build.007");
  ASSERT_TRUE(version) << version.error();
  EXPECT_EQ(version->major, 1u);
  EXPECT_EQ(version->minor, 20u);
  EXPECT_EQ(version->patch, 3u);
  EXPECT_EQ(version->preRelease, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(version->build, (std::vector<std::string>{"build", "007"}));
  EXPECT_EQ(version->toString(), "1.20.3-rc.1.x-y+build.007");
  EXPECT_EQ(Version::parse("18446744073709551615.0.0")->major, 18446744073709551615u);
}

// An empty message marks a text that must parse. A number is finished only by what follows it, so
// "1.0" fails while still reading the minor version, because no dot came. An unexpected character
// is quoted whole, even when it takes two bytes as é does.
TEST(SemverParse, ErrorMessagesNameWhatWasBeingRead) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty string, expected a semver version"},
      {"1", "unexpected end of input while parsing major version number"},
      {"1.", "unexpected end of input while parsing minor version number"},
      {"1.0", "unexpected end of input while parsing minor version number"},
      {"1.0.", "unexpected end of input while parsing patch version number"},
      {"x.0.0", "unexpected character 'x' while parsing major version number"},
      {"V2.0.0", "unexpected character 'V' while parsing major version number"},
      {" 1.0.0", "unexpected character ' ' while parsing major version number"},
      {"1.x.0", "unexpected character 'x' while parsing minor version number"},
      {"1,0.0", "unexpected character ',' while parsing major version number"},
      {"01.0.0", "invalid leading zero while parsing major version number"},
      {"1.01.0", "invalid leading zero while parsing minor version number"},
      {"1.0.00", "invalid leading zero while parsing patch version number"},
      {"1.0.0.1", "unexpected character '.' after patch version number"},
      {"1.0.0 ", "unexpected character ' ' after patch version number"},
      {"1.0.0-", "unexpected end of input while parsing pre-release identifier"},
      {"1.0.0-a..b", "empty identifier segment in pre-release identifier"},
      {"1.0.0-a.", "unexpected end of input while parsing pre-release identifier"},
      {"1.0.0-01", "invalid leading zero while parsing pre-release identifier"},
      {"1.0.0-a_b", "unexpected character '_' while parsing pre-release identifier"},
      {"1.0.0-é", "unexpected character 'é' while parsing pre-release identifier"},
      {"1.0.0+", "unexpected end of input while parsing build metadata"},
      {"1.0.0+.1", "empty identifier segment in build metadata"},
      {"1.0.0+a+b", "unexpected character '+' while parsing build metadata"},
      {"1.0.0+a-b-", ""},
      {"1.0.0+007", ""},
      {"18446744073709551616.0.0", "value of major version number exceeds 18446744073709551615"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const auto version = Version::parse(text);
    if (message.empty()) {
      ASSERT_TRUE(version) << version.error();
      EXPECT_EQ(version->toString(), text);
    } else {
      ASSERT_FALSE(version);
      EXPECT_EQ(version.error(), message);
    }
  }
}

// The block under `key:` (indented, one version per line) in the examples section.
std::vector<std::string> exampleList(const std::string& key) {
  // If the file cannot be opened, no line is read and the list comes back empty, which the size
  // checks of the caller turn into a failure.
  std::ifstream in(ZORA_TESTDATA_DIR "/semver_examples_sver_tests.yaml");
  std::vector<std::string> items;
  std::string line;
  bool inBlock = false;
  while (std::getline(in, line)) {
    // The whole line is compared, indentation included, so looking for "valid" does not stop at
    // "invalid".
    if (line == "  " + key + ": |") {
      inBlock = true;
    } else if (inBlock && line.starts_with("    ")) {
      items.push_back(line.substr(4));
    } else if (inBlock) {
      // The first line indented by fewer than four spaces ends the block, and that includes an
      // empty line.
      break;
    }
  }
  return items;
}

TEST(SemverParse, AgreesWithTheSemverOrgExamples) {
  const auto valid = exampleList("valid");
  const auto invalid = exampleList("invalid");
  // Without these counts, a missing file or a block cut short would let the loops below pass with
  // little or nothing checked.
  ASSERT_EQ(valid.size(), 31u);
  ASSERT_EQ(invalid.size(), 40u);
  for (const auto& text : valid) {
    const auto version = Version::parse(text);
    // Numbers are unsigned 64-bit, so the one example beyond that range is refused.
    if (text.starts_with("99999999999999999999999")) {
      EXPECT_FALSE(version) << text;
      continue;
    }
    ASSERT_TRUE(version) << text << ": " << version.error();
    EXPECT_EQ(version->toString(), text);
  }
  for (const auto& text : invalid) EXPECT_FALSE(Version::parse(text)) << text;
}

// Strictly ascending: each version is below every later one.
TEST(SemverOrder, PrecedenceThenBuildMetadata) {
  // Numeric identifiers compare by value, so alpha.9 is below alpha.10, and they rank below text,
  // so alpha.10 is below alpha.0valid. A longer list beats its own prefix, and a pre-release is
  // below its release. Build metadata counts only when the rest is equal: none comes first, then
  // equal numbers with fewer leading zeros, giving 1, 01, 001, 2, 10.
  const std::vector<std::string> ascending = {
      "0.0.4",
      "0.9.99",
      "1.0.0-0.3.7",
      "1.0.0-0A.is.legal",
      "1.0.0-alpha",
      "1.0.0-alpha+001",
      "1.0.0-alpha+beta",
      "1.0.0-alpha.1",
      "1.0.0-alpha.9",
      "1.0.0-alpha.10",
      "1.0.0-alpha.0valid",
      "1.0.0-alpha.beta",
      "1.0.0-alpha.beta.1",
      "1.0.0-alpha0.valid",
      "1.0.0-beta",
      "1.0.0-beta.2",
      "1.0.0-beta.11",
      "1.0.0-rc.1",
      "1.0.0-rc.1+build.1",
      "1.0.0",
      "1.0.0+0.build",
      "1.0.0+1",
      "1.0.0+01",
      "1.0.0+001",
      "1.0.0+2",
      "1.0.0+10",
      "1.0.0+10.a",
      "1.0.0+a",
      "1.0.0+a.1",
      "1.0.0+b",
      "1.0.1",
      "1.2.0",
      "2.0.0",
      "10.20.30",
      "18446744073709551615.0.0",
  };
  std::vector<Version> versions;
  for (const auto& text : ascending) versions.push_back(Version::parse(text).value());
  for (std::size_t i = 0; i < versions.size(); ++i) {
    EXPECT_EQ(versions[i] <=> versions[i], std::strong_ordering::equal) << ascending[i];
    // Comparing all 595 pairs, and not just neighbours, also catches an ordering that is not
    // transitive.
    for (std::size_t j = i + 1; j < versions.size(); ++j) {
      EXPECT_LT(versions[i], versions[j]) << ascending[i] << " < " << ascending[j];
      EXPECT_GT(versions[j], versions[i]) << ascending[j] << " > " << ascending[i];
      // Equality takes build metadata into account as well: 1.0.0 and 1.0.0+1 are different
      // versions.
      EXPECT_NE(versions[i], versions[j]);
    }
  }
}

}  // namespace
}  // namespace zora::semver
