// Posted calls of any shape through the whole dispatcher of a headless application: the message
// reader, the invoke key, the command gate, and a service whose commands bind typed arguments the
// way every service does. Every message read ends in exactly one script for the page: the call's
// answer, or the reason the message was refused.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/product_config.h"
#include "bridge/arguments.h"
#include "bridge/command_gate.h"
#include "fuzz/fuzz_input.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"

namespace {

using namespace zora;
using nlohmann::json;

constexpr const char* kKey = "fuzz-invoke-key-0123";

class AdmitEverything final : public CommandGate {
 public:
  std::optional<AdmittingGrants> admit(std::string_view, const CallSite&) const override {
    return AdmittingGrants{};
  }
  std::string refusalText(std::string_view, std::string_view, const CallSite&) const override {
    return "refused";
  }
  bool hasAppManifest() const override { return false; }
};

// Answers with what it could read of each argument: the value, or the binding's error text.
class ArgumentsService final : public ServicePlugin {
 public:
  ArgumentsService() : ServicePlugin("args") {
    commands_.emplace(
        "typed", CommandSpec{CommandThread::Main, [](Invocation& call) {
                               Arguments args(call);
                               json read = json::object();
                               note(read, "text", args.required<std::string>("text"));
                               note(read, "count", args.optional<std::uint32_t>("count"));
                               note(read, "small", args.optional<std::int8_t>("small"));
                               note(read, "ratio", args.optional<double>("ratio"));
                               note(read, "flag", args.optional<bool>("flag"));
                               note(read, "list", args.optional<std::vector<std::string>>("list"));
                               note(read, "table",
                                    args.optional<std::map<std::string, std::uint64_t>>("table"));
                               note(read, "raw", args.optional<PageJson>("raw"));
                               if (auto channel = args.channel("onEvent"))
                                 channel->send(json("event"));
                               call.resolver.resolve(read);
                             }});
  }
  const CommandTable& commands() const override { return commands_; }

 private:
  template <class T>
  static void note(json& read, const char* key, const std::expected<T, std::string>& value) {
    if (value) {
      read[key] = "read";
    } else {
      ZORA_FUZZ_REQUIRE(!value.error().empty());
      read[key] = value.error();
    }
  }

  CommandTable commands_;
};

struct Harness {
  platform::headless::HeadlessPlatform platform;
  std::unique_ptr<app::Application> app;

  Harness() {
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = "https://app.example/";
    context.commandGate = std::make_shared<AdmitEverything>();
    app = std::make_unique<app::Application>(platform, std::move(context), kKey, app::SetupHook{},
                                             app::RunEventCallback{});
    ZORA_FUZZ_REQUIRE(app->registerService(std::make_unique<ArgumentsService>()).has_value());
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, "https://app.example/index.html"};
    ZORA_FUZZ_REQUIRE(app->createWindow(spec).has_value());
  }

  platform::headless::HeadlessWebView& webView() {
    return static_cast<platform::headless::HeadlessWindow*>(app->window("main"))->webView();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();  // lives as long as the process
  auto& view = harness->webView();
  // The input is the payload; the rest of the message is well-formed, so that the fuzzer spends
  // its time on the arguments. An input that is not JSON is posted as the whole message instead.
  auto payload = PageJson::parse(zora::fuzz::textOf(data, size), nullptr, false);
  std::string message;
  if (payload.is_discarded()) {
    message = std::string(zora::fuzz::textOf(data, size));
  } else {
    message =
        json{{"cmd", "plugin:args|typed"}, {"callback", 1},      {"error", 2},
             {"payload", payload},         {"options", nullptr}, {"__NATIVE_INVOKE_KEY__", kKey}}
            .dump(-1, ' ', false, json::error_handler_t::replace);
  }
  const std::size_t before = view.evaluatedScripts().size();
  view.feedMessage(message);
  const std::size_t after = view.evaluatedScripts().size();
  // One answer or one refusal; a channel message comes before the answer.
  ZORA_FUZZ_REQUIRE(after == before + 1 || after == before + 2);
  if (after > 10000) {
    // The headless web view keeps every script, and the document its channels: start afresh now
    // and then.
    view.forgetEvaluatedScripts();
    view.loadUrl("https://app.example/index.html");
  }
  return 0;
}
