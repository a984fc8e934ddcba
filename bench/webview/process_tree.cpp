/*
 * Lists a process tree by taking the parent of each process from /proc once and then searching
 * that table in memory. The resulting list of ids and names is what the CPU reader takes, which
 * asks for each process's clock and adds up by name. Processes may come and go during the scan, so
 * unreadable entries are skipped rather than treated as failures.
 */
#include "bench/webview/process_tree.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace zora::bench {
namespace {

// Every process's parent.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> table;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The number must fill the whole name, which leaves out entries such as "self" or "meminfo".
    if (ec != std::errc() || end != name.data() + name.size()) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
    auto close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) continue;
    // In "42 (a b) S 7 ..." the offset of 4 steps over ") S " and lands on the 7, the parent's id.
    std::string_view rest = std::string_view(text).substr(close + 4);
    pid_t parent = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), parent);
    table.emplace(pid, parent);
  }
  return table;
}

// The program's file name; the status line's name is cut at 15 characters.
std::string programName(pid_t pid) {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return error ? "pid " + std::to_string(pid) : exe.filename().string();
}

}  // namespace

std::vector<TreeProcess> processTree(pid_t root) {
  const auto table = parents();
  std::vector<pid_t> pids{root};
  // The vector grows while it is walked, so children of children are found too. An index is needed
  // because push_back may invalidate iterators.
  for (std::size_t i = 0; i < pids.size(); ++i) {
    for (const auto& [pid, parent] : table) {
      if (parent == pids[i]) pids.push_back(pid);
    }
  }
  std::sort(pids.begin() + 1, pids.end());
  std::vector<TreeProcess> tree{{root, kUiProcess}};
  for (auto pid = pids.begin() + 1; pid != pids.end(); ++pid) {
    tree.push_back({*pid, programName(*pid)});
  }
  return tree;
}

CpuTimes cpuTimes(const std::vector<TreeProcess>& processes) {
  CpuTimes times;
  for (const TreeProcess& process : processes) {
    clockid_t clock{};
    timespec used{};
    // A process that has ended fails one of these two calls. Otherwise 1 s and 500,000,000 ns add
    // 1,500 ms to its name.
    if (clock_getcpuclockid(process.pid, &clock) != 0 || clock_gettime(clock, &used) != 0) continue;
    times[process.name] +=
        static_cast<double>(used.tv_sec) * 1e3 + static_cast<double>(used.tv_nsec) / 1e6;
  }
  return times;
}

}  // namespace zora::bench
