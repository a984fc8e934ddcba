// Unpacking gzip/tar archives from memory into a directory: the tree, the metadata kept, and the
// entries that must not write outside the directory.

#include "support/tar_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "support/directory_writer.h"
#include "tests/unit/support/tar_gz_builder.h"
#include "tests/unit/support/temp_tree.h"

namespace zora {
namespace {

namespace fs = std::filesystem;
using testing::dirEntry;
using testing::fileEntry;
using testing::symlinkEntry;
using testing::TarEntry;

// Gives each test a sandbox with two folders side by side: dest, which receives the archive, and
// outside, which holds a sentinel file. Archives are built in memory, unpacked into dest through a
// DirectoryWriter, and the result is inspected on disk. Tests of hostile paths or links finish
// with expectNothingOutside, which relies on this exact layout.
class TarExtractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(destination());
    testing::writeFile(sandbox_.path() / "outside" / "sentinel", "untouched");
  }

  fs::path destination() const { return sandbox_.path() / "dest"; }
  fs::path outside() const { return sandbox_.path() / "outside"; }

  // A destination that cannot be opened is reported through the same error type as a failed
  // extraction. The first * takes the writer's handle out of the expected, the second reaches the
  // writer itself. With the last argument at 1, X.app/blob lands as dest/blob.
  std::expected<void, std::string> extractBytes(std::span<const std::uint8_t> bytes) {
    auto writer = DirectoryWriter::open(destination());
    if (!writer) return std::unexpected(writer.error());
    return tar::extractTarGz(bytes, **writer, 1);
  }
  // Repeated calls within one test unpack into the same destination, so files from an earlier call
  // are still there for the next.
  std::expected<void, std::string> extract(std::vector<TarEntry> entries) {
    return extractBytes(testing::tarGz(entries));
  }

  // Nothing beside the destination but the untouched sentinel.
  void expectNothingOutside() {
    // The names are compared as a complete set, so any stray file or folder next to dest fails the
    // check, whatever it is called.
    EXPECT_EQ(testing::namesIn(sandbox_.path()), (std::set<std::string>{"dest", "outside"}));
    EXPECT_EQ(testing::namesIn(outside()), std::set<std::string>{"sentinel"});
    EXPECT_EQ(testing::readFileText(outside() / "sentinel"), "untouched");
  }

  // GoogleTest creates a new fixture object for each test, so no test sees another's files.
  testing::TemporaryDirectory sandbox_;
};

fs::perms permsOf(const fs::path& path) {
  // symlink_status looks at the entry itself, so a link is not mistaken for its target.
  return fs::symlink_status(path).permissions();
}

// The top-level folder is dropped whatever it is called, so its contents land directly in the
// destination. Paths are tidied on the way: Other.app/./Contents//Resources/icon ends up as
// Contents/Resources/icon.
TEST_F(TarExtractTest, UnpacksTheTreeBelowTheTopLevelDirectoryWhateverItsName) {
  ASSERT_TRUE(extract({
      dirEntry("Other.app/"),
      dirEntry("Other.app/Contents/"),
      fileEntry("Other.app/Contents/Info.plist", "<plist/>"),
      // No entry for the folders above: they are made as needed.
      fileEntry("Other.app/Contents/MacOS/deep/run", "#!/bin/sh\n", 0755),
      symlinkEntry("Other.app/Contents/Current", "MacOS"),
      fileEntry("Other.app/./Contents//Resources/icon", "png"),
      fileEntry("Other.app/Contents/empty", ""),
  }));
  const fs::path root = destination();
  EXPECT_EQ(testing::namesIn(root), std::set<std::string>{"Contents"});
  EXPECT_EQ(testing::readFileText(root / "Contents/Info.plist"), "<plist/>");
  EXPECT_EQ(testing::readFileText(root / "Contents/MacOS/deep/run"), "#!/bin/sh\n");
  // read_symlink returns the stored text, which shows that the target is written as given and not
  // made absolute.
  EXPECT_EQ(fs::read_symlink(root / "Contents/Current"), "MacOS");
  EXPECT_EQ(testing::readFileText(root / "Contents/Resources/icon"), "png");
  EXPECT_TRUE(fs::is_regular_file(root / "Contents/empty"));
  EXPECT_EQ(fs::file_size(root / "Contents/empty"), 0u);
}

