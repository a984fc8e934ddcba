#pragma once
// The web views' own URL schemes on WebKitGTK. A scheme is registered once per web context; its
// requests are routed to the handler of the web view that made them, through the loop's guarded
// boundary.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/event_loop.h"
#include "platform/window.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace zora::platform::gtk {

class SchemeRouter {
 public:
  SchemeRouter(EventLoop& loop, WebKitWebContext* context);
  // The context may outlive the router: its requests then reach no handler and are abandoned.
  ~SchemeRouter();
  SchemeRouter(const SchemeRouter&) = delete;
  SchemeRouter& operator=(const SchemeRouter&) = delete;

  // Routes the schemes of one web view to its handlers until remove().
  void add(WebKitWebView* view, const std::map<std::string, SchemeHandler>& handlers);
  void remove(WebKitWebView* view);

  struct Routes;

 private:
  void ensureRegistered(const std::string& scheme);

  WebKitWebContext* context_;
  std::set<std::string> registered_;
  // Shared with the context's registrations, which may outlive the router.
  std::shared_ptr<Routes> routes_;
};

}  // namespace zora::platform::gtk
