#pragma once
// The move of a new bundle into place for a user who may not change the bundle's folder: one
// shell command, run with administrator rights, that never loses the current bundle.

#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

namespace zora::services::updater {

// Runs a shell command with administrator rights once the user has authorised it. Fails when
// the user refuses or cancels, or when the command ends with an error.
class ElevatedRunner {
 public:
  virtual ~ElevatedRunner() = default;
  // `stop` is set when the application ends; a dialog still waiting for the user then goes.
  virtual std::expected<void, std::string> run(const std::string& shellCommand,
                                               std::stop_token stop) = 0;
};

// The shell command that moves the bundle to `aside`, the extracted bundle to the bundle path,
// and then deletes `aside`. When the second move fails, whatever it left at the bundle path is
// removed and the bundle moved back from `aside`, and the command fails. Each path is one shell
// word, so spaces and quotes in it reach the commands unchanged.
std::string elevatedMoveCommand(const std::filesystem::path& bundle,
                                const std::filesystem::path& extracted,
                                const std::filesystem::path& aside);

// Where the elevated move puts the current bundle for the moment: a fresh hidden name beside it,
// so that moving it there is a rename. Fails with the random source's message.
std::expected<std::filesystem::path, std::string> elevatedAsidePath(
    const std::filesystem::path& bundle);

}  // namespace zora::services::updater