TEST_F(TarExtractTest, WritesLargeFilesWhole) {
  // The size is 17 bytes past a multiple of the 512-byte tar block, so the last block carries 495
  // bytes of padding that must not reach the file. Random bytes keep gzip from shrinking the data
  // to almost nothing, and the fixed seed makes each run use the same contents.
  std::string contents(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 generator(7);
  for (char& c : contents) c = static_cast<char>(generator());
  ASSERT_TRUE(extract({fileEntry("X.app/blob", contents)}));
  EXPECT_EQ(testing::readFileText(destination() / "blob"), contents);
}

// The set-user, set-group and sticky bits are dropped and the rest is kept exactly: 04755 becomes
// 0755, 02775 becomes 0775 and 01644 becomes 0644. Group write on bin has to survive a usual umask
// of 022, which would take it away if the mode were only passed when creating the folder.
TEST_F(TarExtractTest, KeepsOnlyTheReadWriteExecuteBitsAndTheModificationTime) {
  TarEntry timed = fileEntry("X.app/bin/timed", "t", 0640);
  timed.mtime = 1'234'567'890;
  timed.mtimeNanoseconds = 250'000'000;
  ASSERT_TRUE(extract({
      dirEntry("X.app/", 0750),
      dirEntry("X.app/bin/", 02775),
      fileEntry("X.app/bin/setuid", "s", 04755),
      fileEntry("X.app/bin/sticky", "s", 01644),
      timed,
  }));
  using P = fs::perms;
  // The entry for the top-level folder applies to the destination itself, which therefore takes
  // mode 0750.
  EXPECT_EQ(permsOf(destination()), P::owner_all | P::group_read | P::group_exec);
  EXPECT_EQ(permsOf(destination() / "bin"),
            P::owner_all | P::group_all | P::others_read | P::others_exec);
  EXPECT_EQ(permsOf(destination() / "bin/setuid"),
            P::owner_all | P::group_read | P::group_exec | P::others_read | P::others_exec);
  EXPECT_EQ(permsOf(destination() / "bin/sticky"),
            P::owner_read | P::owner_write | P::group_read | P::others_read);
  struct stat info {};
  ASSERT_EQ(::stat((destination() / "bin/timed").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1'234'567'890);
  EXPECT_EQ(info.st_mtim.tv_nsec, 250'000'000);
  // The mask 07777 includes the three special bits, so one left set would show up here.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A folder the archive makes read-only still receives the entries inside it; its own permissions
// are set once everything is written.
TEST_F(TarExtractTest, ReadOnlyFoldersGetTheirPermissionsAfterTheirContents) {
  // The file in locked/inner comes after the entry that makes locked read-only, and inner has no
  // entry of its own, so the extractor must still be able to create a folder in there.
  ASSERT_TRUE(extract({
      dirEntry("X.app/", 0555),
      dirEntry("X.app/locked/", 0500),
      fileEntry("X.app/locked/inner/file", "x"),
      fileEntry("X.app/top", "y"),
      // Named twice: the later permissions hold.
      dirEntry("X.app/again/", 0500),
      dirEntry("X.app/again/", 0750),
  }));
  EXPECT_EQ(testing::readFileText(destination() / "locked/inner/file"), "x");
  EXPECT_EQ(permsOf(destination()), fs::perms(0555));
  EXPECT_EQ(permsOf(destination() / "locked"), fs::perms(0500));
  EXPECT_EQ(permsOf(destination() / "again"), fs::perms(0750));
  // Removing files needs write permission on the folder that holds them, so it is given back here
  // to let the sandbox be deleted.
  fs::permissions(destination(), fs::perms::owner_all);
  fs::permissions(destination() / "locked", fs::perms::owner_all);
}

// Replacement works on the name, not on what a link points to. A file or link gives way to the
// later entry, while a folder named again keeps its contents and only takes the new permissions,
// as kept does.
TEST_F(TarExtractTest, LaterEntriesReplaceEarlierOnesWithoutFollowingLinks) {
  testing::writeFile(destination() / "preexisting", "old");
  ASSERT_TRUE(extract({
      fileEntry("X.app/preexisting", "new"),
      fileEntry("X.app/twice", "first"),
      fileEntry("X.app/twice", "second"),
      // A link to a file outside, then a file of the same name: the link goes, the file
      // outside stays as it was.
      symlinkEntry("X.app/target", (outside() / "sentinel").string()),
      fileEntry("X.app/target", "replaced"),
      fileEntry("X.app/becomes-link", "file"),
      symlinkEntry("X.app/becomes-link", "elsewhere"),
      symlinkEntry("X.app/becomes-dir", "elsewhere"),
      dirEntry("X.app/becomes-dir/"),
      fileEntry("X.app/kept/inside", "kept"),
      dirEntry("X.app/kept/", 0700),
  }));
  EXPECT_EQ(testing::readFileText(destination() / "preexisting"), "new");
  EXPECT_EQ(testing::readFileText(destination() / "twice"), "second");
  EXPECT_FALSE(fs::is_symlink(destination() / "target"));
  EXPECT_EQ(testing::readFileText(destination() / "target"), "replaced");
  EXPECT_EQ(fs::read_symlink(destination() / "becomes-link"), "elsewhere");
  // A followed link to a folder would also count as a directory; symlink_status makes sure a real
  // one took the link's place.
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(destination() / "becomes-dir")));
  EXPECT_EQ(testing::readFileText(destination() / "kept/inside"), "kept");
  expectNothingOutside();
}

// The refusal comes from the entry itself and ends the extraction, but what was unpacked before it
// stays, as the file inside shows. The second round runs over the folder left by the first.
TEST_F(TarExtractTest, ADirectoryIsNeverReplacedByAFileOrLink) {
  for (const TarEntry& replacement :
       {fileEntry("X.app/folder", "file"), symlinkEntry("X.app/folder", "elsewhere")}) {
    SCOPED_TRACE(replacement.path);
    auto result = extract({fileEntry("X.app/folder/inside", "kept"), replacement});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "cannot extract \"folder\": Is a directory");
    EXPECT_EQ(testing::readFileText(destination() / "folder/inside"), "kept");
  }
}

struct EscapeCase {
  // Becomes part of the GoogleTest test name, so it must be unique and made of letters and digits.
  const char* name;
  std::vector<TarEntry> entries;
  // Compared in full, including the path as the message quotes it.
  const char* error;
};

// Joining the fixture with the parameter interface gives every case its own sandbox.
class TarEscapeTest : public TarExtractTest, public ::testing::WithParamInterface<EscapeCase> {};

// "@" as a link target stands for the folder beside the destination, known only at run time.
TEST_P(TarEscapeTest, FailsAndWritesNothingOutsideTheDestination) {
  // GetParam returns a const reference to a shared case, so the entries are copied before the
  // placeholder is replaced.
  std::vector<TarEntry> entries = GetParam().entries;
  for (TarEntry& entry : entries) {
    // The test looks at the data of every entry, not just links, so a file in these cases cannot
    // have "@" as its whole contents.
    if (entry.data == "@") entry.data = outside().string();
  }
  auto result = extract(entries);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), GetParam().error);
  expectNothingOutside();
}

