/*
 * Ties the updater commands to the application as a service plugin. The constructor fills the
 * command table, and initialize later builds the one context that the commands read. A failed
 * initialize leaves that context null, so no command may run after it.
 */
#include "services/updater/updater_service.h"

#include <cstdio>

#include "page/scripts.h"
#include "services/updater/updater_commands.h"
#include "services/updater/updater_settings.h"

namespace zora::services::updater {
namespace {

using CommandBody = void (*)(const UpdaterContext&, Invocation&);

// Every command waits on the network or the disk, so all run on the task pool.
constexpr std::pair<std::string_view, CommandBody> kCommands[] = {
    {"check", runCheck},
    {"download", runDownload},
    {"install", runInstall},
    {"download_and_install", runDownloadAndInstall},
};

class UpdaterService final : public ServicePlugin {
 public:
  UpdaterService() : ServicePlugin("updater") {
    for (const auto& [name, body] : kCommands) {
      // Captures this and reads context_ only when called, since it is still null while the
      // constructor runs. The service must therefore stay at one address.
      commands_.emplace(name, CommandSpec{CommandThread::Pool, [this, body](Invocation& call) {
                                            body(*context_, call);
                                          }});
    }
  }

  const CommandTable& commands() const override { return commands_; }

  std::expected<void, std::string> initialize(AppHandle& app,
                                              const nlohmann::json& settings) override {
    auto parsed = UpdaterSettings::parse(settings);
    if (!parsed) return std::unexpected(parsed.error());
    // A version that does not parse fails the whole service, as checks would have nothing to
    // compare releases with.
    auto currentVersion = semver::Version::parse(app.config().identity.version);
    if (!currentVersion) return std::unexpected(currentVersion.error());

    // Has to run before parsed is moved into the context below.
    const std::string warnings = insecureEndpointWarnings(*parsed);
    std::fputs(warnings.c_str(), stderr);
    std::fflush(stderr);

    // Const from here on, so commands on several pool threads can read it without a lock.
    context_ = std::make_unique<const UpdaterContext>(UpdaterContext{
        .defaults = {.settings = std::make_shared<const UpdaterSettings>(std::move(*parsed)),
                     .currentVersion = std::move(*currentVersion),
                     .executable = app.directories().executable},
        .userAgent = updaterUserAgent(app.config().identity.version),
    });
    return {};
  }

  std::optional<std::string> globalApiScript() const override {
    return std::string(page::scripts::kUpdaterApi);
  }

 private:
  // Filled in the constructor and not changed afterwards, so it can be read before initialize.
  CommandTable commands_;
  // Set once by initialize, which the application calls before any command can arrive.
  std::unique_ptr<const UpdaterContext> context_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeUpdaterService() {
  return std::make_unique<UpdaterService>();
}

}  // namespace zora::services::updater
