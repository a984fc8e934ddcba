// Records per second through the product's three log destinations (a standard stream, the log
// file, the page), next to the floor: a bare write and flush per line on the same file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "services/log/log_file.h"
#include "services/log/log_router.h"

namespace {

namespace fs = std::filesystem;
using namespace zora::services::log;

fs::path benchFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "zora-log-bench-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return folder;
}

void RouterThroughThreeDestinations(benchmark::State& state) {
  std::vector<std::unique_ptr<LogOutput>> outputs;
  // Standard output stands in as /dev/null so the terminal does not set the pace.
  outputs.push_back(std::make_unique<StreamOutput>(std::fopen("/dev/null", "w")));
  outputs.push_back(std::move(*openLogFile({.folder = benchFolder(), .name = "router"})));
  outputs.push_back(std::make_unique<PageOutput>([](const nlohmann::ordered_json&) {}));
  LogRouter router(std::move(outputs));
  for (auto _ : state)
    router.write(zora::log::Level::Info, "app::core", "a typical record of a run");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RouterThroughThreeDestinations)->UseRealTime();

void BareWriteAndFlush(benchmark::State& state) {
  std::FILE* file = std::fopen((benchFolder() / "bare.log").c_str(), "a");
  const std::string line = "[2026-12-15][03:00:00][app::core][INFO] a typical record of a run\n";
  for (auto _ : state) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fflush(file);
  }
  std::fclose(file);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BareWriteAndFlush)->UseRealTime();

}  // namespace