// Order matters: the link is unpacked first, so that the entries after it try to go through a link
// already on disk.
std::vector<TarEntry> outsideLink(std::string linkPath, std::vector<TarEntry> then) {
  std::vector<TarEntry> entries{symlinkEntry(std::move(linkPath), "@")};
  entries.insert(entries.end(), then.begin(), then.end());
  return entries;
}

// Two kinds of refusal appear here. A path that is absolute or contains .. is rejected by its
// text, and the message quotes it as stored in the archive. A path through a link looks harmless
// and is caught when written; that message quotes it without the top-level folder. In the relative
// case, up points to the sandbox, so up/evil would land beside dest, where expectNothingOutside
// would find it.
const EscapeCase kEscapeCases[] = {
    {"ParentInsideTheTree",
     {fileEntry("X.app/../evil", "x")},
     "archive entry \"X.app/../evil\" points outside the destination"},
    {"ParentAsTopLevel",
     {fileEntry("../evil", "x")},
     "archive entry \"../evil\" points outside the destination"},
    {"ParentsDeepInside",
     {fileEntry("X.app/a/b/../../../evil", "x")},
     "archive entry \"X.app/a/b/../../../evil\" points outside the destination"},
    {"ParentOfADirectory",
     {dirEntry("X.app/../evil/")},
     "archive entry \"X.app/../evil/\" points outside the destination"},
    {"ParentInALinkPath",
     {symlinkEntry("X.app/../evil", "anything")},
     "archive entry \"X.app/../evil\" points outside the destination"},
    {"AbsolutePath",
     {fileEntry("/X.app/evil", "x")},
     "archive entry \"/X.app/evil\" points outside the destination"},
    {"FileThroughALinkToOutside", outsideLink("X.app/out", {fileEntry("X.app/out/evil", "x")}),
     "cannot extract \"out/evil\": it lies behind a symbolic link"},
    {"FolderThroughALinkToOutside", outsideLink("X.app/out", {dirEntry("X.app/out/evil/")}),
     "cannot extract \"out/evil\": it lies behind a symbolic link"},
    {"LinkThroughALinkToOutside", outsideLink("X.app/out", {symlinkEntry("X.app/out/evil", "/")}),
     "cannot extract \"out/evil\": it lies behind a symbolic link"},
    {"DeepFileThroughALinkInTheMiddle",
     outsideLink("X.app/a/out", {fileEntry("X.app/a/out/b/evil", "x")}),
     "cannot extract \"a/out/b/evil\": it lies behind a symbolic link"},
    {"FileThroughARelativeLink",
     {symlinkEntry("X.app/up", ".."), fileEntry("X.app/up/evil", "x")},
     "cannot extract \"up/evil\": it lies behind a symbolic link"},
};

