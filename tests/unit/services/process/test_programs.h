#pragma once
// Small programs for the process tests: a temporary folder, shell scripts that record how they
// were started, and bounded waits for the processes they become.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/unit/support/scoped_variable.h"

namespace zora::services::process::testing {

namespace fs = std::filesystem;
using zora::testing::ScopedVariable;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "zora-process-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void writeFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A script that writes its name, its arguments (one per line), its current folder and the
// variable ZORA_PROBE to `report`, all at once when it is done.
inline void writeRecordingProgram(const fs::path& path, const fs::path& report) {
  writeFile(path,
            "#!/bin/sh\n{\n  echo \"name ${0##*/}\"\n  for arg in \"$@\"; do echo \"arg $arg\"; "
            "done\n  echo \"pwd $(pwd)\"\n  echo \"probe $ZORA_PROBE\"\n} > \"" +
                report.string() + ".tmp\"\nmv \"" + report.string() + ".tmp\" \"" +
                report.string() + "\"\n");
  fs::permissions(path, fs::perms::owner_all);
}

// The lines of `path` once it exists, waiting at most ten seconds; empty when it never appears.
inline std::vector<std::string> linesOnceWritten(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::vector<std::string> lines;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Reaps a child, killing it when it has not ended within ten seconds; its exit status or -1.
inline int reap(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zora::services::process::testing
