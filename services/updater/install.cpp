/*
 * Binds the installation steps to the running system: real file operations, a pkexec runner for
 * administrator rights, and the application's temporary folder and stop token.
 */
#include "services/updater/install.h"

#include "services/updater/install_steps.h"
#include "services/updater/pkexec_runner.h"

namespace zora::services::updater {

std::expected<void, std::string> installPackage(std::span<const std::uint8_t> package,
                                                const std::filesystem::path& bundlePath,
                                                AppHandle& app) {
  // Both objects live until `installWith` returns, which spans the whole synchronous installation.
  SystemFileSystem files;
  PkexecRunner elevated;
  return installWith(package, bundlePath,
                     {.files = files,
                      .elevated = elevated,
                      .temp = app.directories().temp,
                      .stop = app.tasks().stopToken()});
}

}  // namespace zora::services::updater
