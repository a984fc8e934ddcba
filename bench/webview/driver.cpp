#include "bench/webview/driver.h"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>

#include "bench/webview/child_process.h"
#include "bench/webview/summary.h"

extern char** environ;

namespace zora::bench {
namespace {

namespace fs = std::filesystem;
using Clock = ChildProcess::Clock;

constexpr auto kServerStartLimit = std::chrono::seconds(10);
constexpr std::string_view kListening = "listening on ";

// A progress or failure line on standard error, after the tables printed so far: when both
// streams go to one file, the line must not land inside a table still in stdout's buffer.
template <typename... Args>
void progress(fmt::format_string<Args...> format, Args&&... args) {
  std::fflush(stdout);
  fmt::print(stderr, "webview bench: {}\n", fmt::format(format, std::forward<Args>(args)...));
}

// The driver's environment with a home of its own, so the application's log file and the web
// engine's caches stay out of the real one.
std::vector<std::string> childEnvironment(const fs::path& home) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view variable = *entry;
    bool homeLike = variable.starts_with("HOME=") ||
                    (variable.starts_with("XDG_") && variable.find("_HOME=") != std::string::npos);
    if (!homeLike) out.emplace_back(variable);
  }
  out.push_back("HOME=" + home.string());
  return out;
}

// The page server's base URL, once it listens.
std::expected<std::string, std::string> awaitServer(ChildProcess& server) {
  auto line = server.readLine(Clock::now() + kServerStartLimit);
  if (!line || !line->starts_with(kListening)) {
    return std::unexpected("the page server did not start: " + line.value_or("(no output)"));
  }
  return line->substr(kListening.size());
}

// The one-minute load average: other work on the machine shows in the spread of the figures.
std::string loadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string first;
  file >> first;
  return first.empty() ? "?" : first;
}

struct AppRun {
  RunReport report;
  double startMs = 0;
};

// One run of this program in `mode`: "--app" for the application, "--bare" for the bare
// WebKitGTK program.
std::expected<AppRun, std::string> runApp(std::string_view mode, const std::string& url,
                                          const std::vector<std::string>& environment,
                                          std::chrono::seconds limit) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const auto started = Clock::now();
  auto child = ChildProcess::start({self, std::string(mode), url}, environment);
  if (!child) return std::unexpected(child.error());
  const auto deadline = started + limit;
  AppRun run;
  while (auto line = child->readLine(deadline)) readLine(run.report, *line);
  const int status = child->wait(deadline);
  if (!run.report.errors.empty()) return std::unexpected(run.report.errors.front());
  if (status == -1) return std::unexpected(fmt::format("ended after {} s", limit.count()));
  if (status != 0) return std::unexpected(fmt::format("exited with status {}", status));
  if (!run.report.loaded) return std::unexpected("no page load was reported");
  run.startMs = std::chrono::duration<double, std::milli>(*run.report.loaded - started).count();
  return run;
}

}  // namespace

int runDriver(const DriverOptions& options) {
  const fs::path work = fs::temp_directory_path() / fmt::format("zora-wvbench-{}", ::getpid());
  fs::create_directories(work / "home");
  const auto environment = childEnvironment(work / "home");
  const std::chrono::seconds limit(options.runTimeoutSeconds);
  // The long run may take 5 ms a call on a loaded machine beyond the usual limit.
  const std::chrono::seconds longLimit = limit + std::chrono::seconds(options.longCalls / 200);
  // The server stops by itself after every run could have used its whole time limit.
  const int serverLimit =
      (2 * (options.startRuns + 1) + options.bridgeRuns + 1) * options.runTimeoutSeconds +
      static_cast<int>(longLimit.count());
  auto server = ChildProcess::start({ZORA_PAGE_SERVER, "--root", ZORA_BENCH_PAGES, "--port", "0",
                                     "--stop-after", std::to_string(serverLimit)},
                                    environment);
  int status = 0;
  auto fail = [&](const std::string& what) {
    progress("{}", what);
    status = 1;
  };
  auto base = server ? awaitServer(*server) : std::unexpected(server.error());
  if (!base) {
    fail(base.error());
  } else {
    StartRuns starts;
    // One warm-up pair first, when there are any; the bare program and the application take
    // turns, so that a change in the machine's load reaches both.
    for (int i = 0; options.startRuns > 0 && i <= options.startRuns && status == 0; ++i) {
      for (auto [mode, runs] : {std::pair{"--bare", &starts.bare}, {"--app", &starts.app}}) {
        auto run = runApp(mode, *base + "start/", environment, limit);
        if (!run) {
          fail(fmt::format("start-up run {} ({}): {}", i, mode, run.error()));
          break;
        }
        runs->push_back({run->startMs, run->report.memory});
      }
    }
    printStartup(starts);
    const std::string loadBefore = loadAverage();
    std::vector<RunReport> bridgeRuns;
    const std::string query = fmt::format("?calls={}&rawCalls={}", options.calls, options.rawCalls);
    for (int i = 1; i <= options.bridgeRuns && status == 0; ++i) {
      progress("bridge run {} of {}", i, options.bridgeRuns);
      auto run = runApp("--app", *base + query, environment, limit);
      if (!run)
        fail(fmt::format("bridge run {}: {}", i, run.error()));
      else
        bridgeRuns.push_back(std::move(run->report));
    }
    printBridge(bridgeRuns);
    fmt::print("\n== Machine load (1-minute average) before the bridge runs {}, after {}\n",
               loadBefore, loadAverage());
    if (options.longCalls > 0 && status == 0) {
      const std::string loadBeforeLong = loadAverage();
      progress("long run of {} calls", options.longCalls);
      auto run = runApp("--app", fmt::format("{}long.html?longCalls={}", *base, options.longCalls),
                        environment, longLimit);
      if (!run)
        fail("long run: " + run.error());
      else
        printLongRun(run->report, options.longCalls);
      fmt::print("  machine load before the long run {}, after {}\n", loadBeforeLong,
                 loadAverage());
    }
  }
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return status;
}

}  // namespace zora::bench
