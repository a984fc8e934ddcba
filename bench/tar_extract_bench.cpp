// Unpacking an update-sized package (~100 MiB: many small files and a few large ones) from
// memory with our extractor, beside GNU `tar xzf` of the same package from a file into the same
// file system. Each round runs both, in alternating order, so that other load on the machine
// falls on both; the load average is reported before and after. Goal: ours at most 1.0 x tar.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <fstream>
#include <random>

#include "support/directory_writer.h"
#include "support/program_run.h"
#include "support/tar_extract.h"
#include "tests/unit/support/tar_gz_builder.h"
#include "tests/unit/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using zora::testing::TarEntry;

// Unpacked, this is about 53 MiB of small files and 40 MiB of large ones; package_MiB reports the
// compressed size, which is smaller.
constexpr int kSmallFiles = 6000;
constexpr std::size_t kLargeFileSize = 10 * 1024 * 1024;
constexpr int kLargeFiles = 4;

// Text-like small files (they compress, as code and resources do) and random large ones.
std::vector<TarEntry> bundleEntries() {
  // The fixed seed gives the same files on every run, so results can be compared. Adding or
  // reordering draws changes all the contents that follow.
  std::mt19937 generator(1);
  const std::array<std::string, 8> words{"bundle ", "window ", "\"key\": ", "function ",
                                         "return ", "0x1f8b ", "\n",        "value; "};
  std::vector<TarEntry> entries{zora::testing::dirEntry("Zoraradod.app/")};
  for (int i = 0; i < kSmallFiles; ++i) {
    std::string contents;
    // Sizes run from 1024 to 17407 bytes. The loop below appends whole words, so a file may end up
    // to 8 bytes longer.
    const std::size_t size = 1024 + generator() % (16 * 1024);
    while (contents.size() < size) contents += words[generator() % words.size()];
    // 6000 files over 60 folders make 100 in each, and the running number keeps names unique. The
    // list has no entries for these folders, only for the top one.
    entries.push_back(zora::testing::fileEntry("Zoraradod.app/Contents/Resources/" +
                                                   std::to_string(i % 60) + "/f" +
                                                   std::to_string(i) + ".js",
                                               std::move(contents)));
  }
  for (int i = 0; i < kLargeFiles; ++i) {
    std::string contents(kLargeFileSize, '\0');
    // Random bytes hardly compress, so these files weigh almost their full size in the package
    // too.
    for (char& c : contents) c = static_cast<char>(generator());
    entries.push_back(zora::testing::fileEntry(
        "Zoraradod.app/Contents/Frameworks/lib" + std::to_string(i) + ".so", contents, 0755));
  }
  return entries;
}

double seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double loadAverage() {
  double load = 0;
  return ::getloadavg(&load, 1) == 1 ? load : -1;
}

void OursBesideGnuTar(benchmark::State& state) {
  zora::testing::TemporaryDirectory root;
  const std::vector<std::uint8_t> package = zora::testing::tarGz(bundleEntries());
  const fs::path packageFile = root.path() / "package.tar.gz";
  // The temporary stream closes at the end of this statement, so the file is flushed before tar
  // first opens it.
  std::ofstream(packageFile, std::ios::binary)
      .write(reinterpret_cast<const char*>(package.data()),
             static_cast<std::streamsize>(package.size()));

  const auto ours = [&](const fs::path& destination) {
    fs::create_directory(destination);
    auto writer = zora::DirectoryWriter::open(destination);
    if (!writer || !zora::tar::extractTarGz(package, **writer, 1)) {
      state.SkipWithError("our extraction failed");
    }
  };
  const auto tar = [&](const fs::path& destination) {
    fs::create_directory(destination);
    // Stripping one component drops the top folder, so its Contents folder lands directly under
    // the destination. The -C folder must exist before tar starts.
    const std::array<std::string, 7> command{
        "tar", "xzf", packageFile.string(), "-C", destination.string(), "--strip-components", "1"};
    // Starting the tar process and waiting for it count in tar's time.
    auto status = zora::runProgram(command);
    if (!status || *status != 0) state.SkipWithError("tar failed");
  };

  const double loadBefore = loadAverage();
  // Separate totals are needed because the benchmark's own time covers both extractors together.
  Clock::duration oursTotal{}, tarTotal{};
  int round = 0;
  for (auto _ : state) {
    const fs::path destination = root.path() / ("round" + std::to_string(round));
    fs::create_directory(destination);
    const auto timed = [&](auto extract, const std::string& name, Clock::duration& total) {
      const auto start = Clock::now();
      extract(destination / name);
      total += Clock::now() - start;
    };
    // With 8 iterations each extractor goes first 4 times, so neither always finds the caches as
    // the other left them.
    if (round % 2 == 0) {
      timed(ours, "ours", oursTotal);
      timed(tar, "tar", tarTotal);
    } else {
      timed(tar, "tar", tarTotal);
      timed(ours, "ours", oursTotal);
    }
    // Deleting both trees stays outside the measured time and keeps disk use to one round.
    state.PauseTiming();
    fs::remove_all(destination);
    state.ResumeTiming();
    ++round;
  }
  state.counters["package_MiB"] = static_cast<double>(package.size()) / (1024 * 1024);
  state.counters["ours_s"] = seconds(oursTotal) / round;
  state.counters["tar_s"] = seconds(tarTotal) / round;
  // Below 1 means ours is faster: totals of 4 s and 5 s give 0.8.
  state.counters["ours/tar"] = seconds(oursTotal) / seconds(tarTotal);
  state.counters["load_before"] = loadBefore;
  state.counters["load_after"] = loadAverage();
}
// Real time is needed because tar works in a child process, whose CPU time this process's clock
// would miss.
BENCHMARK(OursBesideGnuTar)->Iterations(8)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
