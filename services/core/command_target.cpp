/*
 * Turns the optional label of a command into a pointer to a window or web view. Both public
 * functions share one template and differ only in fallback label, lookup member and error text.
 */
#include "services/core/command_target.h"

#include "bridge/arguments.h"
#include "bridge/service_plugin.h"

namespace zora::services::core {
namespace {

// What the call's label names (the caller's own `own` when it names none), looked up by `find`.
template <class Target>
std::expected<Target*, std::string> target(Invocation& call, const std::string& own,
                                           Target* (AppHandle::*find)(const std::string&),
                                           const char* notFound) {
  auto label = Arguments(call).optional<std::string>("label");
  // A label that cannot be read is an error and does not fall back to the caller.
  if (!label) return std::unexpected(label.error());
  // With own label "main", an empty label looks up "main", but an unknown "x" fails.
  Target* found = (call.app.*find)(*label && !(*label)->empty() ? **label : own);
  if (!found) return std::unexpected(notFound);
  return found;
}

}  // namespace

std::expected<platform::Window*, std::string> targetWindow(Invocation& call) {
  return target(call, call.windowLabel, &AppHandle::window, "window not found");
}

std::expected<platform::WebView*, std::string> targetWebview(Invocation& call) {
  return target(call, call.webviewLabel, &AppHandle::webview, "webview not found");
}

}  // namespace zora::services::core
