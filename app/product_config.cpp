/*
 * Holds the product's fixed settings and turns them into an AppContext. productContext() feeds
 * productConfig() to contextFor(), which checks the settings before it builds anything, then adds
 * the identity, icon, directories, command gate and page scripts. The gate and the scripts come
 * from the compiled-in grant and services, so a different configuration passed to contextFor()
 * does not change them.
 */
#include "app/product_config.h"

#include <cmath>

#include "app/compiled_settings.h"
#include "app/config_check.h"
#include "app/product_grant.h"
#include "app/product_services.h"
#include "bridge/authority_gate.h"
#include "support/panic.h"

namespace zora::app {
namespace {

using nlohmann::json;

platform::WindowSpec mainWindow() {
  platform::WindowSpec spec;
  spec.label = "main";
  spec.create = true;
  // resolveStartUrl() matches exactly this value and returns the front-end URL unchanged; another
  // path would be resolved against that URL.
  spec.url = {platform::WindowUrl::Kind::AppPath, "index.html"};
  spec.dragDropEnabled = false;
  spec.width = 1440;
  spec.height = 900;
  spec.title = "Zoraradod";
  spec.titleBarStyle = platform::TitleBarStyle::Overlay;
  spec.hiddenTitle = true;
  return spec;
}

SecurityPolicy securityPolicy() {
  // In a content security policy the leading wildcard matches subdomains at any depth, but not the
  // bare domain itself.
  const std::string platformSource = std::string("https://*.") + settings::kPlatformDomain;
  SecurityPolicy policy;
  policy.contentSecurityPolicy = {
      {"style-src", "'self' 'unsafe-inline' " + platformSource},
      {"default-src", "'self' " + platformSource},
      {"script-src", "'self' 'unsafe-eval' " + platformSource},
      {"connect-src", "'self' ipc: http://ipc.localhost " + platformSource},
      {"font-src", "'self' data: " + platformSource},
      {"img-src", "'self' data: " + platformSource},
  };
  // Browsers ignore 'unsafe-inline' once the same directive also holds a nonce or a hash, so
  // adding one to style-src would switch inline styles off.
  policy.cspUnmodifiedDirectives = {"style-src"};
  return policy;
}

json servicesSettings() {
  // The doubled braces matter: {{"open", true}} becomes a JSON object, while {"open", true} alone
  // would become a two-element array.
  return {
      {"log", nullptr},
      {"shell", {{"open", true}}},
      {"updater",
       {{"active", true},
        {"endpoints",
         {std::string(settings::kUpdateOrigin) + "/static-v2/suite/updates/desktop/latest.json"}},
        {"pubkey", settings::kUpdaterPubkey},
        {"extraRootCa", settings::kExtraRootCa},
        {"windows", {{"installMode", "passive"}}}}},
  };
}

}  // namespace

AppConfig productConfig() {
  AppConfig config;
  config.identity = {settings::kProductName, settings::kVersion, settings::kIdentifier,
                     std::nullopt};
  config.windows = {mainWindow()};
  config.security = securityPolicy();
  config.frontend = {settings::kWebAppUrl, "http://127.0.0.1:8000/", std::nullopt, std::nullopt};
  config.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                            "icons/icon.icns", "icons/icon.ico"};
  config.services = servicesSettings();
  config.globalApi = true;
  return config;
}

AppIdentity productIdentity(const AppConfig& config) {
  return {config.identity.productName, config.identity.version, "nerivo", "Zoraradod",
          "ze-dodur-urirozo"};
}

// A filled disc in the product's blue on a transparent ground, with a soft edge.
std::vector<std::uint8_t> defaultWindowIcon() {
  std::vector<std::uint8_t> rgba;
  rgba.reserve(kDefaultIconSide * kDefaultIconSide * 4);
  const double center = (kDefaultIconSide - 1) / 2.0;
  // With a side of 32 the centre is 15.5 and the radius 15, which leaves a transparent margin at
  // the border.
  const double radius = kDefaultIconSide / 2.0 - 1;
  for (int y = 0; y < kDefaultIconSide; ++y) {
    for (int x = 0; x < kDefaultIconSide; ++x) {
      double distance = std::hypot(x - center, y - center);
      // Coverage falls from 1 at distance 14.5 to 0 at 15.5, a ramp one pixel wide. Pixel (1, 15)
      // lies about 14.51 from the centre, giving 0.991 and alpha 252; pixel (0, 15) lies about
      // 15.51 away and is clamped to 0.
      double coverage = std::clamp(radius - distance + 0.5, 0.0, 1.0);
      rgba.insert(rgba.end(), {0x2b, 0x6c, 0xd4, static_cast<std::uint8_t>(coverage * 255)});
    }
  }
  return rgba;
}

AppContext productContext() {
  return contextFor(productConfig());
}

AppContext contextFor(AppConfig config) {
  if (auto checked = checkOwnerSettings(config); !checked) panic(checked.error());
  AppContext context;
  context.config = std::move(config);
  // The parameter has been moved from by now, so this and the directories below must read
  // context.config.
  context.identity = productIdentity(context.config);
  context.defaultWindowIcon = defaultWindowIcon();
  context.directories = platform::currentDirectoryEnvironment(context.config.identity.identifier);
  context.commandGate =
      std::make_shared<AuthorityGate>(std::make_shared<const acl::Authority>(productGrant()));
  context.serviceScripts = productServiceScripts();
  return context;
}

}  // namespace zora::app
