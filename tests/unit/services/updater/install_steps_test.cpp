// The installation over a bundle on disk: what it leaves at the bundle path, in the temporary
// folder and beside the bundle after success, after a bad package, and after a fault at every
// step, with the administrator move played by a fake pkexec found through PATH.

#include "services/updater/install_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sstream>

#include "services/updater/pkexec_runner.h"
#include "support/log.h"
#include "tests/unit/services/updater/bundle_fixture.h"
#include "tests/unit/services/updater/faulty_file_system.h"
#include "tests/unit/support/scoped_variable.h"

namespace zora::services::updater {
namespace {

namespace fs = std::filesystem;
using testing::bundlePackage;
using testing::bundleState;
using testing::Fault;
using testing::FaultyFileSystem;
using testing::kNewBundle;
using testing::kOldBundle;
using testing::Op;
using zora::testing::namesIn;
using zora::testing::readFileText;
using zora::testing::ScopedVariable;
using zora::testing::TemporaryDirectory;
using zora::testing::writeFile;

// Keeps each log record as one line of target, numeric level and message, so that a test can look
// for an exact record. The lock lets records arrive from another thread while a test searches.
class RecordingSink final : public log::Sink {
 public:
  void write(log::Level level, std::string_view target, std::string_view message) override {
    std::lock_guard lock(mutex_);
    records_.push_back(std::string(target) + " " + std::to_string(static_cast<int>(level)) + " " +
                       std::string(message));
  }
  // The whole line has to match, so a wrong level or target counts as absent.
  bool has(const std::string& record) {
    std::lock_guard lock(mutex_);
    return std::ranges::find(records_, record) != records_.end();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> records_;
};

// The newline that ends the text adds no empty item: "a\nb\n" gives two lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

constexpr const char* kNeedsAdmin = "app::updater 4 app installation needs admin privileges";

// Lays out a previous bundle, a temporary folder and an outside folder under one root, with fake
// pkexec and touch programs found first through PATH. Tests call install() with a package and
// faults, then expectSettled() with the marker of the bundle that should remain.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(temp());
    fs::create_directories(outside());
    // Packages that try to write outside the bundle aim at this folder, and expectSettled() checks
    // that it still holds just this file, unchanged.
    writeFile(outside() / "sentinel", "untouched");
    testing::writeBundle(bundle(), kOldBundle);
    writeFakePrograms();
    // Removed first, so that a sink left by an earlier test cannot receive or block this test's
    // records.
    log::uninstallSinkForTests();
    ASSERT_TRUE(log::installSink(sink_));
  }
  void TearDown() override { log::uninstallSinkForTests(); }

  fs::path temp() const { return root_.path() / "tmp"; }
  fs::path outside() const { return root_.path() / "outside"; }
  fs::path fakeBin() const { return root_.path() / "bin"; }
  fs::path pkexecArgs() const { return root_.path() / "pkexec.args"; }
  fs::path touchArgs() const { return root_.path() / "touch.args"; }
  // Virtual, so a derived fixture can put the bundle under another path. SetUp runs after
  // construction, so it already builds the bundle at the overridden path.
  virtual fs::path bundle() const { return root_.path() / "Applications" / "X.app"; }

  // pkexec records its arguments, then follows FAKE_PKEXEC: "dismiss" and "refuse" end with
  // pkexec's own statuses; otherwise it runs FAKE_PKEXEC_BEFORE, then the command. touch records
  // its arguments.
  void writeFakePrograms() {
    // The arguments are written one to a line before the mode is looked at, so the file exists
    // even when the request is dismissed or refused. The command is run with the test's own
    // rights, which lets the real shell command be tested without an administrator.
    writeFile(fakeBin() / "pkexec",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + pkexecArgs().string() +
                  "'\n"
                  "case \"$FAKE_PKEXEC\" in dismiss) exit 126;; refuse) exit 127;; esac\n"
                  "if [ -n \"$FAKE_PKEXEC_BEFORE\" ]; then sh -c \"$FAKE_PKEXEC_BEFORE\"; fi\n"
                  "exec \"$@\"\n");
    writeFile(fakeBin() / "touch",
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + touchArgs().string() + "'\n");
    // Without the execute bit a program found through PATH cannot be started.
    fs::permissions(fakeBin() / "pkexec", fs::perms::owner_all);
    fs::permissions(fakeBin() / "touch", fs::perms::owner_all);
  }

