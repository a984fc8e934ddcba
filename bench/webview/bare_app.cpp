#include "bench/webview/bare_app.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <exception>
#include <string_view>

#include "bench/webview/harness.h"
#include "bench/webview/process_memory.h"
#include "bench/webview/run_report.h"
#include "platform/gtk/gobject_ptr.h"

namespace zora::bench {
namespace {

using platform::gtk::GObjectPtr;

// The application's window size, so both draw the same area.
constexpr int kWidth = 1440;
constexpr int kHeight = 900;

void write(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

struct BareRun {
  GMainLoop* loop = nullptr;
  bool loaded = false;
};

// Runs `body` for a callback of the engine: nothing may unwind through its C frames, so a
// failure ends the run with its text.
template <class Body>
void guarded(BareRun& run, const Body& body) {
  try {
    body();
  } catch (const std::exception& failure) {
    write(errorLine(failure.what()));
    g_main_loop_quit(run.loop);
  } catch (...) {
    write(errorLine("the bare program failed"));
    g_main_loop_quit(run.loop);
  }
}

// The page's "bench" requests: each gets an empty 204 it may read; "/done" ends the run after
// the processes' memory is written.
void onHarnessRequest(WebKitURISchemeRequest* request, gpointer data) {
  auto& run = *static_cast<BareRun*>(data);
  guarded(run, [&] {
    auto empty = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new());
    auto response =
        GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(empty.get(), 0));
    webkit_uri_scheme_response_set_status(response.get(), 204, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
    if (path != "/done") return;
    for (const ProcessMemory& process : processTreeMemory(getpid())) write(memoryLine(process));
    g_main_loop_quit(run.loop);
  });
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& run = *static_cast<BareRun*>(data);
  if (event != WEBKIT_LOAD_FINISHED || run.loaded) return;
  run.loaded = true;
  guarded(run, [] { write(loadedLine(Clock::now())); });
}

}  // namespace

int runBareApp(const std::string& url) {
  gtk_init(nullptr, nullptr);
  // The default context keeps its scheme handler, and the handler's state, for the life of the
  // process.
  static BareRun run;
  run.loop = g_main_loop_new(nullptr, FALSE);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kHarnessScheme, onHarnessRequest, &run, nullptr);
  // As the application registers its schemes, so an http page may fetch it.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kHarnessScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kHarnessScheme);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  const gulong loadHandler =
      g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &run);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
  gtk_widget_show_all(window);

  g_main_loop_run(run.loop);
  g_signal_handler_disconnect(view, loadHandler);
  gtk_widget_destroy(window);
  return run.loaded ? 0 : 1;
}

}  // namespace zora::bench
