#pragma once
// What the process was started as: the executable and the command-line arguments, recorded once
// before any other work so that a relaunch starts the same program even after the file has been
// replaced or the current folder has changed.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zora::services::process {

struct StartRecord {
  // The canonical path of the running executable, or why there is none to relaunch.
  std::expected<std::filesystem::path, std::string> executable;
  // All command-line arguments, the program path first.
  std::vector<std::string> arguments;
};

// Records this process's start. The entry point calls it first, before any other thread exists.
void recordStart(int argc, const char* const* argv);

// The record; its executable is an error when the start was never recorded.
const StartRecord& startRecord();

// The running executable (`running`, as the kernel names it), checked against the path it was
// invoked by (`invoked`, the first argument: a path, or a name found in PATH). Fails when that
// path, or a folder above it, is a symbolic link. An invoked path that names another file says
// nothing about the running one, which is then taken as it stands.
std::expected<std::filesystem::path, std::string> startingExecutable(
    std::string_view invoked, const std::filesystem::path& running);

}  // namespace zora::services::process
