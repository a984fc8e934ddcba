// Running programs for the page. Counters (medians of the rounds):
//
// Streaming a program's output through the spawn path (reader threads, the one-event queue, the
// page form of each event, the page channel with a page that fetches every message at once)
// against a bare loop of 8192-byte reads on a pipe from the same program, in the same round:
//   lines/* : 32-byte lines (text mode, one event a line)
//   chunks/*: raw mode, chunks of at most 8 KiB
//   spawn_events_per_s, spawn_MBps, bare_MBps, spawn_over_bare
//
// Execute's round trip for `true` (matching, start with pipes, both outputs read, wait, the
// RunResult's text) against a bare fork, exec and wait of the same program:
//   execute_us, bare_us, execute_over_bare
//
// load1_before, load1_after: the machine's 1-minute load average.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include "bridge/page_channel.h"
#include "services/shell/child_forwarding.h"
#include "services/shell/child_stream.h"
#include "services/shell/program_preparation.h"
#include "services/shell/run_result.h"

namespace {

using namespace zora;
using namespace zora::services::shell;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr double kMB = 1e6;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// The page: fetches every message as soon as it is announced, and counts them.
class FetchingPage final : public ScriptRunner {
 public:
  explicit FetchingPage(ChannelDataQueue& queue) : queue_(queue) {}
  void evaluate(const std::string&, std::string script) override {
    constexpr std::string_view kMarker = "\"Native-Channel-Id\": \"";
    const auto at = script.find(kMarker);
    queue_.take(static_cast<std::uint32_t>(std::stoul(script.substr(at + kMarker.size()))));
    ++messages;
  }
  std::size_t messages = 0;

 private:
  ChannelDataQueue& queue_;
};

ProgramCommand shellCommand(const std::string& script) {
  return ProgramCommand{
      .program = "/bin/sh", .arguments = {"-c", script}, .folder = {}, .environment = {}};
}

// Events delivered and seconds taken for the whole output of `script` through the spawn path.
std::pair<std::size_t, double> throughSpawn(const std::string& script, bool raw) {
  ChannelDataQueue queue;
  FetchingPage page(queue);
  const PageChannel channel(1, "main", page, queue);
  const auto output =
      OutputMode::fromOption(raw ? std::optional<std::string>("raw") : std::nullopt);
  ChildRegistry children;
  const auto start = Clock::now();
  auto program = startPiped(shellCommand(script));
  auto stream = ChildStream::start(program->process, std::move(program->output),
                                   std::move(program->error), raw);
  forwardChildEvents(**stream, children, static_cast<std::uint32_t>(program->process->pid()),
                     *output, channel, [] { return true; }, {});
  return {page.messages, secondsSince(start)};
}

// Bytes and seconds for the same output read bare.
std::pair<std::size_t, double> bareRead(const std::string& script) {
  const auto start = Clock::now();
  auto program = startPiped(shellCommand(script));
  program->input.reset();
  program->error.reset();
  std::vector<char> buffer(8192);
  std::size_t total = 0;
  for (ssize_t got; (got = ::read(program->output.get(), buffer.data(), buffer.size())) > 0;) {
    total += static_cast<std::size_t>(got);
  }
  (void)program->process->waitForExit();
  return {total, secondsSince(start)};
}

void streaming(benchmark::State& state, const std::string& script, std::size_t bytes, bool raw) {
  const double loadBefore = loadAverage();
  std::vector<double> eventsPerSecond, spawnRate, bareRate;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const auto [events, spawnSeconds] = throughSpawn(script, raw);
      const auto [readBytes, bareSeconds] = bareRead(script);
      if (readBytes != bytes) state.SkipWithError("the program wrote another amount");
      eventsPerSecond.push_back(static_cast<double>(events) / spawnSeconds);
      spawnRate.push_back(static_cast<double>(bytes) / kMB / spawnSeconds);
      bareRate.push_back(static_cast<double>(bytes) / kMB / bareSeconds);
    }
  }
  state.counters["spawn_events_per_s"] = median(eventsPerSecond);
  state.counters["spawn_MBps"] = median(spawnRate);
  state.counters["bare_MBps"] = median(bareRate);
  state.counters["spawn_over_bare"] = median(spawnRate) / median(bareRate);
  state.counters["load1_before"] = loadBefore;
  state.counters["load1_after"] = loadAverage();
}

constexpr std::size_t kLineBytes = 32 * 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024 * 1024;

void BM_StreamLines(benchmark::State& state) {
  // `yes` with a 31-character text writes 32-byte lines.
  streaming(state, "yes 0123456789abcdefghijklmnopqrstu | head -c " + std::to_string(kLineBytes),
            kLineBytes, false);
}
BENCHMARK(BM_StreamLines)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StreamChunks(benchmark::State& state) {
  streaming(state, "head -c " + std::to_string(kChunkBytes) + " /dev/zero", kChunkBytes, true);
}
BENCHMARK(BM_StreamChunks)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ExecuteTrue(benchmark::State& state) {
  constexpr int kRuns = 300;
  const double loadBefore = loadAverage();
  const std::vector<AllowedProgram> allowed{{.name = "true", .command = "/bin/true"}};
  const std::vector<std::string> noSidecars;
  std::vector<double> executeUs, bareUs;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      for (int run = 0; run < kRuns; ++run) {
        auto prepared = prepareProgram(allowed, "true", {}, {}, SidecarSource{noSidecars, {}});
        benchmark::DoNotOptimize(runToResult(*prepared, {}));
      }
      executeUs.push_back(secondsSince(start) * 1e6 / kRuns);
      start = Clock::now();
      for (int run = 0; run < kRuns; ++run) {
        const pid_t child = ::fork();
        if (child == 0) {
          ::execl("/bin/true", "true", nullptr);
          ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
      }
      bareUs.push_back(secondsSince(start) * 1e6 / kRuns);
    }
  }
  state.counters["execute_us"] = median(executeUs);
  state.counters["bare_us"] = median(bareUs);
  state.counters["execute_over_bare"] = median(executeUs) / median(bareUs);
  state.counters["load1_before"] = loadBefore;
  state.counters["load1_after"] = loadAverage();
}
BENCHMARK(BM_ExecuteTrue)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
