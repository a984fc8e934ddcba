// A posted message takes its origin from the document that posted it, as committed, never from
// a navigation that is still pending: a remote page that starts navigating to the web app must
// not borrow the web app's grant while its own document still runs. The camera and microphone
// decision follows the same document.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"

namespace zora {
namespace {

using nlohmann::json;
using platform::headless::HeadlessPlatform;
using platform::headless::HeadlessWebView;
using platform::headless::HeadlessWindow;

constexpr const char* kWebApp = "https://app.example/";
constexpr const char* kRemote = "https://elsewhere.example/";

struct Navigation {
  const char* name;
  const char* document;  // committed
  const char* pending;   // asked for, not committed; nullptr when none
  bool local;            // how the posting document must be judged
};

// The product's grant admits "plugin:app|version" for local pages only.
class PostedMessageOriginTest : public ::testing::Test {
 protected:
  void open(const std::string& documentUrl) {
    log::uninstallSinkForTests();
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = kWebApp;
    // Built as the product builds it, so the core services answer.
    auto built = app::AppBuilder().build(platform_, std::move(context));
    ASSERT_TRUE(built) << built.error();
    app_ = std::move(*built);
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, documentUrl};
    ASSERT_TRUE(app_->createWindow(spec));
  }

  HeadlessWebView& webView() {
    return static_cast<HeadlessWindow*>(app_->window("main"))->webView();
  }

  // Posts a version call and tells whether it ran.
  bool versionCallRuns() {
    const json message = {{"cmd", "plugin:app|version"},
                          {"callback", 1},
                          {"error", 2},
                          {"payload", json::object()},
                          {"options", json::object()},
                          {"__NATIVE_INVOKE_KEY__", app_->bridge().invokeKey()}};
    const std::size_t before = webView().evaluatedScripts().size();
    webView().feedMessage(message.dump());
    EXPECT_EQ(webView().evaluatedScripts().size(), before + 1);
    const std::string& answer = webView().evaluatedScripts().back();
    return answer.find("window[\"_1\"]") != std::string::npos &&
           answer.find("not allowed") == std::string::npos;
  }

  HeadlessPlatform platform_;
  std::unique_ptr<app::Application> app_;
};

TEST_F(PostedMessageOriginTest, CallsAreJudgedByTheCommittedDocument) {
  const Navigation cases[] = {
      {"web app, settled", kWebApp, nullptr, true},
      {"remote page, settled", kRemote, nullptr, false},
      {"remote page navigating to the web app", kRemote, kWebApp, false},
      {"remote page redirected to the web app", kRemote, "https://app.example/after-redirect",
       false},
      {"web app navigating away", kWebApp, kRemote, true},
  };
  for (const Navigation& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.document);
    if (c.pending) webView().startLoad(c.pending);
    EXPECT_EQ(versionCallRuns(), c.local);
    EXPECT_EQ(webView().feedMediaRequest(), c.local);
    // Once the new document is committed, it is the one that counts.
    if (c.pending) {
      webView().commitLoad();
      EXPECT_EQ(versionCallRuns(), std::string(c.pending).starts_with(kWebApp));
    }
    app_.reset();
  }
}

}  // namespace
}  // namespace zora
