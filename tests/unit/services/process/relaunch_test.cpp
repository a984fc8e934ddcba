// What a relaunch starts: the program a bundle's Info.plist names, or the executable itself,
// with the saved arguments, as a real child process.

#include <gtest/gtest.h>

#include "services/process/process_control.h"
#include "services/process/relaunch_program.h"
#include "tests/unit/services/process/test_programs.h"

namespace zora::services::process {
namespace {

namespace fs = std::filesystem;

using testing::TempFolder;

// Puts CFBundleName before the requested entry, so a reader that took the first string would get
// "X". The value is inserted without escaping, so callers must pass text that needs none in XML.
std::string xmlPlist(std::string_view key, std::string_view value) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>CFBundleName</key>
  <string>X</string>
  <key>)" +
         std::string(key) + "</key>\n  <string>" + std::string(value) +
         "</string>\n</dict>\n</plist>\n";
}

// {CFBundleExecutable: "Z"}, written by Python's plistlib.
constexpr std::string_view kBinaryPlistNamingZ{
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd1\x01\x02\x5f\x10\x12\x43\x46\x42\x75\x6e\x64\x6c\x65\x45"
    "\x78\x65\x63\x75\x74\x61\x62\x6c\x65\x51\x5a\x08\x0b\x20\x00\x00\x00\x00\x00\x00\x01\x01\x00"
    "\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x22",
    69};

// Only the property lists are written, never the programs, so relaunchProgram has to choose a path
// without requiring that it exists.
TEST(RelaunchProgram, ABundleStartsTheProgramItsInfoPlistNames) {
  TempFolder folder;
  struct Case {
    std::string executable;  // under the folder
    std::string plistPath;   // under the folder; empty for none
    std::string plist;
    std::string started;  // under the folder
  };
  const std::string xml = xmlPlist("CFBundleExecutable", "Z");
  // Every case has its own top folder, so one case's property list cannot affect another. The name
  // "../../../evil" would climb from E.app/Contents/MacOS to a file beside E.app, so it is
  // rejected and Y is started instead, just as for an empty or missing name.
  const std::vector<Case> cases = {
      {"X.app/Contents/MacOS/Y", "X.app/Contents/Info.plist", xml, "X.app/Contents/MacOS/Z"},
      {"B.app/Contents/MacOS/Y", "B.app/Contents/Info.plist", std::string(kBinaryPlistNamingZ),
       "B.app/Contents/MacOS/Z"},
      // Not a bundle: the names are compared exactly.
      {"L.app/Contents/macos/Y", "L.app/Contents/Info.plist", xml, "L.app/Contents/macos/Y"},
      {"C.app/contents/MacOS/Y", "C.app/contents/Info.plist", xml, "C.app/contents/MacOS/Y"},
      // A bundle without a usable name starts the executable itself.
      {"N.app/Contents/MacOS/Y", "", "", "N.app/Contents/MacOS/Y"},
      {"K.app/Contents/MacOS/Y", "K.app/Contents/Info.plist", xmlPlist("CFBundleName", "Z"),
       "K.app/Contents/MacOS/Y"},
      {"D.app/Contents/MacOS/Y", "D.app/Contents/Info.plist", "not a property list",
       "D.app/Contents/MacOS/Y"},
      // The name must stay inside the MacOS folder.
      {"E.app/Contents/MacOS/Y", "E.app/Contents/Info.plist",
       xmlPlist("CFBundleExecutable", "../../../evil"), "E.app/Contents/MacOS/Y"},
      {"F.app/Contents/MacOS/Y", "F.app/Contents/Info.plist", xmlPlist("CFBundleExecutable", ""),
       "F.app/Contents/MacOS/Y"},
      {"plain/bin/Y", "plain/Info.plist", xml, "plain/bin/Y"},
  };
  for (const Case& c : cases) {
    if (!c.plistPath.empty()) testing::writeFile(folder.path() / c.plistPath, c.plist);
    EXPECT_EQ(relaunchProgram(folder.path() / c.executable), folder.path() / c.started)
        << c.executable;
  }
}

