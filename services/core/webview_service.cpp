/*
 * Answers the page's requests about web views and supplies the print script. A request reaches a
 * handler through the table in `commands()`. Handlers registered with `webviewCommand` receive the
 * web view they act on, while listing and creating work on the app and are registered with
 * `valueCommand` for the main thread. A handler reads its arguments first and returns the first
 * error before it changes anything; a change that has nothing to report answers null. Clearing the
 * browsing data is the exception: it answers later, from a callback.
 */
#include "services/core/webview_service.h"

#include "bridge/arguments.h"
#include "page/scripts.h"
#include "services/core/command_target.h"
#include "services/core/platform_script.h"
#include "services/core/window_service.h"
#include "services/core/window_shapes.h"

namespace zora::services::core {
namespace {

using nlohmann::ordered_json;
using platform::WebView;
using Result = CommandResult;

// Wraps an action that needs only the web view, with no arguments and no result, so that the page
// gets null once it has run.
template <class Fn>
CommandSpec acting(Fn act) {
  return webviewCommand(answeringNull<WebView>(std::move(act)));
}

Result allWebviews(Invocation& call) {
  // Starting from an explicit array matters when there are no web views: a default-made JSON value
  // would be null, and the page would get that instead of an empty list.
  ordered_json references = ordered_json::array();
  for (const auto& [windowLabel, label] : call.app.webviewReferences()) {
    references.push_back({{"windowLabel", windowLabel}, {"label", label}});
  }
  return references;
}

// Places the web view: logical values count in the scale of the screen it is shown on.
template <class Argument, auto Apply>
Result placing(Invocation& call, WebView& view) {
  auto value = Arguments(call).required<Argument>("value");
  if (!value) return std::unexpected(value.error());
  (view.*Apply)(value->physical(view.scaleFactor()));
  // The template takes the argument type and the setter together, so position and size share this
  // body. A logical width of 400 at scale 1.5 reaches the setter as 600 physical pixels.
  return nullptr;
}

Result createWebview(Invocation& call) {
  Arguments args(call);
  auto windowLabel = args.required<std::string>("windowLabel");
  if (!windowLabel) return std::unexpected(windowLabel.error());
  auto label = args.required<std::string>("label");
  if (!label) return std::unexpected(label.error());
  auto spec = args.required<platform::WebViewSpec>("options");
  if (!spec) return std::unexpected(spec.error());
  // The separate `label` argument wins over whatever label the options record brought along.
  spec->label = *label;
  return fromPlatform(call.app.createWebview(*windowLabel, *spec));
}

Result closeWebview(Invocation& call, WebView& view) {
  // Closing goes through the app by label rather than through the view itself; `view` is not
  // touched after this call.
  call.app.closeWebview(view.label());
  return nullptr;
}

Result setZoom(Invocation& call, WebView& view) {
  auto factor = Arguments(call).required<double>("value");
  if (!factor) return std::unexpected(factor.error());
  // The engine cannot draw a page at zero or negative size.
  if (*factor <= 0) return std::unexpected("the zoom factor must be greater than 0");
  view.setZoom(*factor);
  return nullptr;
}

Result setBackgroundColor(Invocation& call, WebView& view) {
  // Read as optional, so leaving the colour out is no error; only a value that cannot be read as a
  // colour is refused.
  auto color = Arguments(call).optional<platform::Color>("value");
  if (!color) return std::unexpected(color.error());
  view.setBackgroundColor(*color);
  return nullptr;
}

// Answered once the data store says it is done.
CommandSpec clearAllBrowsingData() {
  // Built as a bare `CommandSpec` because the answer is not ready when the handler returns. A
  // missing target is therefore rejected by hand here.
  return {CommandThread::Main, [](Invocation& call) {
            auto view = targetWebview(call);
            if (!view) return call.resolver.reject(view.error());
            (*view)->clearBrowsingData(
                [resolver = call.resolver](const std::expected<void, std::string>& cleared) {
                  // The lambda holds its own copy of the resolver, since it may run after the
                  // handler, and with it the `call` reference, has gone.
                  resolver.respond(fromPlatform(cleared));
                });
          }};
}

Result reparent(Invocation& call, WebView& view) {
  auto windowLabel = Arguments(call).required<std::string>("window");
  if (!windowLabel) return std::unexpected(windowLabel.error());
  // The command's target is the web view to move, and `window` names the window that receives it.
  // A failure in the app becomes the command's error.
  return fromPlatform(call.app.reparentWebview(view.label(), *windowLabel));
}

class WebviewService final : public ServicePlugin {
 public:
  WebviewService()
      : ServicePlugin("webview"), script_(platformPageScript(page::scripts::kWebviewPrint)) {}

  std::optional<std::string> pageScript() const override { return script_; }

  const CommandTable& commands() const override {
    // Built on the first call and shared from then on, so the returned reference stays valid. The
    // names must match those in the service's manifest declaration, where permissions are granted
    // by name.
    static const CommandTable kCommands = {
        {"get_all_webviews", valueCommand(CommandThread::Main, allWebviews)},
        {"webview_position",
         webviewCommand([](Invocation&, WebView& v) -> Result { return answer(v.position()); })},
        {"webview_size",
         webviewCommand([](Invocation&, WebView& v) -> Result { return answer(v.size()); })},
        {"set_webview_position", webviewCommand(placing<PositionArgument, &WebView::setPosition>)},
        {"set_webview_size", webviewCommand(placing<SizeArgument, &WebView::setSize>)},
        {"set_webview_zoom", webviewCommand(setZoom)},
        {"set_webview_background_color", webviewCommand(setBackgroundColor)},
        {"set_webview_focus", acting([](WebView& v) { v.focus(); })},
        {"webview_hide", acting([](WebView& v) { v.setVisible(false); })},
        {"webview_show", acting([](WebView& v) { v.setVisible(true); })},
        {"print", acting([](WebView& v) { v.print(); })},
        {"internal_toggle_devtools", acting([](WebView& v) { v.toggleInspector(); })},
        {"webview_close", webviewCommand(closeWebview)},
        {"create_webview", valueCommand(CommandThread::Main, createWebview)},
        {"create_webview_window", valueCommand(CommandThread::Main, createWindowFromOptions)},
        // Not granted to the product's pages; there for a grant that admits them.
        {"clear_all_browsing_data", clearAllBrowsingData()},
        {"reparent", webviewCommand(reparent)},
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
