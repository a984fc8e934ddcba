#include "services/core/webview_service.h"

#include "bridge/arguments.h"
#include "page/scripts.h"
#include "services/core/platform_script.h"

namespace zora::services::core {
namespace {

using nlohmann::json;
using Result = std::expected<json, std::string>;

// A present, non-empty `label` names the web view; otherwise the calling one is meant.
std::expected<platform::WebView*, std::string> targetWebview(Invocation& call) {
  auto label = Arguments(call).optional<std::string>("label");
  if (!label) return std::unexpected(label.error());
  const std::string& wanted = *label && !(*label)->empty() ? **label : call.webviewLabel;
  platform::WebView* view = call.app.webview(wanted);
  if (!view) return std::unexpected("webview not found");
  return view;
}

Result toggleDevtools(Invocation& call) {
  auto view = targetWebview(call);
  if (!view) return std::unexpected(view.error());
  (*view)->toggleInspector();
  return nullptr;
}

class WebviewService final : public ServicePlugin {
 public:
  WebviewService()
      : ServicePlugin("webview"), script_(platformPageScript(page::scripts::kWebviewPrint)) {}

  std::optional<std::string> pageScript() const override { return script_; }

  const CommandTable& commands() const override {
    static const CommandTable kCommands = {
        // Web views are touched on the main thread only.
        {"internal_toggle_devtools", valueCommand(CommandThread::Main, toggleDevtools)},
    };
    return kCommands;
  }

 private:
  std::string script_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeWebviewService() {
  return std::make_unique<WebviewService>();
}

}  // namespace zora::services::core
