// The log router and its outputs: the line format, the file at start (rotation), the failure
// report, the page payload, and many writers at once.

#include "services/log/log_router.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "services/log/log_file.h"
#include "services/log/log_line.h"

namespace zora::services::log {
namespace {

namespace fs = std::filesystem;
using std::chrono::sys_days;
using namespace std::chrono_literals;

// 2024-03-09 07:05:01 UTC
const auto kMoment = sys_days{std::chrono::year{2024} / 3 / 9} + 7h + 5min + 1s;

// Owns a uniquely named folder for one test and deletes it with everything inside on destruction.
// Tests declare it before the outputs that write into it, so it is destroyed after them and their
// files are closed first.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zora-log-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of a
    // non-const string.
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads from the stream buffer without skipping whitespace, so newlines survive for exact
// comparison. A file that cannot be opened reads as an empty string, the same as an empty file.
std::string readFile(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& file, std::size_t size) {
  // The temporary stream closes at the end of the statement, so the full size is on disk before
  // openLogFile looks at it.
  std::ofstream(file) << std::string(size, 'x');
}

TEST(LogLine, FormatsDateTimeTargetLevelAndMessageInUtc) {
  // An empty message still leaves the space after the level, and a newline inside a message goes
  // through unescaped, so one record can span several lines of the file.
  const std::vector<std::pair<LogRecord, std::string>> cases = {
      {{Level::Info, "webview:main@app.js:10:3", "loaded"},
       "[2024-03-09][07:05:01][webview:main@app.js:10:3][INFO] loaded"},
      {{Level::Error, "app::core", "boom"}, "[2024-03-09][07:05:01][app::core][ERROR] boom"},
      {{Level::Warn, "t", ""}, "[2024-03-09][07:05:01][t][WARN] "},
      {{Level::Debug, "t", "d"}, "[2024-03-09][07:05:01][t][DEBUG] d"},
      {{Level::Trace, "t", "multi\nline"}, "[2024-03-09][07:05:01][t][TRACE] multi\nline"},
  };
  for (const auto& [record, line] : cases) EXPECT_EQ(formatLine(record, kMoment), line);
}

TEST(LogLevels, PageNumbersRunFromTraceToError) {
  EXPECT_EQ(levelFromPageNumber(1), Level::Trace);
  EXPECT_EQ(levelFromPageNumber(3), Level::Info);
  EXPECT_EQ(levelFromPageNumber(5), Level::Error);
  EXPECT_FALSE(levelFromPageNumber(0));
  EXPECT_FALSE(levelFromPageNumber(6));
  // The round trip shows the two conversions are inverses over 1 to 5. The neighbours 0 and 6 give
  // an empty optional, so a caller must check the result before dereferencing it.
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(pageLevelNumber(*levelFromPageNumber(n)), n);
}

TEST(LogFile, KeepOneDeletesOnlyAFileStrictlyLargerThanTheLimit) {
  // The sizes straddle the default limit: 40000 bytes is not over it and the file is appended to,
  // while 40001 is one byte over and the file starts again.
  for (auto [size, kept] : {std::pair{40000u, true}, std::pair{40001u, false}}) {
    TempFolder folder;
    fs::path file = folder.path() / "Zoraradod.log";
    writeBytes(file, size);
    auto output = openLogFile({.folder = folder.path(), .name = "Zoraradod"});
    ASSERT_TRUE(output) << output.error();
    // The output adds the newline itself, so "next" becomes "next\n". The file is read back while
    // the output is still open, so the text has to reach the file before write returns.
    ASSERT_TRUE((*output)->write({}, "next"));
    EXPECT_EQ(readFile(file), kept ? std::string(size, 'x') + "next\n" : "next\n") << size;
    // A single entry shows that the oversized file was deleted and not renamed aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), {}), 1);
  }
}

TEST(LogFile, CreatesTheFolderWithItsParents) {
  TempFolder folder;
  fs::path nested = folder.path() / "a/b/logs";
  auto output = openLogFile({.folder = nested, .name = "Zoraradod"});
  ASSERT_TRUE(output) << output.error();
  EXPECT_TRUE(fs::exists(nested / "Zoraradod.log"));
}

TEST(LogFile, KeepAllRenamesAsideAndBacksUpAnEarlierRotation) {
  TempFolder folder;
  fs::path file = folder.path() / "Zoraradod.log";
  fs::path rotated = folder.path() / "Zoraradod_2024-03-09_07-05-01.log";
  writeBytes(file, 40001);
  // Occupies the exact name the rotation will choose for kMoment. The earlier file must move to
  // ".bak" before the current one takes its name, otherwise the text "earlier" would be lost.
  std::ofstream(rotated) << "earlier";
  auto output = openLogFile({.folder = folder.path(),
                             .name = "Zoraradod",
                             .rotation = RotationMode::KeepAll,
                             .now = kMoment});
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(readFile(rotated), std::string(40001, 'x'));
  EXPECT_EQ(readFile(rotated.string() + ".bak"), "earlier");
  EXPECT_EQ(readFile(file), "");
}

// The offset is in seconds: 8 * 3600 moves 07:05:01 to 15:05:01. When the lookup yields no offset,
// local mode falls back to UTC. In UTC mode an offset of 3600 changes nothing, where applying it
// would give 08-05-01.
TEST(LogFile, RotatedNameUsesLocalTimeOrUtcWithoutAnOffset) {
  LogFileOptions options{
      .folder = {}, .name = "Zoraradod", .timeZone = TimeZoneMode::Local, .now = kMoment};
  options.localOffset = [](auto) { return std::optional<long>(8 * 3600); };
  EXPECT_EQ(rotatedFileName(options), "Zoraradod_2024-03-09_15-05-01.log");
  options.localOffset = [](auto) { return std::optional<long>(); };
  EXPECT_EQ(rotatedFileName(options), "Zoraradod_2024-03-09_07-05-01.log");
  options.timeZone = TimeZoneMode::Utc;
  options.localOffset = [](auto) { return std::optional<long>(3600); };
  EXPECT_EQ(rotatedFileName(options), "Zoraradod_2024-03-09_07-05-01.log");
}

TEST(LogFile, FailuresCarryTheSystemsText) {
  TempFolder folder;
  // An ordinary file in the middle of the path makes creating the folder fail whatever the user's
  // permissions are. The error is the bare system text, with no prefix or path added.
  writeBytes(folder.path() / "blocker", 1);
  auto output = openLogFile({.folder = folder.path() / "blocker/logs", .name = "Zoraradod"});
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error(), "Not a directory");
}

// An output that always fails, like a full disk.
class FailingOutput final : public LogOutput {
 public:
  std::expected<void, std::string> write(const LogRecord&, const std::string&) override {
    return std::unexpected("No space left on device");
  }
};

// Keeps formatted lines without locking, so it suits tests that route from one thread.
class CollectingOutput final : public LogOutput {
 public:
  std::vector<std::string> lines;
  std::expected<void, std::string> write(const LogRecord&, const std::string& line) override {
    lines.push_back(line);
    return {};
  }
};

TEST(LogRouter, AFailingOutputIsReportedAndTheOthersStillGetTheRecord) {
  auto first = std::make_unique<CollectingOutput>();
  auto last = std::make_unique<CollectingOutput>();
  // Taken before the outputs are moved. Moving a unique_ptr leaves the object where it is, so
  // these pointers stay valid for as long as the router owns the outputs.
  auto* firstLines = &first->lines;
  auto* lastLines = &last->lines;
  std::vector<std::unique_ptr<LogOutput>> outputs;
  outputs.push_back(std::move(first));
  // Placed between the two collectors, so the last one receives the line only if routing goes on
  // after a failure.
  outputs.push_back(std::make_unique<FailingOutput>());
  outputs.push_back(std::move(last));
  char* reportText = nullptr;
  std::size_t reportSize = 0;
  std::FILE* reports = open_memstream(&reportText, &reportSize);
  LogRouter router(
      std::move(outputs), [] { return kMoment; }, reports);
  router.route({Level::Warn, "webview", "disk check", "app.js", 12, {{"k", "v"}}});
  // A memory stream updates its pointer and size only on a flush or close, so both are stale until
  // this call. The buffer belongs to the test, which frees it after closing the stream.
  std::fflush(reports);
  std::string report(reportText, reportSize);
  std::fclose(reports);
  std::free(reportText);
  const std::string line = "[2024-03-09][07:05:01][webview][WARN] disk check";
  EXPECT_EQ(*firstLines, std::vector{line});
  EXPECT_EQ(*lastLines, std::vector{line});
  // The report repeats the whole record, including the file, line and key values that the
  // formatted line leaves out.
  EXPECT_EQ(report,
            "Error performing logging.\n\tattempted to log: disk check\n\trecord: LogRecord { "
            "level: WARN, target: \"webview\", message: \"disk check\", file: \"app.js\", line: "
            "12, keyValues: {\"k\": \"v\"} }\n\tlogging error: No space left on device");
}

TEST(LogRouter, AClosedStreamIsAWriteFailure) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // nobody reads: writing fails with EPIPE
  std::FILE* stream = fdopen(fds[1], "w");
  // The default action of SIGPIPE would end the test process before write could return an error,
  // so it is ignored before the first write.
  signal(SIGPIPE, SIG_IGN);
  StreamOutput output(stream);
  // A stream on a pipe is fully buffered, so the failure can show up here only because write also
  // flushes.
  auto written = output.write({}, "lost");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Broken pipe");
  std::fclose(stream);
}

