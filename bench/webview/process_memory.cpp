/*
 * Reads resident, peak and proportional memory of a process and its descendants from text files
 * under /proc. processTree() supplies the list, and readMemory() turns each entry into one record
 * or, when the status file can't be opened, into nothing. A figure whose line is absent stays at
 * zero.
 */
#include "bench/webview/process_memory.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>

namespace zora::bench {
namespace {

// Gives -1 when the line has another key, which callers can tell from a real 0. from_chars stops
// at the first non-digit, so "VmRSS:   2048 kB" yields 2048 without the unit.
long numberAfter(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return -1;
  line.remove_prefix(key.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  long value = 0;
  std::from_chars(line.data(), line.data() + line.size(), value);
  return value;
}

std::optional<ProcessMemory> readMemory(const TreeProcess& process) {
  const std::string folder = "/proc/" + std::to_string(process.pid);
  std::ifstream status(folder + "/status");
  if (!status) return std::nullopt;
  ProcessMemory memory{process.name};
  for (std::string line; std::getline(status, line);) {
    if (long hwm = numberAfter(line, "VmHWM:"); hwm >= 0) {
      memory.hwmKiB = hwm;
    } else if (long rss = numberAfter(line, "VmRSS:"); rss >= 0) {
      memory.rssKiB = rss;
    }
  }
  std::ifstream rollup(folder + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    if (long pss = numberAfter(line, "Pss:"); pss >= 0) memory.pssKiB = pss;
  }
  return memory;
}

}  // namespace

std::vector<ProcessMemory> processTreeMemory(pid_t root) {
  std::vector<ProcessMemory> out;
  for (const TreeProcess& process : processTree(root)) {
    if (auto memory = readMemory(process)) out.push_back(std::move(*memory));
  }
  return out;
}

}  // namespace zora::bench
