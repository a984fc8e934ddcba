// The updater's settings: what they accept, what they refuse, and the warning for endpoints that
// do not use https.

#include "services/updater/updater_settings.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "services/updater/updater_service.h"
#include "support/log.h"

namespace zora::services::updater {
namespace {

using nlohmann::json;

constexpr const char* kKey = "dW50cnVzdGVkIGNvbW1lbnQ=";
constexpr const char* kMarker = "[\x1b[33mWARNING\x1b[0m] ";

std::string warningFor(const std::string& url) {
  return std::string(kMarker) + "The updater endpoint \"" + url +
         "\" doesn't use `https` protocol. This is allowed in development but will fail in "
         "release builds.\n" +
         kMarker +
         "if this is a desired behavior, you can enable `dangerousInsecureTransportProtocol` in "
         "the plugin configuration\n";
}

TEST(UpdaterSettings, ReadsEveryKeyAndItsAliases) {
  auto settings = UpdaterSettings::parse({
      {"active", true},
      {"endpoints", {"https://u.example/latest.json", "http://127.0.0.1:8/{{target}}"}},
      {"pubkey", kKey},
      {"dangerous-insecure-transport-protocol", true},
      {"windows", {{"install-mode", "quiet"}, {"installer-args", {"/S", "/D=x"}}}},
      {"extraRootCa", "/tmp/roots.pem"},
  });
  ASSERT_TRUE(settings) << settings.error();
  ASSERT_EQ(settings->endpoints.size(), 2u);
  EXPECT_EQ(settings->endpoints[1].href(), "http://127.0.0.1:8/%7B%7Btarget%7D%7D");
  EXPECT_EQ(settings->pubkey, kKey);
  EXPECT_TRUE(settings->dangerousInsecureTransportProtocol);
  ASSERT_TRUE(settings->windows);
  EXPECT_EQ(settings->windows->installMode, InstallMode::Quiet);
  EXPECT_EQ(settings->windows->installerArgs, (std::vector<std::string>{"/S", "/D=x"}));
  EXPECT_EQ(settings->extraRootCa, "/tmp/roots.pem");

  auto defaults = UpdaterSettings::parse({{"pubkey", kKey}, {"extraRootCa", ""}});
  ASSERT_TRUE(defaults) << defaults.error();
  EXPECT_TRUE(defaults->endpoints.empty());
  EXPECT_FALSE(defaults->dangerousInsecureTransportProtocol);
  EXPECT_FALSE(defaults->windows);
  EXPECT_FALSE(defaults->extraRootCa);

  auto camel = UpdaterSettings::parse(
      {{"pubkey", kKey},
       {"dangerousInsecureTransportProtocol", true},
       {"windows", {{"installMode", "basicUi"}, {"installerArgs", json::array()}}}});
  ASSERT_TRUE(camel) << camel.error();
  EXPECT_TRUE(camel->dangerousInsecureTransportProtocol);
  EXPECT_EQ(camel->windows->installMode, InstallMode::BasicUi);
}

TEST(UpdaterSettings, RefusesWhatItCannotRead) {
  const std::pair<json, std::string> cases[] = {
      {json::object(), "missing field `pubkey`"},
      {{{"endpoints", {"https://u.example/"}}}, "missing field `pubkey`"},
      {nullptr, "invalid type: null, expected a map"},
      {{{"pubkey", 5}}, "invalid type: integer `5`, expected a string"},
      {{{"pubkey", kKey}, {"endpoints", "https://u.example/"}},
       R"(invalid type: string "https://u.example/", expected a sequence)"},
      {{{"pubkey", kKey}, {"endpoints", {"latest.json"}}}, "relative URL without a base"},
      {{{"pubkey", kKey}, {"dangerousInsecureTransportProtocol", "yes"}},
       R"(invalid type: string "yes", expected a boolean)"},
      {{{"pubkey", kKey},
        {"dangerousInsecureTransportProtocol", true},
        {"dangerous-insecure-transport-protocol", true}},
       "duplicate field `dangerousInsecureTransportProtocol`"},
      {{{"pubkey", kKey}, {"windows", {{"installMode", "silent"}}}},
       "unknown variant `silent`, expected one of `basicUi`, `quiet`, `passive`"},
      {{{"pubkey", kKey}, {"windows", {{"installMode", "quiet"}, {"install-mode", "quiet"}}}},
       "duplicate field `installMode`"},
      {{{"pubkey", kKey}, {"windows", {{"installerArgs", {1}}}}},
       "invalid type: integer `1`, expected a string"},
      {{{"pubkey", kKey}, {"windows", "passive"}},
       R"(invalid type: string "passive", expected a map)"},
  };
  for (const auto& [settings, error] : cases) {
    auto parsed = UpdaterSettings::parse(settings);
    ASSERT_FALSE(parsed) << settings.dump();
    EXPECT_EQ(parsed.error(), error) << settings.dump();
  }
}

TEST(UpdaterSettings, WarnsTwoLinesForEachEndpointWithoutHttps) {
  auto settings = UpdaterSettings::parse(
      {{"pubkey", kKey},
       {"endpoints", {"http://127.0.0.1:9/a", "https://u.example/", "ftp://u.example/b"}}});
  ASSERT_TRUE(settings) << settings.error();
  EXPECT_EQ(insecureEndpointWarnings(*settings),
            warningFor("http://127.0.0.1:9/a") + warningFor("ftp://u.example/b"));

  settings->dangerousInsecureTransportProtocol = true;
  EXPECT_EQ(insecureEndpointWarnings(*settings), "");
}

// What registering the service in an application prints and answers.
std::pair<std::string, std::expected<void, std::string>> registerWith(const json& settings) {
  log::uninstallSinkForTests();
  app::AppContext context = app::productContext();
  context.config.services["updater"] = settings;
  platform::headless::HeadlessPlatform platform;
  app::Application app(platform, std::move(context), "test-invoke-key-0123", {}, {});
  ::testing::internal::CaptureStderr();
  auto registered = app.registerService(makeUpdaterService());
  return {::testing::internal::GetCapturedStderr(), registered};
}

TEST(UpdaterSettings, TheServicePrintsTheWarningsWhenItStartsAndRefusesBadSettings) {
  auto [warned, registered] =
      registerWith({{"pubkey", kKey}, {"endpoints", {"http://127.0.0.1:9/latest.json"}}});
  EXPECT_TRUE(registered) << registered.error();
  EXPECT_EQ(warned, warningFor("http://127.0.0.1:9/latest.json"));

  auto [silent, silenced] = registerWith({{"pubkey", kKey},
                                          {"endpoints", {"http://127.0.0.1:9/latest.json"}},
                                          {"dangerous-insecure-transport-protocol", true}});
  EXPECT_TRUE(silenced);
  EXPECT_EQ(silent, "");

  auto [nothing, refused] = registerWith({{"endpoints", {"http://127.0.0.1:9/"}}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "failed to initialize plugin `updater`: missing field `pubkey`");
  EXPECT_EQ(nothing, "");
}

TEST(UpdaterSettings, TheProductsSettingsAreAcceptedWithoutWarning) {
  auto [warned, registered] = registerWith(app::productConfig().serviceSettings("updater"));
  EXPECT_TRUE(registered) << registered.error();
  EXPECT_EQ(warned, "");
}

}  // namespace
}  // namespace zora::services::updater
