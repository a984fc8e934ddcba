/*
 * Pins the values of the product's built-in configuration and checks the code that consumes it:
 * the package identity, the owner-settings check and the resolution of a window's start URL. Tests
 * that need the configuration obtain their own from productConfig(), so a case can spoil one field
 * without affecting another test. Values that come from compiled settings are compared with those
 * constants, while the rest are written out literally.
 */
#include "app/product_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/compiled_settings.h"
#include "app/config_check.h"
#include "app/start_url.h"

namespace zora::app {
namespace {

using platform::TitleBarStyle;

TEST(ProductConfig, IdentityAndPackageDescription) {
  AppConfig config = productConfig();
  EXPECT_EQ(config.identity.productName, "Zoraradod");
  EXPECT_EQ(config.identity.version, "1.0.0");
  EXPECT_EQ(config.identity.identifier, "dav.uvarez.adida");
  EXPECT_FALSE(config.identity.executableName.has_value());

  // The identity repeats the configured name and version and adds the package fields.
  AppIdentity identity = productIdentity(config);
  EXPECT_EQ(identity.name, "Zoraradod");
  EXPECT_EQ(identity.version, "1.0.0");
  EXPECT_EQ(identity.authors, "nerivo");
  EXPECT_EQ(identity.description, "Zoraradod");
  EXPECT_EQ(identity.packageName, "ze-dodur-urirozo");
}

TEST(ProductConfig, OneMainWindowToCreate) {
  AppConfig config = productConfig();
  // The count is asserted first because front() on an empty list is undefined.
  ASSERT_EQ(config.windows.size(), 1u);
  const platform::WindowSpec& main = config.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.url.kind, platform::WindowUrl::Kind::AppPath);
  EXPECT_EQ(main.url.value, "index.html");
  EXPECT_EQ(main.title, "Zoraradod");
  EXPECT_EQ(main.width, 1440);
  EXPECT_EQ(main.height, 900);
  EXPECT_EQ(main.titleBarStyle, TitleBarStyle::Overlay);
  EXPECT_TRUE(main.hiddenTitle);
  EXPECT_FALSE(main.dragDropEnabled);
  EXPECT_FALSE(main.center);
  // Conditions are joined in this and the following lines, so a failure shows that one of the
  // group differs but not which one.
  EXPECT_FALSE(main.x || main.y || main.minWidth || main.maxWidth);
  EXPECT_TRUE(main.resizable && main.maximizable && main.minimizable && main.closable);
  EXPECT_TRUE(main.focus && main.visible && main.decorations && main.shadow);
  EXPECT_FALSE(main.fullscreen || main.maximized || main.transparent || main.alwaysOnTop);
  EXPECT_FALSE(main.zoomHotkeysEnabled || main.incognito || main.acceptFirstMouse);
  EXPECT_FALSE(main.devtools.has_value());
  EXPECT_FALSE(main.theme.has_value());
}

TEST(ProductConfig, SecurityPolicyNamesThePlatformDomain) {
  SecurityPolicy policy = productConfig().security;
  // The wildcard covers subdomains of the platform domain but, by the rules of CSP host matching,
  // not the bare domain itself.
  const std::string platformSource = std::string("https://*.") + settings::kPlatformDomain;
  const CspDirectives expected = {
      {"style-src", "'self' 'unsafe-inline' " + platformSource},
      {"default-src", "'self' " + platformSource},
      {"script-src", "'self' 'unsafe-eval' " + platformSource},
      {"connect-src", "'self' ipc: http://ipc.localhost " + platformSource},
      {"font-src", "'self' data: " + platformSource},
      {"img-src", "'self' data: " + platformSource},
  };
  EXPECT_EQ(policy.contentSecurityPolicy, expected);
  EXPECT_FALSE(policy.devContentSecurityPolicy.has_value());
  EXPECT_FALSE(policy.freezeObjectPrototype);
  EXPECT_EQ(policy.cspUnmodifiedDirectives, std::vector<std::string>{"style-src"});
  EXPECT_FALSE(policy.localFileScheme.enabled);
  EXPECT_TRUE(policy.localFileScheme.scope.empty());
  EXPECT_EQ(policy.isolationPattern, "brownfield");
  EXPECT_TRUE(policy.capabilityNames.empty());
  EXPECT_FALSE(policy.responseHeaders.has_value());
}

TEST(ProductConfig, ServiceSettingsReadNullForAbsentNames) {
  AppConfig config = productConfig();
  // A name without settings reads as JSON null instead of failing, and the empty name is treated
  // the same way.
  EXPECT_TRUE(config.serviceSettings("process").is_null());
  EXPECT_TRUE(config.serviceSettings("").is_null());
  EXPECT_TRUE(config.serviceSettings("log").is_null());
  EXPECT_EQ(config.serviceSettings("shell"), nlohmann::json({{"open", true}}));
  // Through this const reference operator[] cannot insert a missing key, so the keys read below
  // have to exist.
  const nlohmann::json& updater = config.serviceSettings("updater");
  EXPECT_EQ(updater["active"], true);
  EXPECT_EQ(updater["endpoints"],
            nlohmann::json::array({std::string(settings::kUpdateOrigin) +
                                   "/static-v2/suite/updates/desktop/latest.json"}));
  EXPECT_EQ(updater["pubkey"], settings::kUpdaterPubkey);
  // The comparison above uses the same constant on both sides and would not notice a shortened
  // key; the fixed length does.
  EXPECT_EQ(updater["pubkey"].get<std::string>().size(), 152u);
  EXPECT_EQ(updater["windows"], nlohmann::json({{"installMode", "passive"}}));
}

TEST(ProductConfig, FrontendAndPackaging) {
  AppConfig config = productConfig();
  EXPECT_EQ(config.frontend.frontendUrl, settings::kWebAppUrl);
  EXPECT_EQ(config.frontend.developmentUrl, "http://127.0.0.1:8000/");
  EXPECT_FALSE(config.frontend.beforeDevCommand || config.frontend.beforeBuildCommand);
  EXPECT_EQ(config.packaging.icons.size(), 5u);
  EXPECT_TRUE(config.packaging.externalPrograms.empty());
  EXPECT_TRUE(config.globalApi);
}

TEST(ProductConfig, MainWindowLoadsTheWebAppUrlNeverTheDevelopmentUrl) {
  AppConfig config = productConfig();
  // The window asks for "index.html", which stands for the frontend URL itself, so the result
  // equals that URL with nothing appended.
  auto url = resolveStartUrl(config.windows.front().url, config.frontend);
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, settings::kWebAppUrl);
}

