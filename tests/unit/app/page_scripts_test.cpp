// What every document of the main window runs before its own scripts, in order: the bridge's
// scripts, then every product service's page script and global API script, the updater's
// included although it is registered only once the window exists.

#include "app/page_scripts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/startup.h"
#include "bridge/page_template.h"
#include "page/scripts.h"
#include "platform/headless/headless_platform.h"
#include "services/core/platform_script.h"
#include "services/updater/updater_service.h"
#include "support/log.h"
#include "tests/unit/fakes/headless_factory.h"

namespace zora::app {
namespace {

namespace scripts = page::scripts;
using platform::headless::HeadlessPlatform;
using platform::headless::HeadlessWindow;

// Gives the product's context a temporary home. The static local creates that directory once per
// process, and later calls reuse it.
AppContext testContext() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zora-ps-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string
    // and not a literal.
    return std::filesystem::path(mkdtemp(pattern.data()));
  }();
  AppContext context = productContext();
  context.directories.home = home;
  // Empties the variables, so none from the product context remain beside the temporary home.
  context.directories.variables.clear();
  return context;
}

// Holds what the ready handler copies out before the application ends. The invoke key is kept
// because the expected invoke script is filled with it.
struct Started {
  std::vector<std::string> documentStart;
  std::string invokeKey;
};

// The product's run up to the ready event.
Started startProduct() {
  log::uninstallSinkForTests();
  Started started;
  AppBuilder builder = productBuilder();
  // The handler writes to the local result by reference, which works because run() is called and
  // returns within this function.
  builder.onRunEvent([&](Application& app, RunEvent& event) {
    if (!std::holds_alternative<run_event::Ready>(event)) return;
    // The downcast relies on run() getting the headless factory below; with another platform the
    // window would have a different type.
    auto& window = static_cast<HeadlessWindow&>(*app.window("main"));
    started.documentStart = window.webView().setup().documentStartScripts;
    started.invokeKey = app.bridge().invokeKey();
    // Ends the application once the values are copied, so that run() can return its status.
    app.terminate();
  });
  HeadlessPlatform* platform = nullptr;
  int status = run(testing::headlessFactory(platform), std::move(builder), testContext);
  EXPECT_EQ(status, 0);
  return started;
}

TEST(MainWindowScripts, EveryServiceOfTheProductInTheDocumentedOrder) {
  // The comparison uses the invoke key of this same run, so the test needs no fixed key.
  const Started started = startProduct();
  using services::core::platformPageScript;
  // Pairs a label for the failure message with the exact script text. Position matters, since
  // entry i is compared with script i. The five bridge scripts count as one entry: they are joined
  // with newlines and wrapped in a single function, so a changed separator would fail the
  // comparison too.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"bootstrap", std::string(scripts::kBootstrap)},
      {"invoke",
       fillTemplate(scripts::kBridgeInvoke, {{"__ZORA_TEMPLATE_INVOKE_KEY__", started.invokeKey}})},
      {"metadata", fillTemplate(scripts::kMetadata, {{"__ZORA_TEMPLATE_WINDOW_LABEL__", "main"},
                                                     {"__ZORA_TEMPLATE_WEBVIEW_LABEL__", "main"}})},
      {"bridge", wrapInFunction(std::string(scripts::kPattern) + "\n" +
                                std::string(scripts::kBridgeTransport) + "\n" +
                                std::string(scripts::kBridgeCore) + "\n" +
                                std::string(scripts::kEventSystem) + "\n" +
                                std::string(scripts::kNativeApi) + "\n")},
      // Page scripts in service registration order: the builder's services, then the core ones.
      {"shell link", wrapInFunction(scripts::kShellLink)},
      {"path constants", wrapInFunction(fillTemplate(scripts::kPathConstants,
                                                     {{"__ZORA_TEMPLATE_PATH_SEP__", "/"},
                                                      {"__ZORA_TEMPLATE_PATH_DELIMITER__", ":"}}))},
      {"drag regions", wrapInFunction(platformPageScript(scripts::kWindowDragRegion))},
      {"print", wrapInFunction(platformPageScript(scripts::kWebviewPrint))},
      // Global API scripts by service name.
      {"log API", std::string(scripts::kLogApi)},
      {"process API", std::string(scripts::kProcessApi)},
      {"shell API", std::string(scripts::kShellApi)},
  };
  // At least this many scripts are needed both for the indexing below and for the iterator that
  // skips the expected ones. More are allowed here, because the remainder is checked separately.
  ASSERT_GE(started.documentStart.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(started.documentStart[i], expected[i].second)
        << "script " << i << ", the " << expected[i].first;
  }
  // The updater registers at setup, after the window was made; its global API script is last.
  std::vector<std::string> rest(started.documentStart.begin() + expected.size(),
                                started.documentStart.end());
  std::vector<std::string> updater;
  // The script is optional. Without one the list stays empty, and then nothing may follow the
  // expected scripts.
  if (auto api = services::updater::makeUpdaterService()->globalApiScript())
    updater.push_back(*api);
  // Comparing the whole remainder also catches an extra script that neither list accounts for.
  EXPECT_EQ(rest, updater);
}

