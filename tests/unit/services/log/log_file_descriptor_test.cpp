// The log file is opened close-on-exec, so the programs the application starts never inherit it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "services/log/log_file.h"

namespace zora::services::log {
namespace {

namespace fs = std::filesystem;

// The descriptor this process has open on `file`, found through /proc.
std::optional<int> descriptorOf(const fs::path& file) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(entry.path(), error) == file) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return std::nullopt;
}

TEST(LogFile, IsClosedOnExec) {
  std::string pattern = (fs::temp_directory_path() / "zora-logfd-XXXXXX").string();
  const fs::path folder = fs::canonical(::mkdtemp(pattern.data()));
  {
    auto output = openLogFile({.folder = folder, .name = "Zoraradod"});
    ASSERT_TRUE(output) << output.error();
    const auto fd = descriptorOf(folder / "Zoraradod.log");
    ASSERT_TRUE(fd) << "the log file is not open";
    EXPECT_TRUE(::fcntl(*fd, F_GETFD) & FD_CLOEXEC);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zora::services::log
