/*
 * Answers the page's `app` commands through a table that pairs each name with a handler and the
 * thread it runs on. Handlers reach the application through the call and give back JSON or an
 * error text. Actions without a result of their own share one helper that turns their outcome into
 * an answer.
 */
#include "services/core/app_service.h"

#include <algorithm>
#include <cctype>

#include "bridge/arguments.h"
#include "services/core/image.h"
#include "services/core/resource_registries.h"

namespace zora::services::core {
namespace {

using nlohmann::json;
using Result = std::expected<json, std::string>;

// Success becomes JSON null, while an error text passes through unchanged.
Result answerNull(std::expected<void, std::string> done) {
  if (!done) return std::unexpected(done.error());
  return nullptr;
}

// Lowers only the incoming text, so the literal must stay in lower case: "DARK" matches, "darker"
// does not because the lengths differ. The cast is needed since std::tolower is undefined for
// negative char values.
bool isDark(const std::string& theme) {
  return std::ranges::equal(theme, std::string_view("dark"), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

Result setAppTheme(Invocation& call) {
  auto theme = Arguments(call).optional<std::string>("theme");
  if (!theme) return std::unexpected(theme.error());
  std::optional<platform::Theme> chosen;
  // A missing or null theme leaves `chosen` empty, which is passed on as nullopt. Text other than
  // "dark", even a misspelling, selects Light instead of failing.
  if (*theme) chosen = isDark(**theme) ? platform::Theme::Dark : platform::Theme::Light;
  return answerNull(call.app.setApplicationTheme(chosen));
}

// A copy, so the page may close it without touching the application's own icon.
Result defaultWindowIcon(Invocation& call) {
  auto icon = call.app.defaultWindowIcon();
  // Having no icon is a normal answer of null, given before the caller's registry is even looked
  // up.
  if (!icon) return nullptr;
  auto registry = callerRegistry(call);
  if (!registry) return std::unexpected(registry.error());
  return (*registry)->add(
      std::make_shared<Image>(std::move(icon->rgba), icon->width, icon->height));
}

class AppService final : public ServicePlugin {
 public:
  AppService() : ServicePlugin("app") {}
  const CommandTable& commands() const override {
    using enum CommandThread;
    // Built once, on the first call, and kept for the rest of the run, so the returned reference
    // stays valid.
    static const CommandTable kCommands = {
        // Constant reads answer at once on the main thread: a hop to the pool and back would
        // cost more than the read.
        {"name", valueCommand(Main,
                              [](Invocation& call) -> Result {
                                return call.app.config().identity.productName;
                              })},
        {"version",
         valueCommand(
             Main, [](Invocation& call) -> Result { return call.app.config().identity.version; })},
        {"native_version",
         valueCommand(Main, [](Invocation&) -> Result { return kNativeVersion; })},
        {"default_window_icon", valueCommand(Pool, defaultWindowIcon)},
        // These act on windows, which only the main thread may touch.
        {"app_hide", valueCommand(Main,
                                  [](Invocation& call) {
                                    return answerNull(call.app.setApplicationHidden(true));
                                  })},
        {"app_show", valueCommand(Main,
                                  [](Invocation& call) {
                                    return answerNull(call.app.setApplicationHidden(false));
                                  })},
        {"set_app_theme", valueCommand(Main, setAppTheme)},
    };
    return kCommands;
  }
};

}  // namespace

std::unique_ptr<ServicePlugin> makeAppService() {
  return std::make_unique<AppService>();
}

}  // namespace zora::services::core
