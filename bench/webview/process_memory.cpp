#include "bench/webview/process_memory.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>

namespace zora::bench {
namespace {

long numberAfter(std::string_view line, std::string_view key) {
  if (!line.starts_with(key)) return -1;
  line.remove_prefix(key.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  long value = 0;
  std::from_chars(line.data(), line.data() + line.size(), value);
  return value;
}

std::optional<ProcessMemory> readMemory(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  std::ifstream status(folder + "/status");
  if (!status) return std::nullopt;
  ProcessMemory memory;
  // The program's file name: the status line's name is cut at 15 characters.
  std::error_code error;
  memory.name = std::filesystem::read_symlink(folder + "/exe", error).filename().string();
  for (std::string line; std::getline(status, line);) {
    if (memory.name.empty() && line.starts_with("Name:")) {
      memory.name = line.substr(line.find_first_not_of(" \t", 5));
    } else if (long hwm = numberAfter(line, "VmHWM:"); hwm >= 0) {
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

// Every process's parent.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> table;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end != name.data() + name.size()) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
    auto close = text.rfind(')');
    if (close == std::string::npos || close + 4 > text.size()) continue;
    std::string_view rest = std::string_view(text).substr(close + 4);
    pid_t parent = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), parent);
    table.emplace(pid, parent);
  }
  return table;
}

}  // namespace

std::vector<ProcessMemory> processTreeMemory(pid_t root) {
  const auto table = parents();
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : table) {
      if (parent == tree[i]) tree.push_back(pid);
    }
  }
  std::sort(tree.begin() + 1, tree.end());
  std::vector<ProcessMemory> out;
  for (pid_t pid : tree) {
    if (auto memory = readMemory(pid)) out.push_back(std::move(*memory));
  }
  return out;
}

}  // namespace zora::bench