  std::expected<void, std::string> install(std::span<const std::uint8_t> package,
                                           std::vector<Fault> faults = {}) {
    // A new file system for each call restarts the counting, so occurrence 1 means the first call
    // of this installation. It is a member so that tests can read the counts afterwards.
    files_ = FaultyFileSystem(std::move(faults));
    PkexecRunner elevated;
    return installWith(package, bundle(), {.files = files_, .elevated = elevated, .temp = temp()});
  }

  // The bundle path holds the complete `marker` bundle, nothing is left in the temporary folder,
  // and the bundle's folder holds the bundle only.
  void expectSettled(const std::string& marker) {
    EXPECT_EQ(bundleState(bundle()), marker);
    // The name is read only when the check fails, that is when the set has a first element.
    EXPECT_TRUE(namesIn(temp()).empty()) << *namesIn(temp()).begin();
    // A previous bundle left under a hidden name beside the bundle would show up here.
    EXPECT_EQ(namesIn(bundle().parent_path()), std::set<std::string>{bundle().filename()});
    EXPECT_EQ(readFileText(outside() / "sentinel"), "untouched");
    EXPECT_EQ(namesIn(outside()), std::set<std::string>{"sentinel"});
  }

  // Declared before `path_`, whose initialiser calls fakeBin() and so needs the root to exist;
  // members are initialised in the order of their declaration.
  TemporaryDirectory root_;
  // The fakes come first and hide the real programs, while the rest of PATH still supplies the
  // `mv` and `rm` of the administrator's shell command.
  ScopedVariable path_{"PATH", fakeBin().string() + ":" + std::getenv("PATH")};
  // The fake script has no branch for "allow", so it goes on to run the command.
  ScopedVariable pkexecMode_{"FAKE_PKEXEC", "allow"};
  std::shared_ptr<RecordingSink> sink_ = std::make_shared<RecordingSink>();
  FaultyFileSystem files_;
};

TEST_F(InstallTest, ReplacesTheBundleKeepingItsNameAndLeavesNothingBehind) {
  ASSERT_TRUE(install(bundlePackage("Other.app", kNewBundle)));
  expectSettled("new");
  // The link has to arrive as a link with its relative target, not as a copy of the folder.
  EXPECT_EQ(fs::read_symlink(bundle() / "Contents/Current"), "Resources");
  // One swap; the previous bundle went with the working directories.
  EXPECT_EQ(files_.calls(Op::Exchange), 1);
  EXPECT_EQ(files_.calls(Op::Rename), 0);
  // touch receives the bundle's path as its only argument, and only the fake records it, so this
  // file proves the call.
  EXPECT_EQ(readFileText(touchArgs()), bundle().string() + "\n");
  EXPECT_FALSE(fs::exists(pkexecArgs()));
  EXPECT_FALSE(sink_->has(kNeedsAdmin));
}

// For std::filesystem a path ending in a separator has an empty filename, and its parent is the
// bundle itself. Taking name and folder from it directly would be wrong, so the separator must not
// matter. install() passes bundle() as it is, hence the direct call.
TEST_F(InstallTest, ABundlePathWithATrailingSeparatorNamesTheBundle) {
  files_ = FaultyFileSystem();
  PkexecRunner elevated;
  ASSERT_TRUE(installWith(bundlePackage("X.app", kNewBundle), bundle().string() + "/",
                          {.files = files_, .elevated = elevated, .temp = temp()}));
  expectSettled("new");
  EXPECT_EQ(readFileText(touchArgs()), bundle().string() + "\n");
}

TEST_F(InstallTest, TouchMissingFromPathChangesNothing) {
  fs::remove(fakeBin() / "touch");
  // PATH is narrowed to the fakes' folder, so no real touch is found either. The installation must
  // still succeed, as touching comes after the new bundle is in place.
  ScopedVariable onlyFakes("PATH", fakeBin().string());
  ASSERT_TRUE(install(bundlePackage("X.app", kNewBundle)));
  expectSettled("new");
}

// The package is built by a function because some entries need the outside folder's path, known
// only when the test runs. `error` is null when the expected message holds that path too.
struct BadPackage {
  const char* name;
  std::vector<std::uint8_t> (*package)(const fs::path& outside);
  const char* error;
};

// The extra entries follow a complete, valid bundle, so the archive is well formed up to the entry
// that must be refused.
std::vector<std::uint8_t> withEntries(std::vector<zora::testing::TarEntry> extra) {
  auto entries = testing::bundleEntries("X.app", kNewBundle);
  entries.insert(entries.end(), extra.begin(), extra.end());
  return zora::testing::tarGz(entries);
}

const BadPackage kBadPackages[] = {
    {"NotGzip",
     [](const fs::path&) { return std::vector<std::uint8_t>{'P', 'K', 3, 4, 'n', 'o', 't'}; },
     "invalid gzip header"},
    {"Truncated",
     [](const fs::path&) {
       // Three incompressible files of 100,000 bytes make a package of about 300 kB. Keeping two
       // thirds, about 200 kB, cuts it in the middle of the compressed data and leaves the gzip
       // header whole.
       auto bytes = bundlePackage("X.app", {.marker = "new", .files = 3, .fileSize = 100'000});
       bytes.resize(bytes.size() * 2 / 3);
       return bytes;
     },
     "truncated gzip input"},
    {"ParentComponent",
     [](const fs::path&) { return withEntries({zora::testing::fileEntry("X.app/../evil", "x")}); },
     "archive entry \"X.app/../evil\" points outside the destination"},
    {"AbsolutePath",
     [](const fs::path& outside) {
       return withEntries({zora::testing::fileEntry((outside / "evil").string(), "x")});
     },
     nullptr},
    {"FileThroughALinkToOutside",
     [](const fs::path& outside) {
       // The message names the second entry, so the link alone is accepted and writing through it
       // is refused. It also shows the path without X.app, because the package's top-level folder
       // is dropped.
       return withEntries({zora::testing::symlinkEntry("X.app/Contents/out", outside.string()),
                           zora::testing::fileEntry("X.app/Contents/out/evil", "x")});
     },
     "cannot extract \"Contents/out/evil\": it lies behind a symbolic link"},
};

// InstallTest is already a gtest fixture, so the parameter comes from the interface class;
// TestWithParam would bring in a second Test base.
class InstallBadPackageTest : public InstallTest,
                              public ::testing::WithParamInterface<BadPackage> {};

TEST_P(InstallBadPackageTest, FailsWithTheReadersOrWritersMessageAndTouchesNothing) {
  auto result = install(GetParam().package(outside()));
  ASSERT_FALSE(result);
  const std::string expected = GetParam().error
                                   ? GetParam().error
                                   : "archive entry \"" + (outside() / "evil").string() +
                                         "\" points outside the destination";
  EXPECT_EQ(result.error(), expected);
  expectSettled("old");
  // An exact listing of the root catches a file written one level above the intended folders. The
  // argument files of both fakes would also appear here, so neither program was run.
  EXPECT_EQ(namesIn(root_.path()),
            (std::set<std::string>{"Applications", "bin", "outside", "tmp"}));
  EXPECT_FALSE(fs::exists(touchArgs()));
}

// The names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Packages, InstallBadPackageTest, ::testing::ValuesIn(kBadPackages),
                         [](const auto& test) { return std::string(test.param.name); });

// Every entry write of the package, failing in turn.
TEST_F(InstallTest, AFailedEntryWriteLeavesTheBundleAndRemovesTheExtraction) {
  // One package serves the counting run and the failing runs, so the write numbers mean the same
  // entries in both.
  const auto package = bundlePackage("X.app", kNewBundle);
  int writes = 0;
  {
    // Count the writes on a bundle of its own: one per entry.
    TemporaryDirectory scratch;
    FaultyFileSystem counting;
    PkexecRunner elevated;
    testing::writeBundle(scratch.path() / "X.app", kOldBundle);
    ASSERT_TRUE(installWith(package, scratch.path() / "X.app",
                            {.files = counting, .elevated = elevated, .temp = scratch.path()}));
    writes = counting.calls(Op::EntryWrite);
    // For the new bundle this is 11: two directories, the marker, seven files and one link. The
    // equality makes sure that the loop below reaches every entry.
    ASSERT_EQ(writes, static_cast<int>(testing::bundleEntries("X.app", kNewBundle).size()));
  }
  // The same bundle is used for all runs. That works because each failed run must leave it whole
  // and the temporary folder empty, which expectSettled() confirms before the next one.
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE("entry write " + std::to_string(n));
    auto result = install(package, {{Op::EntryWrite, n, ENOSPC}});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "No space left on device");
    expectSettled("old");
  }
}

