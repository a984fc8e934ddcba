/*
 * Connects the page's two commands to exitApp and restartApp, run on the main thread with the
 * ProcessControl given at construction. The exit handler checks its argument and answers, while
 * the restart handler gives no answer. Both handlers capture the service, so they must not be
 * called after it is destroyed.
 */
#include "services/process/process_service.h"

#include "bridge/arguments.h"
#include "page/scripts.h"

namespace zora::services::process {
namespace {

class ProcessService final : public ServicePlugin {
 public:
  explicit ProcessService(ProcessControl control)
      : ServicePlugin("process"), control_(std::move(control)) {
    // "plugin:process|exit": {code}; null once the exit request is posted.
    commands_.emplace(
        "exit",
        valueCommand(CommandThread::Main,
                     [this](Invocation& call) -> std::expected<nlohmann::json, std::string> {
                       auto code = Arguments(call).required<std::int32_t>("code");
                       // A failed read of the code is answered as an error, and no exit is
                       // requested.
                       if (!code) return std::unexpected(code.error());
                       exitApp(call.app, *code, control_);
                       return nullptr;
                     }));
    // "plugin:process|restart": the process ends before any answer.
    commands_.emplace("restart", CommandSpec{CommandThread::Main, [this](Invocation& call) {
                                               // Must come before restartApp, which does not return
                                               // when the default control ends the process.
                                               call.resolver.leavePending();
                                               restartApp(call.app, control_);
                                             }});
  }

  const CommandTable& commands() const override { return commands_; }

  std::optional<std::string> globalApiScript() const override {
    return std::string(page::scripts::kProcessApi);
  }

 private:
  ProcessControl control_;
  CommandTable commands_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeProcessService(ProcessControl control) {
  return std::make_unique<ProcessService>(std::move(control));
}

}  // namespace zora::services::process