TEST(LogRouter, PageOutputHandsOnTheLineAndLevelNumberAtOnce) {
  std::vector<std::string> delivered;
  // The ordered JSON type keeps insertion order, which lets the payload be compared as text.
  // Nothing is waited for, so the callback has to run before write returns.
  PageOutput page([&](nlohmann::ordered_json payload) { delivered.push_back(payload.dump()); });
  ASSERT_TRUE(page.write({Level::Warn, "t", "m"}, "[line]"));
  EXPECT_EQ(delivered, std::vector<std::string>{R"({"message":"[line]","level":4})"});
}

TEST(LogRouter, ManyThreadsWriteWholeLinesEachExactlyOnce) {
  TempFolder folder;
  auto file = openLogFile({.folder = folder.path(), .name = "load"});
  ASSERT_TRUE(file);
  std::vector<std::unique_ptr<LogOutput>> outputs;
  outputs.push_back(std::move(*file));
  LogRouter router(std::move(outputs));
  constexpr int kThreads = 8, kRecords = 10000;
  {
    // The threads join when this block ends, so all the records have been routed before the file
    // is read.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&router, t] {
        for (int i = 0; i < kRecords; ++i) {
          router.write(Level::Info, "load",
                       "writer " + std::to_string(t) + " record " + std::to_string(i));
        }
      });
    }
  }
  std::ifstream in(folder.path() / "load.log");
  std::set<std::string> seen;
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    // The text is cut from here on, which leaves the timestamp out of the key: a record written
    // twice in different seconds still counts as a duplicate. Lines torn or mixed by concurrent
    // writers would miss this marker or upset the count of 8 * 10000 = 80000.
    auto at = line.find("][load][INFO] writer ");
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_TRUE(seen.insert(line.substr(at)).second) << "twice: " << line;
  }
  EXPECT_EQ(lines, kThreads * kRecords);
}

}  // namespace
}  // namespace zora::services::log
