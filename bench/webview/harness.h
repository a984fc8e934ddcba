#pragma once
// The native half of the benchmark pages. It stamps every call that reaches the bridge's "ipc"
// handlers and the bare handlers beside them, answers the bare calls, takes the page's phase
// announcements on its own "bench" scheme and, when the page is done, writes the figures to
// standard output and ends the application.
//
// The page's side of the "bench" scheme: POST /mark {test, mode, channel, calls} starts a phase;
// POST /done ends the run; POST /fail with a text ends it as failed; POST /version and
// /bytes are the bare calls.

#include <memory>
#include <string>

#include "bench/webview/bare_handlers.h"
#include "bench/webview/process_tree.h"
#include "bench/webview/timeline.h"
#include "platform/event_loop.h"
#include "platform/window.h"

namespace zora::bench {

inline constexpr const char* kHarnessScheme = "bench";

class Harness {
 public:
  // The web view's setup with the bridge's handlers stamped and the bare handlers added.
  platform::WebViewSetup instrument(platform::WebViewSetup setup);

  // The web view the bare message answers go to, and the loop that ends with the run.
  void attach(platform::WebView& view, platform::EventLoop& loop);

 private:
  // Runs one call's handler between its arrival stamp and the end of its handling.
  template <class Handle>
  void timed(Channel channel, const Handle& handle) {
    auto arrived = timeline_.arrival(channel);
    handle();
    timeline_.handled(channel, arrived);
  }
  void onBareRequest(const platform::SchemeRequest& request,
                     const std::shared_ptr<platform::SchemeReply>& reply);
  void onControl(const platform::SchemeRequest& request);
  void onPageLoad(bool finished);
  // The application's processes, as they are at the first phase: looking them up again at every
  // phase would take longer than many calls.
  const std::vector<TreeProcess>& processes();
  // Writes the figures, or why there are none, and ends the application.
  void finish(const std::string& failure);

  Timeline timeline_;
  platform::WebView* view_ = nullptr;
  platform::EventLoop* loop_ = nullptr;
  std::vector<TreeProcess> processes_;
  bool loaded_ = false;
  bool finished_ = false;
};

}  // namespace zora::bench
