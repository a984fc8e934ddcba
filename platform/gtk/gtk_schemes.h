#pragma once
// The web views' own URL schemes on WebKitGTK. A scheme is registered once per web context; its
// requests are routed to the handler of the web view that made them.

#include <map>
#include <set>
#include <string>

#include "platform/window.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;

namespace zora::platform::gtk {

class SchemeRouter {
 public:
  explicit SchemeRouter(WebKitWebContext* context) : context_(context) {}

  // Routes the schemes of one web view to its handlers until remove().
  void add(WebKitWebView* view, const std::map<std::string, SchemeHandler>& handlers);
  void remove(WebKitWebView* view);

 private:
  static void onRequest(void* request, void* self);
  void ensureRegistered(const std::string& scheme);

  WebKitWebContext* context_;
  std::set<std::string> registered_;
  std::map<WebKitWebView*, std::map<std::string, SchemeHandler>> handlers_;
};

}  // namespace zora::platform::gtk
