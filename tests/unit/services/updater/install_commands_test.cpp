// "plugin:updater|install" and "plugin:updater|download_and_install" through the bridge: which
// registered objects they take, what they leave registered, and that a verified package ends up
// in place of the bundle.

#include <gtest/gtest.h>

#include <fstream>

#include "services/updater/update.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/services/updater/signed_update.h"
#include "tests/unit/services/updater/updater_app.h"

namespace zora::services::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::UpdaterApp;
using testing::updaterSettings;
using zora::testing::LocalHttpServer;
using zora::testing::MinisignPeer;
using zora::testing::Response;
using zora::testing::TemporaryDirectory;

// The text is dumped as JSON, so it arrives quoted and escaped: UnexpectedKeyId becomes error
// "UnexpectedKeyId".
std::string errorText(std::string_view text) {
  return "error " + json(text).dump();
}

// The stream is a temporary, so the file is flushed and closed before the function returns and can
// be packed or read at once.
void writeText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string readText(const fs::path& path) {
  return zora::testing::readFileText(path);
}

// Each test gets its own bundle, server and key pair. The usual path is appOffering(), then
// check() for the update's id, then download() for the package's id, since installing needs both
// ids.
class InstallCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without the signing
    // tool reports that reason and not a later, unrelated error.
    auto available = MinisignPeer::available();
    ASSERT_TRUE(available) << available.error();
    ASSERT_TRUE(peer_.generateKey());
    // The running bundle, with a file the new version no longer has.
    writeText(bundle() / "Contents/MacOS/ze-dodur-urirozo", "old program");
    writeText(bundle() / "Contents/old.txt", "old");
    // The new version, packed under another top-level name.
    const fs::path source = folder_.path() / "source";
    writeText(source / "Other.app/Contents/MacOS/ze-dodur-urirozo", "new program");
    writeText(source / "Other.app/Contents/new.txt", "new");
    const fs::path archive = folder_.path() / "package.tar.gz";
    auto packed = zora::testing::runBounded(
        {"tar", "-czf", archive.string(), "-C", source.string(), "Other.app"},
        std::chrono::seconds(30));
    // The result is tested before it is read: both a run without an exit status and a nonzero
    // status stop the test here.
    ASSERT_TRUE(packed && *packed == 0) << "tar failed";
    package_ = readText(archive);
  }

  fs::path bundle() const { return folder_.path() / "Apps/Zora.app"; }

  // An application running from the bundle, offered a package whose signature is `signature`.
  std::unique_ptr<UpdaterApp> appOffering(const std::string& served, const std::string& signature) {
    // The served bytes and the signature are separate arguments, so a test can offer a package
    // signed with another key. The public key in the settings is that of `peer_` in either case.
    server_.route("/package", Response::text(200, served));
    testing::routeOffer(server_, signature);
    // The application is told where its program is, not where the bundle is. The install tests
    // pass only when the bundle's root is worked out from that path.
    return std::make_unique<UpdaterApp>(
        updaterSettings({server_.url("/latest.json")}, testing::publicKeyBase64(peer_)),
        bundle() / "Contents/MacOS/ze-dodur-urirozo");
  }

  // An answer such as "ok 7" is cut after its first three characters and parsed as JSON. Any other
  // answer records a failure and gives 0, so the error text is never parsed.
  static ResourceId idIn(const std::string& answer) {
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    return answer.starts_with("ok ") ? json::parse(answer.substr(3)).get<ResourceId>() : 0;
  }

  // The answer to a check is an object, unlike the bare number of a download, so the id is read
  // from its `rid` key.
  static ResourceId check(UpdaterApp& app) {
    const std::string answer = app.call("plugin:updater|check", json::object());
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    return answer.starts_with("ok ") ? json::parse(answer.substr(3))["rid"].get<ResourceId>() : 0;
  }

  static ResourceId download(UpdaterApp& app, ResourceId rid) {
    return idIn(app.call("plugin:updater|download", {{"rid", rid}, {"onEvent", "__CHANNEL__:3"}}));
  }

  // Both files are needed to tell the bundles apart: old.txt exists only in the previous one,
  // while the program exists in both with different contents.
  void expectOldBundle() const {
    EXPECT_EQ(readText(bundle() / "Contents/old.txt"), "old");
    EXPECT_EQ(readText(bundle() / "Contents/MacOS/ze-dodur-urirozo"), "old program");
  }

  TemporaryDirectory folder_;
  LocalHttpServer server_;
  MinisignPeer peer_;
  std::string package_;
};

