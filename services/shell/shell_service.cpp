#include "services/shell/shell_service.h"

#include <fmt/format.h>

#include "bridge/acl/target_platform.h"
#include "bridge/arguments.h"
#include "page/scripts.h"
#include "services/shell/detached_start.h"
#include "services/shell/open_rule.h"
#include "services/shell/open_with.h"
#include "services/shell/opener_command.h"
#include "services/shell/program_commands.h"

namespace zora::services::shell {
namespace {

using CommandResult = std::expected<nlohmann::json, std::string>;

// "plugin:shell|open": {path, with?}; null once the opener has been started.
CommandResult open(const OpenRule& rule, const Invocation& call) {
  Arguments args(call);
  auto path = args.required<std::string>("path");
  if (!path) return std::unexpected(path.error());
  auto withName = args.optional<std::string>("with");
  if (!withName) return std::unexpected(withName.error());
  std::optional<OpenWithProgram> with;
  if (*withName) {
    auto program = findOpenWithProgram(**withName);
    if (!program) {
      return std::unexpected(
          fmt::format("invalid args `with` for command `{}`: {}", call.command, program.error()));
    }
    with = *program;
  }
  if (auto admitted = rule.admit(*path); !admitted) return std::unexpected(admitted.error());

  auto started = startDetached(openerCommand(acl::kBuildTargetPlatform, *path, with));
  if (!started) return std::unexpected(started.error());
  return nullptr;
}

class ShellService final : public ServicePlugin {
 public:
  ShellService() : ServicePlugin("shell") {
    // Starting the opener waits for it to load, so it runs off the main thread.
    commands_.emplace("open", valueCommand(CommandThread::Pool, [this](Invocation& call) {
                        return open(*rule_, call);
                      }));
    programs_.addTo(commands_);
  }

  const CommandTable& commands() const override { return commands_; }

  std::expected<void, std::string> initialize(AppHandle&, const nlohmann::json& settings) override {
    auto rule = OpenRule::fromSettings(settings);
    if (!rule) return std::unexpected(rule.error());
    rule_ = std::move(*rule);
    return {};
  }

  // The programs the page started end with the application (a relaunch never gets here).
  void onRunEvent(AppHandle&, RunEvent& event) override {
    if (std::holds_alternative<run_event::Exit>(event)) programs_.killAll();
    const auto* window = std::get_if<run_event::WindowEvent>(&event);
    // Each window holds one web view of the same label.
    if (window && window->kind == run_event::WindowEvent::Kind::Destroyed) {
      programs_.pageGone(window->label);
    }
  }

  void onPageLoad(const std::string& webviewLabel, const std::string&,
                  PageLoadPhase phase) override {
    if (phase == PageLoadPhase::Started) programs_.pageGone(webviewLabel);
  }

  // Hands clicks on _blank links with web, mail and phone URLs to the system.
  std::optional<std::string> pageScript() const override {
    return std::string(page::scripts::kShellLink);
  }

  std::optional<std::string> globalApiScript() const override {
    return std::string(page::scripts::kShellApi);
  }

 private:
  CommandTable commands_;
  std::optional<OpenRule> rule_;
  ProgramCommands programs_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeShellService() {
  return std::make_unique<ShellService>();
}

}  // namespace zora::services::shell
