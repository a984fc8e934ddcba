#include "services/shell/detached_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "services/shell/inherited_descriptors.h"

extern char** environ;

namespace zora::services::shell {
namespace {

// Used when the environment has no PATH, as the C library's own search does.
constexpr std::string_view kDefaultSearchPath = "/bin:/usr/bin";

std::string osError(int code) {
  return std::system_category().message(code);
}

bool isExecutableFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// The program's path, resolved here because the child may only make async-signal-safe calls.
std::expected<std::string, std::string> findProgram(const std::string& program) {
  if (program.empty()) return std::unexpected(osError(ENOENT));
  if (program.find('/') != std::string::npos) return program;
  const char* variable = std::getenv("PATH");
  std::string_view search = variable ? variable : kDefaultSearchPath;
  while (true) {
    const std::size_t end = search.find(':');
    std::string_view folder = search.substr(0, end);
    // An empty entry is the current folder.
    std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : folder) / program;
    if (isExecutableFile(candidate)) return candidate.string();
    if (end == std::string_view::npos) break;
    search.remove_prefix(end + 1);
  }
  return std::unexpected(osError(ENOENT));
}

// Tells the waiting parent why the program could not be started, then ends the child.
[[noreturn]] void failInChild(int report) {
  const int code = errno;
  [[maybe_unused]] auto written = ::write(report, &code, sizeof code);
  ::_exit(127);
}

// The grandchild: a session of its own, /dev/null for its streams, default signal state, and
// every other file marked to close when the program loads (the report pipe among them).
[[noreturn]] void execOpener(const char* program, char* const* argv, int report,
                             int descriptorLimit) {
  if (::setsid() < 0) failInChild(report);
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) failInChild(report);
  for (int stream = 0; stream <= 2; ++stream) {
    if (::dup2(null, stream) < 0) failInChild(report);
  }
  if (null > 2) ::close(null);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction defaultAction = {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &defaultAction, nullptr);
  closeOnExecFrom(3, descriptorLimit);
  ::execve(program, argv, environ);
  failInChild(report);
}

}  // namespace

std::expected<void, std::string> startDetached(std::span<const std::string> command) {
  if (command.empty()) return std::unexpected(osError(ENOENT));
  auto program = findProgram(command.front());
  if (!program) return std::unexpected(program.error());
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  const int limit = descriptorLimit();
  // The grandchild writes errno here when it fails; the pipe closes unread when it loads.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return std::unexpected(osError(errno));
  const pid_t intermediate = ::fork();
  if (intermediate < 0) {
    const int code = errno;
    ::close(report[0]);
    ::close(report[1]);
    return std::unexpected(osError(code));
  }
  if (intermediate == 0) {
    ::close(report[0]);
    const pid_t opener = ::fork();
    if (opener < 0) failInChild(report[1]);
    if (opener == 0) execOpener(program->c_str(), argv.data(), report[1], limit);
    ::_exit(0);
  }

  ::close(report[1]);
  int childError = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  while (::waitpid(intermediate, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof childError)) return std::unexpected(osError(childError));
  return {};
}

}  // namespace zora::services::shell
