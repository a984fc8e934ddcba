#pragma once
// Debian's `minisign` tool as a test peer: it makes key pairs and signatures in a private
// temporary directory, and runs its own verification for comparison. Every run reads /dev/null,
// and is killed if it outlives its time limit.

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zora::testing {

inline std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readFileText(const std::filesystem::path& path) {
  const auto bytes = readFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

inline void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A directory made by mkdtemp and removed with everything in it.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zora-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs a program found on PATH with standard input from /dev/null and its output discarded;
// returns its exit status, or an error when it cannot start, dies of a signal or runs too long.
inline std::expected<int, std::string> runBounded(const std::vector<std::string>& arguments,
                                                  std::chrono::milliseconds limit) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::unexpected(fmt::format("cannot start {}", arguments[0]));

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::unexpected(fmt::format("{} ran longer than {} ms", arguments[0], limit.count()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!WIFEXITED(status)) return std::unexpected(fmt::format("{} was killed", arguments[0]));
  return WEXITSTATUS(status);
}

inline bool isOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "" : path;
  while (!rest.empty()) {
    const std::size_t end = rest.find(':');
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, end)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
  }
  return false;
}

// One minisign key pair in its own temporary directory.
class MinisignPeer {
 public:
  static constexpr std::chrono::seconds kLimit{30};

  static std::expected<void, std::string> available() {
    if (isOnPath("minisign")) return {};
    return std::unexpected("the minisign tool is not installed (the ./test script installs it)");
  }

  // Makes an unencrypted key pair.
  std::expected<void, std::string> generateKey() {
    return run(
        {"minisign", "-G", "-W", "-p", publicKeyPath().string(), "-s", secretKeyPath().string()});
  }

  // Signs `file` into `file`.minisig, prehashed unless `legacy`.
  std::expected<std::filesystem::path, std::string> sign(const std::filesystem::path& file,
                                                         bool legacy,
                                                         const std::string& trustedComment) {
    const std::filesystem::path signature = file.string() + ".minisig";
    std::vector<std::string> arguments = {"minisign", "-S",          "-s", secretKeyPath().string(),
                                          "-m",       file.string(), "-x", signature.string(),
                                          "-t",       trustedComment};
    if (legacy) arguments.push_back("-l");
    if (auto signed_ = run(arguments); !signed_) return std::unexpected(signed_.error());
    return signature;
  }

  // The tool's own verdict on a file and its signature.
  std::expected<void, std::string> verify(const std::filesystem::path& file,
                                          const std::filesystem::path& signature) const {
    return run({"minisign", "-V", "-q", "-p", publicKeyPath().string(), "-m", file.string(), "-x",
                signature.string()});
  }

  std::filesystem::path publicKeyPath() const { return directory_.path() / "key.pub"; }
  std::filesystem::path secretKeyPath() const { return directory_.path() / "key.sec"; }
  const std::filesystem::path& directory() const { return directory_.path(); }

 private:
  static std::expected<void, std::string> run(const std::vector<std::string>& arguments) {
    auto status = runBounded(arguments, kLimit);
    if (!status) return std::unexpected(status.error());
    if (*status != 0) {
      return std::unexpected(
          fmt::format("{} {} exited with {}", arguments[0], arguments[1], *status));
    }
    return {};
  }

  TemporaryDirectory directory_;
};

}  // namespace zora::testing