TEST(ProductConfig, DefaultWindowIconIs32By32Rgba) {
  auto icon = defaultWindowIcon();
  // 32 × 32 pixels of 4 bytes each make 4096 bytes.
  ASSERT_EQ(icon.size(), 4096u);
  // Rows are stored one after another and alpha is the fourth byte of a pixel. For (16, 16) the
  // index is (16 * 32 + 16) * 4 + 3 = 2115.
  auto alphaAt = [&](int x, int y) { return icon[(y * kDefaultIconSide + x) * 4 + 3]; };
  EXPECT_EQ(alphaAt(16, 16), 255);  // opaque centre
  EXPECT_EQ(alphaAt(0, 0), 0);      // transparent corner
}

TEST(OwnerSettings, TheProductsOwnParse) {
  EXPECT_TRUE(checkOwnerSettings(productConfig()));
}

TEST(OwnerSettings, AMalformedOneIsNamedInTheRefusal) {
  // One setting to damage and the beginning of the message expected for it. The end is left open
  // because it carries the parser's own reason.
  struct Case {
    std::function<void(AppConfig&)> spoil;
    std::string refusalStart;
  };
  const std::vector<Case> cases = {
      {[](AppConfig& c) { c.identity.version = "1.0"; },
       "the version `1.0` is not a semantic version: "},
      {[](AppConfig& c) { c.identity.version = ""; }, "the version `` is not a semantic version: "},
      {[](AppConfig& c) { c.frontend.frontendUrl = "app.example"; },
       "the web-app URL `app.example` is not a URL: "},
      {[](AppConfig& c) { c.frontend.frontendUrl = "https://"; },
       "the web-app URL `https://` is not a URL: "},
      {[](AppConfig& c) { c.frontend.developmentUrl = "http://[::1"; },
       "the development URL `http://[::1` is not a URL: "},
  };
  for (const Case& c : cases) {
    // A new configuration for each case keeps the earlier damage out, so the refusal comes from
    // the one setting just spoiled.
    AppConfig config = productConfig();
    c.spoil(config);
    auto checked = checkOwnerSettings(config);
    // Asserted before error() is read, since there is no error to read when the check succeeds.
    ASSERT_FALSE(checked) << c.refusalStart;
    EXPECT_TRUE(checked.error().starts_with(c.refusalStart)) << checked.error();
    // The prefix test alone would accept a message that stops after the colon.
    EXPECT_GT(checked.error().size(), c.refusalStart.size()) << "the parser's reason is given";
  }
}

TEST(StartUrl, AppPathsJoinTheBaseAndDataUrlsAreRefused) {
  FrontendConfig frontend{"https://app.example/", "http://127.0.0.1:8000/", {}, {}};
  // Captures the frontend by reference, so the new base URL assigned further down applies to the
  // later calls.
  auto resolve = [&](platform::WindowUrl::Kind kind, const char* value) {
    platform::WindowSpec spec;
    spec.url = {kind, value};
    return resolveStartUrl(spec.url, frontend);
  };
  using Kind = platform::WindowUrl::Kind;
  // "index.html" returns the base URL unchanged, while another path is joined to it.
  EXPECT_EQ(resolve(Kind::AppPath, "index.html"), "https://app.example/");
  EXPECT_EQ(resolve(Kind::AppPath, "settings.html"), "https://app.example/settings.html");
  // Joining also normalises: "a/.." cancels out, the space becomes %20, and the query and fragment
  // are kept.
  EXPECT_EQ(resolve(Kind::AppPath, "a/../b c.html?x#y"), "https://app.example/b%20c.html?x#y");
  frontend.frontendUrl = "https://app.example/web/start?x=1";
  // The base comes back whole, including its query.
  EXPECT_EQ(resolve(Kind::AppPath, "index.html"), "https://app.example/web/start?x=1");
  // As in ordinary relative URL resolution, "next.html" replaces the last segment "start" and
  // drops the base's query.
  EXPECT_EQ(resolve(Kind::AppPath, "next.html"), "https://app.example/web/next.html");
  // An external URL is returned as given and ignores the base.
  EXPECT_EQ(resolve(Kind::External, "https://other.example/a?b"), "https://other.example/a?b");
  const std::string kDataRefused =
      "data URLs are not supported without the `webview-data-url` feature.";
  EXPECT_EQ(resolve(Kind::External, "data:text/html,hi").error(), kDataRefused);
  // The scheme is recognised regardless of case, so upper case does not get past the refusal.
  EXPECT_EQ(resolve(Kind::External, "DATA:text/html,hi").error(), kDataRefused);
}

}  // namespace
}  // namespace zora::app
