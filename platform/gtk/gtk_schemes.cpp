#include "platform/gtk/gtk_schemes.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.h"

namespace zora::platform::gtk {
namespace {

SchemeRequest readRequest(WebKitURISchemeRequest* request) {
  SchemeRequest out;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method ? method : "GET";
  out.uri = webkit_uri_scheme_request_get_uri(request);
  out.path = webkit_uri_scheme_request_get_path(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<HttpHeaders*>(data)->emplace_back(name, value);
        },
        &out.headers);
  }
  if (auto body =
          GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request))) {
    std::uint8_t chunk[16384];
    for (;;) {
      gssize read = g_input_stream_read(body.get(), chunk, sizeof chunk, nullptr, nullptr);
      if (read <= 0) break;
      out.body.insert(out.body.end(), chunk, chunk + read);
    }
  }
  return out;
}

// Keeps the engine's request alive until the application answers it.
class GtkSchemeReply final : public SchemeReply {
 public:
  explicit GtkSchemeReply(WebKitURISchemeRequest* request)
      : request_(GObjectPtr<WebKitURISchemeRequest>::retain(request)) {}
  ~GtkSchemeReply() override {
    // A request nobody answered must still end, or the page waits for it forever.
    abandon();
  }

  void finish(SchemeResponse response) override {
    if (!request_) return;
    // GLib takes the body as it is; the vector is freed with the bytes.
    auto* body = new std::vector<std::uint8_t>(std::move(response.body));
    GOwned<GBytes, g_bytes_unref> bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body));
    auto stream =
        GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto reply = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status),
                                          nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!response.contentType.empty()) {
      webkit_uri_scheme_response_set_content_type(reply.get(), response.contentType.c_str());
      // The page only sees the content type when it is also a header.
      soup_message_headers_append(headers, "Content-Type", response.contentType.c_str());
    }
    for (const auto& [name, value] : response.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(std::exchange(request_, {}).get(), reply.get());
  }

  void abandon() override {
    if (!request_) return;
    GOwned<GError, g_error_free> error(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request dropped"));
    webkit_uri_scheme_request_finish_error(std::exchange(request_, {}).get(), error.get());
  }

 private:
  GObjectPtr<WebKitURISchemeRequest> request_;
};

}  // namespace

struct SchemeRouter::Routes {
  EventLoop& loop;
  // Shared, so that a request holds its handler for the length of the call without copying it.
  std::map<WebKitWebView*, std::map<std::string, std::shared_ptr<const SchemeHandler>>> handlers;
};

SchemeRouter::SchemeRouter(EventLoop& loop, WebKitWebContext* context)
    : context_(context), routes_(std::make_shared<Routes>(Routes{loop, {}})) {}

SchemeRouter::~SchemeRouter() {
  routes_->handlers.clear();
}

void SchemeRouter::add(WebKitWebView* view, const std::map<std::string, SchemeHandler>& handlers) {
  auto& routed = routes_->handlers[view];
  routed.clear();
  for (const auto& [scheme, handler] : handlers) {
    ensureRegistered(scheme);
    routed.emplace(scheme, std::make_shared<const SchemeHandler>(handler));
  }
}

void SchemeRouter::remove(WebKitWebView* view) {
  routes_->handlers.erase(view);
}

void SchemeRouter::ensureRegistered(const std::string& scheme) {
  if (!registered_.insert(scheme).second) return;
  auto* shared = new std::shared_ptr<Routes>(routes_);
  webkit_web_context_register_uri_scheme(
      context_, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer data) {
        Routes& routes = **static_cast<std::shared_ptr<Routes>*>(data);
        auto reply = std::make_shared<GtkSchemeReply>(request);
        // A request of a web view that is gone reaches nothing: the reply abandons it.
        auto view = routes.handlers.find(webkit_uri_scheme_request_get_web_view(request));
        if (view == routes.handlers.end()) return;
        auto handler = view->second.find(webkit_uri_scheme_request_get_scheme(request));
        if (handler == view->second.end()) return;
        // Held: the command may close the window, which drops the web view's handlers.
        routes.loop.upcall([handler = handler->second, request, &reply] {
          (*handler)(readRequest(request), reply);
        });
      },
      shared, [](gpointer data) { delete static_cast<std::shared_ptr<Routes>*>(data); });
  // Secure, so https pages may call it; never local or display-isolated, which would block
  // http(s) pages before the handler runs.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zora::platform::gtk
