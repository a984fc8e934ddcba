// The starting executable: the running file, refused when the path it was started by, or a
// folder above it, is a symbolic link.

#include "services/process/start_record.h"

#include <gtest/gtest.h>

#include "tests/unit/services/process/test_programs.h"

namespace zora::services::process {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// Runs startingExecutable against a real folder tree and checks which invoked paths are refused.
// The fixture makes one program and two symbolic links, "linked" to the folder above it and
// "alias" beside the program itself. A test passes the path as typed together with the running
// executable, and gets back either that executable or an error. The last test goes through
// recordStart instead, which has to run before startRecord is read.
class StartingExecutableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    real_ = folder_.path() / "real";
    executable_ = real_ / "bin/program";
    // Also creates real/bin, which the alias made below needs as its folder.
    testing::writeFile(executable_, "#!/bin/sh\n");
    fs::permissions(executable_, fs::perms::owner_all);
    fs::create_directory_symlink(real_, folder_.path() / "linked");
    fs::create_symlink(executable_, real_ / "bin/alias");
  }

  TempFolder folder_;
  fs::path real_;
  fs::path executable_;
};

TEST_F(StartingExecutableTest, ThePathItWasStartedBy) {
  const fs::path base = folder_.path();
  struct Case {
    std::string invoked;
    bool symbolic;
  };
  // In the last case the system follows "linked" into real before "..", so the path does reach the
  // program. Tidying the text first would cancel "linked/.." and hide the link.
  const std::vector<Case> cases = {
      {executable_.string(), false},
      {(base / "real/bin/../bin/./program").string(), false},
      {(base / "linked/bin/program").string(), true},
      {(base / "real/bin/alias").string(), true},
      {(base / "linked/../real/bin/program").string(), true},
  };
  for (const Case& c : cases) {
    auto found = startingExecutable(c.invoked, executable_);
    if (c.symbolic) {
      ASSERT_FALSE(found) << c.invoked;
      EXPECT_NE(found.error().find("symbolic link"), std::string::npos) << found.error();
    } else {
      ASSERT_TRUE(found) << c.invoked << ": " << found.error();
      EXPECT_EQ(*found, executable_);
    }
  }
}

TEST_F(StartingExecutableTest, ARelativePathIsTakenFromTheCurrentFolder) {
  const fs::path before = fs::current_path();
  fs::current_path(real_);
  auto direct = startingExecutable("./bin/program", executable_);
  auto aliased = startingExecutable("bin/alias", executable_);
  // The current folder belongs to the whole process, so it is put back before the first ASSERT,
  // which could leave the test early.
  fs::current_path(before);
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_EQ(*direct, executable_);
  EXPECT_FALSE(aliased);
}

TEST_F(StartingExecutableTest, ANameIsLookedUpInPath) {
  const fs::path base = folder_.path();
  {
    testing::ScopedVariable path(
        "PATH", (base / "nowhere").string() + ":" + (base / "linked/bin").string());
    // A name found nowhere gives the executable, so a refusal here shows that the search went past
    // the absent first folder and reached linked/bin.
    EXPECT_FALSE(startingExecutable("program", executable_));
  }
  testing::ScopedVariable path("PATH",
                               (base / "nowhere").string() + ":" + (real_ / "bin").string());
  auto direct = startingExecutable("program", executable_);
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_EQ(*direct, executable_);
}

TEST_F(StartingExecutableTest, APathOfAnotherFileSaysNothingAboutTheRunningOne) {
  const fs::path other = real_ / "bin/other";
  testing::writeFile(other, "");
  // The second path does cross a symbolic link but ends at another file, so it is no ground for
  // refusal.
  for (const std::string& invoked : {other.string(), (folder_.path() / "linked/bin/other").string(),
                                     std::string("ze-nothing"), std::string()}) {
    auto found = startingExecutable(invoked, executable_);
    ASSERT_TRUE(found) << invoked;
    EXPECT_EQ(*found, executable_) << invoked;
  }
}

TEST(StartRecord, RecordsTheArgumentsAndTheRunningExecutable) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string program = self.string();
  // The array has no closing null pointer, so the count of 3 alone bounds it.
  const char* argv[] = {program.c_str(), "a", "b"};
  recordStart(3, argv);
  const StartRecord& record = startRecord();
  EXPECT_EQ(record.arguments, (std::vector<std::string>{program, "a", "b"}));
  ASSERT_TRUE(record.executable) << record.executable.error();
  EXPECT_EQ(*record.executable, self);
}

}  // namespace
}  // namespace zora::services::process
