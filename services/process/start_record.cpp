/*
 * Keeps one process-wide record, filled by recordStart and read through startRecord. recordStart
 * stores the arguments, asks the kernel for the running file and lets startingExecutable compare
 * it with the path used to invoke it. Only when both are the same file does the symbolic link
 * check decide whether there is an executable to relaunch.
 */
#include "services/process/start_record.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace zora::services::process {
namespace {

namespace fs = std::filesystem;

StartRecord& storedRecord() {
  // Starts out as an error, so reading the record before recordStart gives a reason instead of an
  // empty path.
  static StartRecord record{std::unexpected("the start of the process was not recorded"), {}};
  return record;
}

// The file the invoked path names, as the shell that started us found it.
std::optional<fs::path> invokedFile(std::string_view invoked) {
  std::error_code error;
  if (invoked.empty()) return std::nullopt;
  if (invoked.find('/') != std::string_view::npos) {
    fs::path path = fs::absolute(fs::path(invoked), error);
    return error ? std::nullopt : std::optional(path);
  }
  const char* search = std::getenv("PATH");
  if (!search) return std::nullopt;
  std::string_view folders = search;
  while (true) {
    const std::size_t end = folders.find(':');
    // An empty PATH entry leaves just the name, which becomes absolute against the current folder:
    // "/usr/bin::/opt" tries /usr/bin, the current folder, then /opt.
    fs::path candidate = fs::absolute(fs::path(folders.substr(0, end)) / fs::path(invoked), error);
    if (!error && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string_view::npos) return std::nullopt;
    folders.remove_prefix(end + 1);
  }
}

// Compares device and inode after following links, so two spellings of a path, or two hard links,
// count as the same file. A path that cannot be read equals nothing.
bool sameFile(const fs::path& a, const fs::path& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The first part of `path`, walked from the root as written, that is a symbolic link.
std::optional<fs::path> firstSymbolicLink(const fs::path& path) {
  fs::path walked;
  // Tests each longer prefix with lstat, which does not follow the last part. For /opt/app/tool,
  // where /opt/app is a link, the result is /opt/app.
  for (const fs::path& part : path) {
    walked /= part;
    struct stat info {};
    if (::lstat(walked.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return walked;
  }
  return std::nullopt;
}

fs::path runningExecutable(std::error_code& error) {
  return fs::read_symlink("/proc/self/exe", error);
}

}  // namespace

std::expected<fs::path, std::string> startingExecutable(std::string_view invoked,
                                                        const fs::path& running) {
  std::optional<fs::path> file = invokedFile(invoked);
  if (!file || !sameFile(*file, running)) return running;
  if (auto link = firstSymbolicLink(*file)) {
    return std::unexpected(fmt::format("the executable {} lies behind the symbolic link {}",
                                       file->string(), link->string()));
  }
  std::error_code error;
  fs::path canonical = fs::canonical(*file, error);
  if (error) return std::unexpected(fmt::format("{}: {}", file->string(), error.message()));
  return canonical;
}

void recordStart(int argc, const char* const* argv) {
  StartRecord& record = storedRecord();
  // Stored before the executable is looked up, so the arguments are kept even when that lookup
  // fails.
  record.arguments.assign(argv, argv + argc);
  std::error_code error;
  const fs::path running = runningExecutable(error);
  if (error) {
    record.executable =
        std::unexpected("cannot read the path of the running executable: " + error.message());
    return;
  }
  record.executable = startingExecutable(argc > 0 ? argv[0] : "", running);
}

const StartRecord& startRecord() {
  return storedRecord();
}

}  // namespace zora::services::process