// Registers zeta, alpha and mid in an order that is not alphabetical, so the two orderings give
// different results: page scripts come out as zeta, mid and API scripts as alpha, zeta.
TEST(MainWindowScripts, ServiceScriptsComeInRegistrationOrderAndApiScriptsByName) {
  // A stand-alone service whose two scripts are set by the test; std::nullopt means that it
  // contributes none of that kind.
  class Scripted final : public ServicePlugin {
   public:
    Scripted(std::string name, std::optional<std::string> page, std::optional<std::string> api)
        : ServicePlugin(std::move(name)), page_(std::move(page)), api_(std::move(api)) {}
    std::optional<std::string> pageScript() const override { return page_; }
    std::optional<std::string> globalApiScript() const override { return api_; }

   private:
    std::optional<std::string> page_, api_;
  };
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(std::make_unique<Scripted>("zeta", "page zeta", "api zeta"));
  services.push_back(std::make_unique<Scripted>("alpha", std::nullopt, "api alpha"));
  services.push_back(std::make_unique<Scripted>("mid", "page mid", std::nullopt));
  const ServiceScripts collected = collectServiceScripts(services);
  // The service alpha has no page script and is left out, rather than adding an empty string.
  EXPECT_EQ(collected.pageScripts, (std::vector<std::string>{"page zeta", "page mid"}));
  EXPECT_EQ(collected.globalApiScripts, (std::vector<std::string>{"api alpha", "api zeta"}));

  PageScriptInputs inputs{
      .invokeKey = "k", .windowLabel = "w", .webviewLabel = "v", .services = collected};
  const auto withoutApi = documentStartScripts(inputs);
  // With globalApi left at its default, the list ends with the page scripts, each wrapped in a
  // function of its own.
  EXPECT_EQ(std::vector(withoutApi.end() - 2, withoutApi.end()),
            (std::vector<std::string>{wrapInFunction("page zeta"), wrapInFunction("page mid")}));
  inputs.globalApi = true;
  const auto withApi = documentStartScripts(inputs);
  // API scripts follow the page scripts and are added as they are, without the function wrapper.
  EXPECT_EQ(std::vector(withApi.end() - 2, withApi.end()),
            (std::vector<std::string>{"api alpha", "api zeta"}));
  // The global API object ends the combined bridge script, and only with the setting on.
  const std::size_t kCombined = 3;
  // Index 3 comes after the bootstrap, invoke and metadata scripts, the same order that the
  // product test above expects.
  EXPECT_EQ(withoutApi[kCombined].find(scripts::kNativeApi), std::string::npos);
  EXPECT_NE(withApi[kCombined].find(std::string(scripts::kNativeApi) + "\n"), std::string::npos);
}

}  // namespace
}  // namespace zora::app
