#include "services/core/command_target.h"

#include "bridge/arguments.h"
#include "bridge/service_plugin.h"

namespace zora::services::core {
namespace {

// The label the call names, or the caller's when it names none.
std::expected<std::string, std::string> wantedLabel(Invocation& call, const std::string& own) {
  auto label = Arguments(call).optional<std::string>("label");
  if (!label) return std::unexpected(label.error());
  return *label && !(*label)->empty() ? **label : own;
}

}  // namespace

std::expected<platform::Window*, std::string> targetWindow(Invocation& call) {
  auto label = wantedLabel(call, call.windowLabel);
  if (!label) return std::unexpected(label.error());
  platform::Window* window = call.app.window(*label);
  if (!window) return std::unexpected("window not found");
  return window;
}

std::expected<platform::WebView*, std::string> targetWebview(Invocation& call) {
  auto label = wantedLabel(call, call.webviewLabel);
  if (!label) return std::unexpected(label.error());
  platform::WebView* view = call.app.webview(*label);
  if (!view) return std::unexpected("webview not found");
  return view;
}

}  // namespace zora::services::core
