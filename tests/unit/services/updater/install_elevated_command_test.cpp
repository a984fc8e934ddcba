// The administrator move: its AppleScript text for macOS, and its shell command run for real by
// /bin/sh over bundles whose paths hold spaces and quotes.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "services/updater/applescript.h"
#include "services/updater/elevated_move.h"
#include "support/program_run.h"
#include "tests/unit/services/updater/bundle_fixture.h"

namespace zora::services::updater {
namespace {

namespace fs = std::filesystem;
using testing::bundleState;
using testing::kNewBundle;
using testing::kOldBundle;
using zora::testing::namesIn;
using zora::testing::TemporaryDirectory;

// Single quotes stay as they are. The fourth case is the shell's own way of writing an apostrophe
// inside single quotes, where the backslash must be doubled to survive AppleScript. Empty text
// still gives a pair of quotes.
TEST(AppleScriptText, EscapesBackslashesAndDoubleQuotesOnly) {
  const struct {
    const char* text;
    const char* literal;
  } cases[] = {
      {"plain 'single'", "\"plain 'single'\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"'\\''", "\"'\\\\''\""},
      {"", "\"\""},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(appleScriptStringLiteral(item.text), item.literal) << item.text;
  }
}

// The path is quoted twice. For the shell, the apostrophe closes the quotes, is written escaped
// and opens them again; AppleScript then needs that backslash doubled.
TEST(AppleScriptText, RunsTheMoveWithAdministratorPrivilegesForABundleWithAnApostrophe) {
  const std::string command =
      elevatedMoveCommand("/Users/tom/Tom's Apps/X.app", "/tmp/updater_updated_appAbC123",
                          "/Users/tom/Tom's Apps/.X.app.previous-Zz9Yy8");
  // The first move guards the rest through `&&`, so nothing else happens when the bundle cannot be
  // moved aside. `|| true` keeps the result a success when only deleting the previous bundle
  // fails. The other branch clears the path, moves the previous bundle back and ends with 1, so a
  // successful restore is still reported as a failed move.
  EXPECT_EQ(command,
            "mv -f '/Users/tom/Tom'\\''s Apps/X.app' "
            "'/Users/tom/Tom'\\''s Apps/.X.app.previous-Zz9Yy8' && { "
            "if mv -f '/tmp/updater_updated_appAbC123' '/Users/tom/Tom'\\''s Apps/X.app'; "
            "then rm -rf '/Users/tom/Tom'\\''s Apps/.X.app.previous-Zz9Yy8' || true; "
            "else rm -rf '/Users/tom/Tom'\\''s Apps/X.app'; "
            "mv -f '/Users/tom/Tom'\\''s Apps/.X.app.previous-Zz9Yy8' "
            "'/Users/tom/Tom'\\''s Apps/X.app'; exit 1; fi; }");
  EXPECT_EQ(administratorShellScript(command),
            "do shell script \""
            "mv -f '/Users/tom/Tom'\\\\''s Apps/X.app' "
            "'/Users/tom/Tom'\\\\''s Apps/.X.app.previous-Zz9Yy8' && { "
            "if mv -f '/tmp/updater_updated_appAbC123' '/Users/tom/Tom'\\\\''s Apps/X.app'; "
            "then rm -rf '/Users/tom/Tom'\\\\''s Apps/.X.app.previous-Zz9Yy8' || true; "
            "else rm -rf '/Users/tom/Tom'\\\\''s Apps/X.app'; "
            "mv -f '/Users/tom/Tom'\\\\''s Apps/.X.app.previous-Zz9Yy8' "
            "'/Users/tom/Tom'\\\\''s Apps/X.app'; exit 1; fi; }"
            "\" with administrator privileges");
}

TEST(ElevatedAsidePath, IsAFreshHiddenNameBesideTheBundle) {
  const fs::path bundle = "/Applications/Tom's Apps/X.app";
  const std::string prefix = ".X.app.previous-";
  // The same bundle is asked for twice, because a name derived from the path alone would come out
  // equal both times.
  auto first = elevatedAsidePath(bundle);
  auto second = elevatedAsidePath(bundle);
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  for (const fs::path& aside : {*first, *second}) {
    EXPECT_EQ(aside.parent_path(), bundle.parent_path());
    const std::string name = aside.filename();
    // The length check is fatal, since taking the part after the prefix would throw on a shorter
    // name.
    ASSERT_EQ(name.size(), prefix.size() + 6) << name;
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    EXPECT_TRUE(std::ranges::all_of(name.substr(prefix.size()),
                                    [](unsigned char c) { return std::isalnum(c) != 0; }));
  }
}

// The command run by /bin/sh as the administrator's shell would run it.
class ElevatedCommandTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The extracted bundle lies outside the parameter's folder, so listing that folder shows just
  // the bundle and whatever was moved aside.
  void SetUp() override {
    testing::writeBundle(bundle(), kOldBundle);
    testing::writeBundle(extracted(), kNewBundle);
  }
  fs::path folder() const { return root_.path() / GetParam(); }
  fs::path bundle() const { return folder() / "X.app"; }
  fs::path extracted() const { return root_.path() / "tmp" / "updater_updated_appAbC123"; }
  fs::path aside() const { return folder() / ".X.app.previous-Zz9Yy8"; }

  int run() {
    // The shell receives the command as one argument, so the quoting inside the command alone has
    // to keep the paths whole.
    const std::array<std::string, 3> command{"/bin/sh", "-c",
                                             elevatedMoveCommand(bundle(), extracted(), aside())};
    auto status = runProgram(command);
    return status ? *status : -1;
  }

  TemporaryDirectory root_;
};

TEST_P(ElevatedCommandTest, MovesTheNewBundleInAndDeletesThePreviousOne) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(bundleState(bundle()), "new");
  // The set must match exactly, so a previous bundle left under its hidden name would fail here.
  EXPECT_EQ(namesIn(folder()), std::set<std::string>{"X.app"});
  EXPECT_FALSE(fs::exists(extracted()));
}

TEST_P(ElevatedCommandTest, PutsThePreviousBundleBackWhenTheNewOneCannotMoveIn) {
  // With no extracted bundle the first move succeeds and the second fails, which leads into the
  // branch that restores the previous bundle.
  fs::remove_all(extracted());
  EXPECT_NE(run(), 0);
  EXPECT_EQ(bundleState(bundle()), "old");
  EXPECT_EQ(namesIn(folder()), std::set<std::string>{"X.app"});
}

TEST_P(ElevatedCommandTest, LeavesEverythingWhenTheBundleCannotMoveAside) {
  // Without the bundle the first move fails and `&&` skips the whole group. The extracted bundle
  // must stay where it is, and the folder, made in SetUp, stays empty.
  fs::remove_all(bundle());
  EXPECT_NE(run(), 0);
  EXPECT_EQ(bundleState(extracted()), "new");
  EXPECT_TRUE(namesIn(folder()).empty());
}

// Inside double quotes the shell would expand the variable and run the backticks of the third
// name; the paths work only if they reach the shell as literal text.
INSTANTIATE_TEST_SUITE_P(Folders, ElevatedCommandTest,
                         ::testing::Values("Apps", "Tom's Apps", "a \"b\" $HOME `id` \\ c"));

}  // namespace
}  // namespace zora::services::updater