// Names each test after its case instead of its index, so a failure shows which path was involved.
INSTANTIATE_TEST_SUITE_P(Entries, TarEscapeTest, ::testing::ValuesIn(kEscapeCases),
                         [](const auto& test) { return std::string(test.param.name); });

// The ordinary file comes first so that the hard link's target exists; the refusal is then due to
// the kind of entry and not to a missing target. README is a plain file, but nothing is left of
// its path once the top-level part is dropped.
TEST_F(TarExtractTest, RefusesEntryKindsItDoesNotWrite) {
  const struct {
    TarEntry entry;
    const char* error;
  } cases[] = {
      {{.kind = TarEntry::Kind::Hardlink, .path = "X.app/hard", .data = "X.app/file"},
       "archive entry \"X.app/hard\": hard links are not supported"},
      {{.kind = TarEntry::Kind::Fifo, .path = "X.app/pipe"},
       "archive entry \"X.app/pipe\": unsupported entry type"},
      {fileEntry("README", "no top-level folder"),
       "archive entry \"README\": not inside the top-level directory"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.entry.path);
    auto result = extract({fileEntry("X.app/file", "f"), item.entry});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), item.error);
  }
}

// Empty input gets the same message as wrong data and is not treated as an empty archive. The
// final check covers all the inputs together: none of them may leave anything in the destination.
TEST_F(TarExtractTest, DataThatIsNotGzipFailsWithTheGzipReadersMessage) {
  const std::vector<std::vector<std::uint8_t>> inputs = {
      {},
      {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0},
      std::vector<std::uint8_t>(2048, 0),
      // The gzip magic with a compression method other than deflate.
      {0x1f, 0x8b, 7, 0, 0, 0, 0, 0, 0, 3, 0, 0},
  };
  for (const auto& input : inputs) {
    auto result = extractBytes(input);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "invalid gzip header");
  }
  EXPECT_TRUE(fs::is_empty(destination()));
}

TEST_F(TarExtractTest, TruncatedOrCorruptArchivesFailWithTheReadersMessage) {
  // Random data barely compresses, so half of the archive's bytes lies well inside this file, past
  // the small one before it.
  std::string noise(256 * 1024, '\0');
  std::mt19937 generator(11);
  for (char& c : noise) c = static_cast<char>(generator());
  const auto whole = testing::tarGz(
      std::vector<TarEntry>{fileEntry("X.app/a", "alpha"), fileEntry("X.app/noise", noise)});
  // The complete archive has to unpack first, so that the failures below can be put down to the
  // cuts.
  ASSERT_TRUE(extractBytes(whole));

  // The size must not exceed the archive's own, since the end iterator is computed without a
  // check.
  const auto cut = [&](std::size_t size) {
    return std::vector<std::uint8_t>(whole.begin(), whole.begin() + size);
  };
  // Cut inside the second file's data, and inside the gzip header's tail.
  auto truncated = extractBytes(cut(whole.size() / 2));
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error(), "truncated gzip input");
  auto headerOnly = extractBytes(cut(12));
  ASSERT_FALSE(headerOnly);
  // For so short a cut only a non-empty message is required; its wording is left open.
  EXPECT_FALSE(headerOnly.error().empty());

  // Valid gzip around something that is not a tar archive.
  auto garbage = extractBytes(testing::gzip(std::string(4096, 'z')));
  ASSERT_FALSE(garbage);
  EXPECT_EQ(garbage.error(), "Unrecognized archive format");
}

}  // namespace
}  // namespace zora
