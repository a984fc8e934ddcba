#pragma once
// The elevated runner of the Linux build: `pkexec /bin/sh -c <command>`, pkexec found through
// PATH. Polkit's agent shows the authentication dialog in its own process, so the caller simply
// waits for pkexec to end, on its own thread, and no window's loop is held up.

#include "services/updater/elevated_move.h"

namespace zora::services::updater {

class PkexecRunner final : public ElevatedRunner {
 public:
  std::expected<void, std::string> run(const std::string& shellCommand,
                                       std::stop_token stop) override;
};

}  // namespace zora::services::updater
