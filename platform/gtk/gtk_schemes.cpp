#include "platform/gtk/gtk_schemes.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <vector>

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
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
    std::uint8_t chunk[16384];
    for (;;) {
      gssize read = g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr);
      if (read <= 0) break;
      out.body.insert(out.body.end(), chunk, chunk + read);
    }
    g_object_unref(body);
  }
  return out;
}

// Keeps the engine's request alive until the application answers it.
class GtkSchemeReply final : public SchemeReply {
 public:
  explicit GtkSchemeReply(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~GtkSchemeReply() override {
    // A request nobody answered must still end, or the page waits for it forever.
    abandon();
  }

  void finish(SchemeResponse response) override {
    if (!request_) return;
    // GLib takes the body as it is; the vector is freed with the bytes.
    auto* body = new std::vector<std::uint8_t>(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* reply =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!response.contentType.empty()) {
      webkit_uri_scheme_response_set_content_type(reply, response.contentType.c_str());
      // The page only sees the content type when it is also a header.
      soup_message_headers_append(headers, "Content-Type", response.contentType.c_str());
    }
    for (const auto& [name, value] : response.headers) {
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply, headers);
    webkit_uri_scheme_request_finish_with_response(request_, reply);
    g_object_unref(reply);
    g_object_unref(stream);
    g_bytes_unref(bytes);
    release();
  }

  void abandon() override {
    if (!request_) return;
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request dropped");
    webkit_uri_scheme_request_finish_error(request_, error);
    g_error_free(error);
    release();
  }

 private:
  void release() { g_object_unref(std::exchange(request_, nullptr)); }
  WebKitURISchemeRequest* request_;
};

}  // namespace

void SchemeRouter::add(WebKitWebView* view, const std::map<std::string, SchemeHandler>& handlers) {
  for (const auto& [scheme, handler] : handlers) ensureRegistered(scheme);
  handlers_[view] = handlers;
}

void SchemeRouter::remove(WebKitWebView* view) {
  handlers_.erase(view);
}

void SchemeRouter::ensureRegistered(const std::string& scheme) {
  if (!registered_.insert(scheme).second) return;
  webkit_web_context_register_uri_scheme(
      context_, scheme.c_str(),
      [](WebKitURISchemeRequest* request, gpointer self) { onRequest(request, self); }, this,
      nullptr);
  // Secure, so https pages may call it; never local or display-isolated, which would block
  // http(s) pages before the handler runs.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void SchemeRouter::onRequest(void* raw, void* self) {
  auto* router = static_cast<SchemeRouter*>(self);
  auto* request = static_cast<WebKitURISchemeRequest*>(raw);
  auto reply = std::make_shared<GtkSchemeReply>(request);
  auto view = router->handlers_.find(webkit_uri_scheme_request_get_web_view(request));
  if (view == router->handlers_.end()) return;  // the web view is gone: the reply abandons it
  auto handler = view->second.find(webkit_uri_scheme_request_get_scheme(request));
  if (handler == view->second.end()) return;
  handler->second(readRequest(request), reply);
}

}  // namespace zora::platform::gtk
