#pragma once
// The benchmark's tables: the bridge against the bare handlers, beside the bare-WebKitGTK figures
// measured on this machine (notes/webkitgtk-probe.md); start-up time and memory against the bare
// WebKitGTK program measured in the same run.

#include <vector>

#include "bench/webview/run_report.h"

namespace zora::bench {

struct StartRun {
  double startMs = 0;  // process start to the first main-frame load finished
  std::vector<ProcessMemory> memory;
};

// The start-up runs of each program; the first of each is the warm-up, shown but not counted.
struct StartRuns {
  std::vector<StartRun> app, bare;
};

// Start-up and memory goals: the application against the bare program.
inline constexpr double kStartGoalRatio = 1.05;
inline constexpr double kMemoryGoalRatio = 1.10;
void printStartup(const StartRuns& runs);

// Bridge and bare side by side per workload; the ratio's goal is at most kGoalRatio.
inline constexpr double kGoalRatio = 1.10;
void printBridge(const std::vector<RunReport>& runs);

// The long run: the cost of a call at its end against the cost after its first thousand calls.
inline constexpr double kLongGoalRatio = 1.10;
void printLongRun(const RunReport& run, int calls);

}  // namespace zora::bench
