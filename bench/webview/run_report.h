#pragma once
// What one run of the benchmark's application tells the driver: one JSON object a line on
// standard output, each line starting with "bench ", so that other output stays apart.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/webview/process_memory.h"
#include "bench/webview/timeline.h"

namespace zora::bench {

std::string loadedLine(Clock::time_point finished);
std::string phaseLine(const PhaseStats& phase);
std::string memoryLine(const ProcessMemory& process);
std::string errorLine(std::string_view text);

struct RunReport {
  std::optional<Clock::time_point> loaded;  // the first main-frame load finished
  std::vector<PhaseStats> phases;
  std::vector<ProcessMemory> memory;
  std::vector<std::string> errors;
};

// Takes in one line of the run's output; lines that are not the run's own are ignored.
void readLine(RunReport& report, std::string_view line);

}  // namespace zora::bench