class RelaunchTest : public ::testing::Test {
 protected:
  // Starts the relaunch and returns the report of the program it started.
  std::vector<std::string> relaunchAndReport(const StartRecord& record) {
    // The result has two levels: an error means the program could not be started, while an empty
    // value means that nothing was meant to start.
    auto started = relaunch(record);
    EXPECT_TRUE(started) << started.error();
    // The check above does not stop the function, so this guard keeps it from dereferencing a
    // missing process.
    if (!started || !*started) return {};
    // Waits for the child and expects status 0, so no finished process is left behind.
    EXPECT_EQ(testing::reap(**started), 0);
    return testing::linesOnceWritten(report_);
  }

  TempFolder folder_;
  // Built from folder_, so it must stay declared after it: members are initialised in declaration
  // order.
  fs::path report_ = folder_.path() / "report";
};

TEST_F(RelaunchTest, ABundleRelaunchesTheNamedProgramWithTheSavedArguments) {
  const fs::path macos = folder_.path() / "X.app/Contents/MacOS";
  testing::writeFile(macos.parent_path() / "Info.plist", xmlPlist("CFBundleExecutable", "Z"));
  // Both programs write to the same report, so its name line shows which of the two was started.
  testing::writeRecordingProgram(macos / "Y", report_);
  testing::writeRecordingProgram(macos / "Z", report_);
  testing::ScopedVariable probe("ZORA_PROBE", "inherited");
  const fs::path before = fs::current_path();
  // The child inherits the working directory and the environment, which its "pwd" and "probe"
  // lines confirm. The directory is restored before the checks, so a failure cannot leave the
  // process inside a folder about to be deleted.
  fs::current_path(folder_.path());

  // The first saved argument is the old program name. It is not passed on as an argument, and the
  // report shows "name Z" in its place.
  auto lines = relaunchAndReport({macos / "Y", {"/where/it/was/Y", "a", "b"}});
  fs::current_path(before);
  EXPECT_EQ(lines, (std::vector<std::string>{"name Z", "arg a", "arg b",
                                             "pwd " + folder_.path().string(), "probe inherited"}));
}

TEST_F(RelaunchTest, OutsideABundleTheExecutableItselfIsStarted) {
  // The lower-case "macos" means this is no bundle, so the property list naming Z is ignored even
  // though it is in the right place.
  const fs::path executable = folder_.path() / "X.app/Contents/macos/Y";
  testing::writeFile(executable.parent_path().parent_path() / "Info.plist",
                     xmlPlist("CFBundleExecutable", "Z"));
  testing::writeRecordingProgram(executable, report_);
  // An argument with a space stays whole and an empty one is kept, which shows up as "arg " with
  // nothing after it.
  auto lines = relaunchAndReport({executable, {"Y", "with space", ""}});
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"name Y", "arg with space", "arg "}));
}

TEST_F(RelaunchTest, AnExecutableBehindASymbolicLinkStartsNothing) {
  const fs::path real = folder_.path() / "real";
  testing::writeRecordingProgram(real / "Y", report_);
  fs::create_directory_symlink(real, folder_.path() / "linked");
  const fs::path invoked = folder_.path() / "linked/Y";
  // The invoked path runs through the link while the second path is the real one, so
  // startingExecutable yields an error and not a path. The program itself exists and could run,
  // which leaves the link as the reason that nothing starts.
  const StartRecord record{startingExecutable(invoked.string(), real / "Y"), {invoked, "a"}};
  ASSERT_FALSE(record.executable);
  auto started = relaunch(record);
  // Not an error: the call succeeds and holds no process, which a caller must tell apart from a
  // failed start.
  ASSERT_TRUE(started) << started.error();
  EXPECT_FALSE(*started) << "a process was started";
}

TEST_F(RelaunchTest, AProgramThatCannotStartIsTheSystemsError) {
  auto missing = relaunch({folder_.path() / "gone", {"gone"}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");

  // The file exists but has no execute permission, so the system gives a different error from the
  // missing one. Both come back from relaunch itself and not as the exit status of a child.
  testing::writeFile(folder_.path() / "plain", "data");
  auto notExecutable = relaunch({folder_.path() / "plain", {"plain"}});
  ASSERT_FALSE(notExecutable);
  EXPECT_EQ(notExecutable.error(), "Permission denied");
}

}  // namespace
}  // namespace zora::services::process
