#pragma once
// The benchmark's tables: the bridge against the bare handlers, start-up time and memory, each
// beside the bare-WebKitGTK figures measured on this machine (notes/webkitgtk-probe.md).

#include <vector>

#include "bench/webview/run_report.h"

namespace zora::bench {

struct StartRun {
  double startMs = 0;  // process start to the first main-frame load finished
  std::vector<ProcessMemory> memory;
};

// `runs[0]` is the warm-up, shown but not counted.
void printStartup(const std::vector<StartRun>& runs);

// Bridge and bare side by side per workload; the ratio's goal is at most kGoalRatio.
inline constexpr double kGoalRatio = 1.10;
void printBridge(const std::vector<RunReport>& runs);

}  // namespace zora::bench
