// The product with one more service, `load`, for the load tests: the page has it send a flood of
// messages through a channel, or has native threads write log records while the page writes its
// own. Everything else is the product as it ships, its grant included; the gate admits the
// `load` commands besides.
//
//   zora-load-probe

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/product_config.h"
#include "app/startup.h"
#include "bridge/arguments.h"
#include "bridge/command_gate.h"
#include "bridge/service_plugin.h"
#include "platform/gtk/gtk_platform.h"
#include "support/log.h"

namespace {

using namespace zora;

using CommandResult = std::expected<CommandResponse, std::string>;

constexpr std::string_view kLoadService = "load";

// The product's gate, and every command of the `load` service.
class LoadGate final : public CommandGate {
 public:
  explicit LoadGate(std::shared_ptr<const CommandGate> product) : product_(std::move(product)) {}

  std::optional<AdmittingGrants> admit(std::string_view key, const CallSite& site) const override {
    if (key.starts_with("plugin:load|")) return AdmittingGrants{};
    return product_->admit(key, site);
  }
  std::string refusalText(std::string_view service, std::string_view command,
                          const CallSite& site) const override {
    return product_->refusalText(service, command, site);
  }
  bool hasAppManifest() const override { return product_->hasAppManifest(); }
  const acl::Authority* authority() const override { return product_->authority(); }

 private:
  std::shared_ptr<const CommandGate> product_;
};

// flood {count, onMessage}: sends 0, 1, ..., count - 1 through the channel from a pool thread,
// then answers with the count.
CommandResult flood(const Invocation& call) {
  Arguments args(call);
  auto count = args.required<std::uint32_t>("count");
  if (!count) return std::unexpected(count.error());
  auto channel = args.channel("onMessage");
  if (!channel) return std::unexpected(channel.error());
  for (std::uint32_t i = 0; i < *count && !call.stop.stop_requested(); ++i) {
    channel->send(nlohmann::json(i));
  }
  return CommandResponse::json(nlohmann::json(*count));
}

// log_threads {threads, records}: that many threads each write that many records, "thread T
// record R", at info level; answers when all of them have finished.
CommandResult logThreads(const Invocation& call) {
  Arguments args(call);
  auto threads = args.required<std::uint32_t>("threads");
  if (!threads) return std::unexpected(threads.error());
  auto records = args.required<std::uint32_t>("records");
  if (!records) return std::unexpected(records.error());
  {
    std::vector<std::jthread> writers;
    for (std::uint32_t t = 0; t < *threads; ++t) {
      writers.emplace_back([t, count = *records] {
        for (std::uint32_t r = 0; r < count; ++r) {
          log::info("load::thread", "thread " + std::to_string(t) + " record " + std::to_string(r));
        }
      });
    }
  }  // joined here
  return CommandResponse::json(nlohmann::json(*threads * *records));
}

class LoadService final : public ServicePlugin {
 public:
  LoadService() : ServicePlugin(std::string(kLoadService)) {
    commands_["flood"] = poolCommand(flood);
    commands_["log_threads"] = poolCommand(logThreads);
  }
  const CommandTable& commands() const override { return commands_; }

 private:
  static CommandSpec poolCommand(CommandResult (*run)(const Invocation&)) {
    return {CommandThread::Pool, [run](Invocation& call) {
              auto result = run(call);
              call.resolver.respond(result
                                        ? std::move(*result)
                                        : CommandResponse::error(nlohmann::json(result.error())));
            }};
  }

  CommandTable commands_;
};

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  return app::exitStatusOf([] {
    auto builder = app::productBuilder();
    builder.service(std::make_unique<LoadService>());
    return app::run(platform::gtk::createGtkPlatform, std::move(builder), [] {
      auto context = app::productContext();
      context.commandGate = std::make_shared<LoadGate>(std::move(context.commandGate));
      return context;
    });
  });
}
