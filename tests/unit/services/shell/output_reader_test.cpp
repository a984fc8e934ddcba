// Reading a program's output pipe: the line rule, raw chunks, and reading that is cancelled.

#include "services/shell/output_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "support/unique_fd.h"

namespace zora::services::shell {
namespace {

// Feeds OutputReader through real pipes and checks what nextLine and nextChunk hand back. Their
// result has two layers: an empty optional means that reading is over, by end of file or by
// cancelling, and a filled one holds either bytes or an error text. Closing the write end is what
// lets a reader see the end. Tests that do not cancel pass -1 as the second descriptor.
struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe makePipe() {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

void writeText(int fd, std::string_view text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Each write is read whole when it arrives before the read (small writes to an empty pipe).
std::vector<std::string> linesOf(std::vector<std::string_view> writes) {
  Pipe pipe = makePipe();
  OutputReader reader(pipe.read.get(), -1);
  std::vector<std::string> lines;
  // Nothing reads until all the texts are written, so together they must fit in the pipe or this
  // loop would block.
  for (std::string_view text : writes) writeText(pipe.write.get(), text);
  pipe.write.reset();
  while (auto line = reader.nextLine()) {
    EXPECT_TRUE(*line) << line->error();
    if (*line) lines.push_back(**line);
  }
  return lines;
}

TEST(OutputReader, LineRule) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(linesOf({"a\r\nb\n"}), (Lines{"a\r\n", "b\n"}));
  // Without a line feed the carriage return ends the line, and "b" comes out unfinished once the
  // pipe has ended.
  EXPECT_EQ(linesOf({"a\rb"}), (Lines{"a\r", "b"}));
  // A line feed anywhere in the buffer wins over an earlier carriage return.
  EXPECT_EQ(linesOf({"a\rb\nc"}), (Lines{"a\rb\n", "c"}));
  EXPECT_EQ(linesOf({"\n\n"}), (Lines{"\n", "\n"}));
  // An empty write puts nothing in the pipe, so there is no line at all, not an empty one.
  EXPECT_EQ(linesOf({""}), Lines{});
}

TEST(OutputReader, LineLongerThanTheBufferStaysWhole) {
  const std::string longLine(3 * OutputReader::kBufferSize + 5, 'x');
  Pipe pipe = makePipe();
  // Writing needs its own thread because a text larger than the pipe blocks until someone reads.
  // The thread is declared after the pipe, so it is joined before the pipe is destroyed.
  std::jthread writer([&] {
    writeText(pipe.write.get(), longLine + "\nend");
    pipe.write.reset();
  });
  OutputReader reader(pipe.read.get(), -1);
  EXPECT_EQ(reader.nextLine()->value(), longLine + "\n");
  EXPECT_EQ(reader.nextLine()->value(), "end");
  EXPECT_FALSE(reader.nextLine());
}

TEST(OutputReader, RawChunksHoldAtMostTheBuffer) {
  // Only line feeds, so a reader that still split at line ends would give far smaller chunks.
  const std::string bytes(2 * OutputReader::kBufferSize + 100, '\n');
  Pipe pipe = makePipe();
  std::jthread writer([&] {
    writeText(pipe.write.get(), bytes);
    pipe.write.reset();
  });
  OutputReader reader(pipe.read.get(), -1);
  std::string joined;
  while (auto chunk = reader.nextChunk()) {
    ASSERT_TRUE(*chunk);
    EXPECT_LE((*chunk)->size(), OutputReader::kBufferSize);
    joined += **chunk;
  }
  EXPECT_EQ(joined, bytes);
}

TEST(OutputReader, CancelEndsAWaitingRead) {
  Pipe pipe = makePipe();  // the write end stays open: the read would wait for ever
  UniqueFd cancel(::eventfd(0, EFD_CLOEXEC));
  OutputReader reader(pipe.read.get(), cancel.get());
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An eventfd takes an eight-byte number; adding 1 makes it readable, which wakes the waiting
    // reader.
    const std::uint64_t one = 1;
    ASSERT_EQ(::write(cancel.get(), &one, sizeof one), static_cast<ssize_t>(sizeof one));
  });
  EXPECT_FALSE(reader.nextLine());
}

TEST(OutputReader, ReadFailureGivesItsText) {
  UniqueFd notReadable(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  OutputReader reader(notReadable.get(), -1);
  auto line = reader.nextLine();
  // The failure arrives as an item of its own, so it cannot be mistaken for the end of the output.
  ASSERT_TRUE(line);
  ASSERT_FALSE(*line);
  EXPECT_EQ(line->error(), "Bad file descriptor");
}

}  // namespace
}  // namespace zora::services::shell
