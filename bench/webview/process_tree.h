#pragma once
// A process and every process below it, as /proc tells it: the application's UI process and the
// web engine's helpers it starts (WebKitWebProcess, WebKitNetworkProcess).

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace zora::bench {

inline constexpr const char* kUiProcess = "UI process";

struct TreeProcess {
  pid_t pid = 0;
  std::string name;  // kUiProcess for the root, else the program's file name
};

// The root first, then its descendants in process-id order.
std::vector<TreeProcess> processTree(pid_t root);

// CPU time used so far by each of the processes, in milliseconds, by name (processes of the same
// name added up); a process that has ended is left out.
using CpuTimes = std::map<std::string, double>;
CpuTimes cpuTimes(const std::vector<TreeProcess>& processes);

}  // namespace zora::bench