// One row of faults with the outcome they must lead to. The occurrences in `faults` count within a
// single installation.
struct FaultCase {
  const char* name;
  std::vector<Fault> faults;
  const char* pkexec;  // the fake's mode
  const char* error;   // nullptr: the installation succeeds
  const char* bundle;  // what the bundle path holds afterwards
  bool elevated;       // whether the administrator move was asked for
};

// Reading the numbers needs the order of calls. The backup directory is made first and the
// extraction directory second. When the exchange fails, rename 1 moves the bundle to the backup,
// removeAll 1 clears its path and rename 2 moves the new one in. A failure after rename 1 uses the
// next rename to put the previous bundle back; it has no fault here, so "old" remains. EACCES or
// EPERM on rename 1 leads to the administrator move, while EXDEV there simply fails.
const FaultCase kFaultCases[] = {
    {"BackupDirectoryNotMade",
     {{Op::MakeWorkingDirectory, 1, EACCES}},
     "allow",
     "Permission denied",
     "old",
     false},
    {"ExtractionDirectoryNotMade",
     {{Op::MakeWorkingDirectory, 2, ENOSPC}},
     "allow",
     "No space left on device",
     "old",
     false},
    // The swap refused: the bundle is moved aside, then the new one moved in.
    {"ExchangeUnsupported", {{Op::Exchange, 1, EINVAL}}, "allow", nullptr, "new", false},
    {"ExchangeMissing", {{Op::Exchange, 1, ENOSYS}}, "allow", nullptr, "new", false},
    {"ExchangeAcrossVolumes", {{Op::Exchange, 1, EXDEV}}, "allow", nullptr, "new", false},
    {"MoveAsideFails",
     {{Op::Exchange, 1, EINVAL}, {Op::Rename, 1, EXDEV}},
     "allow",
     "Invalid cross-device link",
     "old",
     false},
    {"ClearingTheBundlePathFails",
     {{Op::Exchange, 1, EINVAL}, {Op::RemoveAll, 1, EBUSY}},
     "allow",
     "Device or resource busy",
     "old",
     false},
    {"MoveIntoPlaceFails",
     {{Op::Exchange, 1, EINVAL}, {Op::Rename, 2, EIO}},
     "allow",
     "Input/output error",
     "old",
     false},
    // No right to change the bundle's folder: the administrator move.
    {"ElevatedMoveOnEacces",
     {{Op::Exchange, 1, EACCES}, {Op::Rename, 1, EACCES}},
     "allow",
     nullptr,
     "new",
     true},
    {"ElevatedMoveOnEperm",
     {{Op::Exchange, 1, EPERM}, {Op::Rename, 1, EPERM}},
     "allow",
     nullptr,
     "new",
     true},
    {"ElevatedMoveDismissed",
     {{Op::Exchange, 1, EACCES}, {Op::Rename, 1, EACCES}},
     "dismiss",
     "Failed to move the new app into place",
     "old",
     true},
    {"ElevatedMoveRefused",
     {{Op::Exchange, 1, EACCES}, {Op::Rename, 1, EACCES}},
     "refuse",
     "Failed to move the new app into place",
     "old",
     true},
};