// The package's top-level folder is Other.app, yet its contents must end up under Zora.app, with
// no Other.app beside it.
TEST_F(InstallCommandsTest, InstallPutsThePackageInPlaceAndConsumesIt) {
  auto app = appOffering(package_, testing::minisignSignature(peer_, package_));
  const ResourceId rid = check(*app);
  const ResourceId bytesRid = download(*app, rid);

  EXPECT_EQ(app->call("plugin:updater|install", {{"updateRid", rid}, {"bytesRid", bytesRid}}),
            "ok null");
  EXPECT_EQ(readText(bundle() / "Contents/new.txt"), "new");
  EXPECT_EQ(readText(bundle() / "Contents/MacOS/ze-dodur-urirozo"), "new program");
  // The absent file shows that the bundle was replaced as a whole and not merged with the new one.
  EXPECT_FALSE(fs::exists(bundle() / "Contents/old.txt"));
  EXPECT_FALSE(fs::exists(folder_.path() / "Apps/Other.app"));

  // A successful install uses up the package but not the update. Repeating the call with the same
  // ids therefore fails on the package's id.
  EXPECT_FALSE(app->registry()->get<DownloadedPackage>(bytesRid));
  EXPECT_TRUE(app->registry()->get<Update>(rid));
  EXPECT_EQ(app->call("plugin:updater|install", {{"updateRid", rid}, {"bytesRid", bytesRid}}),
            errorText("The resource id " + std::to_string(bytesRid) + " is invalid."));
}

TEST_F(InstallCommandsTest, AFailedInstallKeepsThePackageForAnotherTry) {
  // The text is properly signed, so it passes verification during the download and the failure
  // comes from unpacking it in the install step.
  const std::string notGzip = "a verified package that is no gzip stream";
  auto app = appOffering(notGzip, testing::minisignSignature(peer_, notGzip));
  const ResourceId rid = check(*app);
  const ResourceId bytesRid = download(*app, rid);

  const std::string answer =
      app->call("plugin:updater|install", {{"updateRid", rid}, {"bytesRid", bytesRid}});
  EXPECT_TRUE(answer.starts_with("error ")) << answer;
  expectOldBundle();
  // Both objects stay registered after the failure, so a caller can try again without downloading.
  EXPECT_TRUE(app->registry()->get<DownloadedPackage>(bytesRid));
  EXPECT_TRUE(app->registry()->get<Update>(rid));
}

TEST_F(InstallCommandsTest, InstallTakesOnlyAnUpdateAndADownloadedPackage) {
  auto app = appOffering(package_, testing::minisignSignature(peer_, package_));
  const ResourceId rid = check(*app);
  const ResourceId bytesRid = download(*app, rid);
  const auto invalid = [](ResourceId id) {
    return errorText("The resource id " + std::to_string(id) + " is invalid.");
  };
  // Both ids are registered, but with the wrong type in the first two cases, and the answer is the
  // same as for an unknown id. The second case passes a valid update, so that the package's id is
  // the one refused.
  const std::pair<json, std::string> cases[] = {
      {{{"updateRid", bytesRid}, {"bytesRid", bytesRid}}, invalid(bytesRid)},
      {{{"updateRid", rid}, {"bytesRid", rid}}, invalid(rid)},
      {{{"updateRid", rid}},
       errorText("invalid args `bytesRid` for command `install`: command install missing required "
                 "key bytesRid")},
  };
  for (const auto& [args, answer] : cases) {
    EXPECT_EQ(app->call("plugin:updater|install", args), answer) << args.dump();
  }
  expectOldBundle();
  // The update and the package are both still there, so a refused call consumes neither.
  EXPECT_EQ(app->registry()->size(), 2u);
}

TEST_F(InstallCommandsTest, DownloadAndInstallRegistersNothing) {
  auto app = appOffering(package_, testing::minisignSignature(peer_, package_));
  const ResourceId rid = check(*app);
  EXPECT_EQ(app->call("plugin:updater|download_and_install",
                      {{"rid", rid}, {"onEvent", "__CHANNEL__:8"}, {"timeout", 20000}}),
            "ok null");
  // The last message on the channel has to be the finishing event.
  EXPECT_EQ(app->channelMessages(8).back(), R"(ok {"event":"Finished"})");
  EXPECT_EQ(readText(bundle() / "Contents/new.txt"), "new");
  // The one object left is the update from the check. Separate download and install calls would
  // have registered the package as a second one.
  EXPECT_EQ(app->registry()->size(), 1u);
}

TEST_F(InstallCommandsTest, DownloadAndInstallTouchesNothingWhenVerificationFails) {
  // This second key signs the package while the application knows only the first, so the bytes are
  // intact and just the key id differs.
  MinisignPeer other;
  ASSERT_TRUE(other.generateKey());
  auto app = appOffering(package_, testing::minisignSignature(other, package_));
  const ResourceId rid = check(*app);
  EXPECT_EQ(app->call("plugin:updater|download_and_install",
                      {{"rid", rid}, {"onEvent", "__CHANNEL__:8"}}),
            errorText("UnexpectedKeyId"));
  expectOldBundle();
  // The failed call leaves the update registered and adds no package.
  EXPECT_EQ(app->registry()->size(), 1u);
}

}  // namespace
}  // namespace zora::services::updater
