// A test program for the GTK backend's guarded boundary: one window whose handler of the kind
// named on the command line panics when the toolkit calls it. The product has no such way in;
// the end-to-end script starts this program and checks that it ends with status 101 and the
// panic's message, never unwinding through GTK or WebKit.
//
//   zora-upcall-probe <scheme|message|navigation|load|menu|window> <start URL>

#include <cstdio>
#include <memory>
#include <string>

#include "app/startup.h"
#include "platform/gtk/gtk_platform.h"
#include "support/panic.h"

namespace {

using namespace zora::platform;

// The handlers of every kind; only the one named panics.
WebViewSetup probeSetup(const std::string& url, const std::function<void(const char*)>& upcall) {
  WebViewSetup setup{.startUrl = url};
  setup.schemeHandlers["ipc"] = [upcall](const SchemeRequest&, std::shared_ptr<SchemeReply> reply) {
    upcall("scheme");
    reply->finish({.status = 200,
                   .contentType = "text/plain",
                   .headers = {{"Access-Control-Allow-Origin", "*"}},
                   .body = {'o', 'k'}});
  };
  setup.onMessage = [upcall](const std::string&) { upcall("message"); };
  // The page's second document is next.html.
  setup.allowNavigation = [upcall](const std::string& target) {
    if (target.find("next.html") != std::string::npos) upcall("navigation");
    return true;
  };
  setup.onPageLoad = [upcall](const std::string& target, bool finished) {
    if (finished && target.find("next.html") != std::string::npos) upcall("load");
  };
  return setup;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <kind> <start URL>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1];
  auto upcall = [kind](const char* which) {
    if (kind == which) zora::panic(std::string("injected panic in ") + which);
  };
  return zora::app::exitStatusOf([&] {
    auto platform = gtk::createGtkPlatform({"dav.uvarez.adida.upcall-probe"});
    if (!platform) zora::panic(platform.error());
    EventLoop& loop = (*platform)->loop();
    MenuBar menu{{{"Probe", {{StandardItem::Quit, "Quit", "Command+Q", std::nullopt}}}}};
    if (!(*platform)->installMenuBar(menu, {.quit = [&] {
                                       upcall("menu");
                                       loop.exit(0);
                                     }})) {
      zora::panic("no menu bar");
    }
    WindowCallbacks callbacks{.closeRequested = [&] { loop.exit(0); },
                              .resized = [&](PhysicalSize) { upcall("window"); }};
    WindowSpec spec;
    spec.title = "Probe";
    std::unique_ptr<Window> window;
    const int status = loop.run([&] {
      auto created = (*platform)->createWindow(spec, probeSetup(argv[2], upcall), callbacks);
      if (!created) zora::panic(created.error());
      window = std::move(*created);
    });
    window.reset();
    return status;
  });
}