class InstallFaultTest : public InstallTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InstallFaultTest, TheBundlePathHoldsAWholeBundleAndTheWorkingDirectoriesAreGone) {
  const FaultCase& fault = GetParam();
  // Replaces the fixture's "allow" for this test, as the fake reads the variable each time it
  // runs.
  ScopedVariable mode("FAKE_PKEXEC", fault.pkexec);
  auto result = install(bundlePackage("X.app", kNewBundle), fault.faults);
  if (fault.error) {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), fault.error);
    // touch is run only after a successful installation.
    EXPECT_FALSE(fs::exists(touchArgs()));
  } else {
    EXPECT_TRUE(result) << result.error();
    EXPECT_EQ(readFileText(touchArgs()), bundle().string() + "\n");
  }
  expectSettled(fault.bundle);
  // The log record and the pkexec call go together. Both are expected in the dismissed and refused
  // cases too, since asking for the move is what counts, not its result.
  EXPECT_EQ(sink_->has(kNeedsAdmin), fault.elevated);
  EXPECT_EQ(fs::exists(pkexecArgs()), fault.elevated);
}

INSTANTIATE_TEST_SUITE_P(Steps, InstallFaultTest, ::testing::ValuesIn(kFaultCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The previous bundle cannot go back either: it stays whole in the backup directory, which is
// kept, and the log says where.
TEST_F(InstallTest, ABundleThatCannotBePutBackIsKeptInTheBackupDirectory) {
  // Rename 1 moves the bundle into the backup directory, rename 2 fails to move the new one in and
  // rename 3 fails to put the previous one back.
  auto result = install(bundlePackage("X.app", kNewBundle),
                        {{Op::Exchange, 1, EINVAL}, {Op::Rename, 2, EIO}, {Op::Rename, 3, EIO}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Input/output error");
  EXPECT_EQ(bundleState(bundle()), "missing");
  const auto left = namesIn(temp());
  // Just one directory may remain, so the extraction is removed even though the backup is kept.
  // The check is fatal because the first name is read next.
  ASSERT_EQ(left.size(), 1u);
  const fs::path backup = temp() / *left.begin();
  EXPECT_TRUE(left.begin()->starts_with(kBackupPrefix));
  // The kept copy must be complete: the marker and its four files.
  EXPECT_EQ(bundleState(backup / "current_app"), "old");
  EXPECT_TRUE(sink_->has("app::updater 1 the previous app could not be put back and is kept at " +
                         (backup / "current_app").string() + ": Input/output error"));
}

TEST_F(InstallTest, TheWorkingDirectoriesAreFreshInTheTemporaryFolder) {
  // Seen from inside the swap: both names, their prefixes and their random parts.
  class Watching final : public InstallFileSystem {
   public:
    // Forwards each call and notes the directories made and the first path of the exchange. It
    // wraps FaultyFileSystem because that class is final and cannot be derived from.
    explicit Watching(FaultyFileSystem& real) : real_(real) {}
    std::expected<fs::path, std::string> makeWorkingDirectory(const fs::path& parent,
                                                              std::string_view prefix) override {
      auto made = real_.makeWorkingDirectory(parent, prefix);
      // Only directories that were really made are noted, in the order of the calls.
      if (made) made_.push_back(*made);
      return made;
    }
    std::expected<std::unique_ptr<tar::ExtractTarget>, std::string> entryWriter(
        const fs::path& root) override {
      return real_.entryWriter(root);
    }
    std::error_code rename(const fs::path& from, const fs::path& to) override {
      return real_.rename(from, to);
    }
    std::error_code exchange(const fs::path& a, const fs::path& b) override {
      swapped_ = a;
      return real_.exchange(a, b);
    }
    std::error_code removeAll(const fs::path& path) override { return real_.removeAll(path); }
    std::vector<fs::path> made_;
    fs::path swapped_;

   private:
    FaultyFileSystem& real_;
  };
  Watching watching(files_);
  PkexecRunner elevated;
  ASSERT_TRUE(installWith(bundlePackage("X.app", kNewBundle), bundle(),
                          {.files = watching, .elevated = elevated, .temp = temp()}));
  // Fatal, because both elements are used below.
  ASSERT_EQ(watching.made_.size(), 2u);
  EXPECT_EQ(watching.made_[0].parent_path(), temp());
  EXPECT_EQ(watching.made_[1].parent_path(), temp());
  const std::pair<std::string, std::string_view> names[] = {
      {watching.made_[0].filename(), kBackupPrefix},
      {watching.made_[1].filename(), kExtractionPrefix}};
  for (const auto& [name, prefix] : names) {
    // A name is its prefix and six letters or digits. The size is checked first, as taking the
    // rest of a shorter name would throw.
    ASSERT_EQ(name.size(), prefix.size() + 6) << name;
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    EXPECT_TRUE(std::ranges::all_of(name.substr(prefix.size()), [](unsigned char c) {
      return std::isalnum(c) != 0;
    })) << name;
  }
  // The extraction directory itself is swapped, not a folder inside it, so it becomes the bundle.
  // After the exchange its old path holds the previous bundle, which goes when the working
  // directories are removed.
  EXPECT_EQ(watching.swapped_, watching.made_[1]);
  expectSettled("new");
}

// The administrator's shell command moves the bundle aside itself; when moving the new one in
// fails after that, it puts the previous bundle back.
TEST_F(InstallTest, AnElevatedMoveFailingAfterMovingTheBundleAsidePutsItBack) {
  // The fake runs this just before the command, when the package is already unpacked. The star
  // stands outside the quotes so that the shell expands it to the random part of the extraction
  // directory's name. The command's first move then succeeds, the second finds no source, and its
  // failure branch restores the previous bundle.
  ScopedVariable before("FAKE_PKEXEC_BEFORE",
                        "rm -rf '" + temp().string() + "'/" + std::string(kExtractionPrefix) + "*");
  auto result = install(bundlePackage("X.app", kNewBundle),
                        {{Op::Exchange, 1, EACCES}, {Op::Rename, 1, EACCES}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kMoveFailed);
  expectSettled("old");
}

TEST_F(InstallTest, APkexecMissingFromPathFailsTheElevatedMove) {
  fs::remove(fakeBin() / "pkexec");
  // With the fakes' folder as the whole of PATH, a pkexec installed on the machine is not found
  // either.
  ScopedVariable onlyFakes("PATH", fakeBin().string());
  auto result = install(bundlePackage("X.app", kNewBundle),
                        {{Op::Exchange, 1, EACCES}, {Op::Rename, 1, EACCES}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kMoveFailed);
  // The command never ran, so the bundle was not moved at all.
  expectSettled("old");
  // The need for an administrator is logged even when the program that asks for one cannot be
  // started.
  EXPECT_TRUE(sink_->has(kNeedsAdmin));
}

// Runs the same checks on a path with spaces, an apostrophe, double quotes, a variable and
// backticks, which a shell would split or expand if the quoting were incomplete.
class InstallAwkwardPathTest : public InstallTest {
 protected:
  fs::path bundle() const override { return root_.path() / "Tom's Apps" / "X \"$HOME\" `x`.app"; }
};

TEST_F(InstallAwkwardPathTest, TheElevatedMoveReplacesABundleUnderSpacesAndQuotes) {
  auto result = install(bundlePackage("X.app", kNewBundle),
                        {{Op::Exchange, 1, EACCES}, {Op::Rename, 1, EACCES}});
  ASSERT_TRUE(result) << result.error();
  expectSettled("new");
  const auto args = lines(readFileText(pkexecArgs()));
  // Three lines mean that the whole move is a single argument after `-c`, with no line break in
  // it.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], "/bin/sh");
  EXPECT_EQ(args[1], "-c");
  // The path arrives as one line and unchanged, so it was passed to touch as a single argument
  // with nothing expanded.
  EXPECT_EQ(readFileText(touchArgs()), bundle().string() + "\n");
}

// No fault is injected, so the exchange does the work and no administrator command is involved;
// the odd characters must make no difference on this path either.
TEST_F(InstallAwkwardPathTest, TheSwapReplacesABundleUnderSpacesAndQuotes) {
  ASSERT_TRUE(install(bundlePackage("X.app", kNewBundle)));
  expectSettled("new");
}

}  // namespace
}  // namespace zora::services::updater
