// The bridge benchmark in the real web view. Without arguments it drives the whole benchmark and
// prints its tables; "--app URL" is one run of the application it measures and "--bare URL" one
// run of the bare WebKitGTK program beside it, both started by the driver. Options: --starts N,
// --runs N, --calls N, --raw-calls N, --long-calls N, --timeout SECONDS.

#include <fmt/format.h>

#include <charconv>
#include <string_view>

#include "bench/webview/bare_app.h"
#include "bench/webview/bench_app.h"
#include "bench/webview/driver.h"
#include "services/process/start_record.h"

namespace {

bool parseOptions(int argc, char** argv, zora::bench::DriverOptions& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view name = argv[i], text = argv[i + 1];
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return false;
    if (name == "--starts")
      options.startRuns = value;
    else if (name == "--runs")
      options.bridgeRuns = value;
    else if (name == "--calls")
      options.calls = value;
    else if (name == "--raw-calls")
      options.rawCalls = value;
    else if (name == "--long-calls")
      options.longCalls = value;
    else if (name == "--timeout")
      options.runTimeoutSeconds = value;
    else
      return false;
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--app") {
    zora::services::process::recordStart(argc, argv);
    return zora::bench::runBenchApp(argv[2]);
  }
  if (argc == 3 && std::string_view(argv[1]) == "--bare") return zora::bench::runBareApp(argv[2]);
  zora::bench::DriverOptions options;
  if (!parseOptions(argc, argv, options)) {
    fmt::print(stderr,
               "usage: {} [--starts N] [--runs N] [--calls N] [--raw-calls N] [--long-calls N] "
               "[--timeout S]\n",
               argv[0]);
    return 2;
  }
  return zora::bench::runDriver(options);
}
