// "plugin:updater|download" through the bridge: progress on the page channel, what the download
// inherits from the check, and the signature check against packages signed by the minisign tool.

#include <gtest/gtest.h>

#include "services/updater/update.h"
#include "support/base64.h"
#include "support/random.h"
#include "tests/unit/fakes/local_http_proxy.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/services/updater/signed_update.h"
#include "tests/unit/services/updater/updater_app.h"

namespace zora::services::updater {
namespace {

using nlohmann::json;
using testing::headerPairs;
using testing::UpdaterApp;
using testing::updaterSettings;
using zora::testing::LocalHttpProxy;
using zora::testing::LocalHttpServer;
using zora::testing::MinisignPeer;
using zora::testing::Response;

// Plays a page that calls the updater's check and download commands against a local HTTP server,
// then compares the answers, the channel messages and the requests received. A test routes
// /package, builds an app whose offer carries a chosen signature, runs check for an update's
// resource id and hands that id to download. The download helper names this one channel each time,
// so a test can read the progress back from the app once the call has answered. Server, key and
// package belong to the fixture.
constexpr std::uint32_t kChannel = 41;

// The answer of a refused or failed call: the message is encoded as JSON, so InvalidSignature
// becomes error "InvalidSignature", quotes included, and any quotes inside the text are escaped.
std::string errorText(std::string_view text) {
  return "error " + json(text).dump();
}

// The progress messages of a body delivered in pieces of these sizes.
std::vector<std::string> progressFor(std::optional<std::size_t> contentLength,
                                     const std::vector<std::size_t>& chunks) {
  std::vector<std::string> texts;
  const std::string length = contentLength ? std::to_string(*contentLength) : "null";
  // Started is expected only once a piece of the body arrives, so with no chunks the content
  // length is unused and Finished stands alone.
  if (!chunks.empty())
    texts.push_back(R"(ok {"event":"Started","data":{"contentLength":)" + length + "}}");
  for (std::size_t chunk : chunks) {
    texts.push_back(R"(ok {"event":"Progress","data":{"chunkLength":)" + std::to_string(chunk) +
                    "}}");
  }
  texts.push_back(R"(ok {"event":"Finished"})");
  return texts;
}

std::string asText(std::span<const std::uint8_t> bytes) {
  return {bytes.begin(), bytes.end()};
}

// A body in pieces that reach the client one by one.
Response inPieces(const std::string& body, const std::vector<std::size_t>& sizes,
                  Response::Framing framing = Response::Framing::ContentLength) {
  Response response;
  std::size_t at = 0;
  for (std::size_t size : sizes) {
    // The sizes have to add up to the body, as 4096 + 4096 + 100 = 8292 does. A smaller sum leaves
    // the tail out of the response, and a start past the end makes substr throw.
    response.pieces.push_back(body.substr(at, size));
    at += size;
  }
  // The pause keeps neighbouring pieces from being read together, which would merge two expected
  // Progress messages into one.
  response.pause = std::chrono::milliseconds(100);
  response.framing = framing;
  return response;
}

class UpdateDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto available = MinisignPeer::available();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on without the tool
    // or without a key.
    ASSERT_TRUE(available) << available.error();
    auto generated = peer_.generateKey();
    ASSERT_TRUE(generated) << generated.error();
    // The tests rely on this length: their piece sizes add up to 8292, and one of them alters the
    // byte at index 5000. Change them together.
    package_.resize(8292);
    ASSERT_TRUE(random::fill(package_));
  }

  std::string packageText() const { return asText(package_); }

  std::string signatureOf(const std::string& bytes, bool legacy = false) {
    return testing::minisignSignature(peer_, bytes, legacy);
  }

  // An application whose endpoint offers 1.0.1 with this signature of the package at /package.
  std::unique_ptr<UpdaterApp> appOffering(const std::string& signature) {
    // The offer is routed before the app exists, and the settings carry the public key of peer_. A
    // signature made by another peer therefore reaches the app as a mismatch with its configured
    // key.
    testing::routeOffer(server_, signature);
    return std::make_unique<UpdaterApp>(
        updaterSettings({server_.url("/latest.json")}, testing::publicKeyBase64(peer_)));
  }

  static ResourceId check(UpdaterApp& app, const json& args = json::object()) {
    const std::string answer = app.call("plugin:updater|check", args);
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    // Skips the three characters of "ok " and reads the update's id from the JSON. A failed check
    // is recorded above and yields 0, since a function that returns a value cannot use the ASSERT
    // macros.
    return answer.starts_with("ok ") ? json::parse(answer.substr(3))["rid"].get<ResourceId>() : 0;
  }

  static std::string download(UpdaterApp& app, ResourceId rid, json args = json::object()) {
    // The arguments are a copy, so filling in the id and channel leaves the caller's object alone.
    // Both keys are overwritten, which is why tests of bad ids or a missing channel call the
    // command directly.
    args["rid"] = rid;
    args["onEvent"] = "__CHANNEL__:" + std::to_string(kChannel);
    return app.call("plugin:updater|download", args);
  }

  // The package registered under the id a successful download answered with.
  static std::string registeredPackage(UpdaterApp& app, const std::string& answer) {
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    // The expectation above does not stop the function, so this return keeps an error text from
    // reaching stoul, which would throw. The empty string then fails the caller's comparison as
    // well.
    if (!answer.starts_with("ok ")) return "";
    auto package = app.registry()->get<DownloadedPackage>(std::stoul(answer.substr(3)));
    EXPECT_TRUE(package) << package.error();
    return package ? asText((*package)->bytes()) : "";
  }

  std::vector<zora::testing::ReceivedRequest> packageRequests() const {
    std::vector<zora::testing::ReceivedRequest> found;
    for (const auto& request : server_.requests()) {
      // The same server also answers the update check, so its log is narrowed to the package path.
      if (request.path() == "/package") found.push_back(request);
    }
    return found;
  }

  LocalHttpServer server_;
  MinisignPeer peer_;
  std::vector<std::uint8_t> package_;
};

TEST_F(UpdateDownloadTest, StreamsProgressPerChunkAndRegistersTheVerifiedPackage) {
  server_.route("/package", inPieces(packageText(), {4096, 4096, 100}));
  auto app = appOffering(signatureOf(packageText()));
  const ResourceId rid = check(*app);

  const std::string answer = download(*app, rid);
  EXPECT_EQ(app->channelMessages(kChannel), progressFor(8292, {4096, 4096, 100}));
  EXPECT_EQ(registeredPackage(*app, answer), packageText());
  // One entry is the update that check registered, the other the package.
  EXPECT_EQ(app->registry()->size(), 2u);

  // Each download is made afresh and registered on its own.
  const std::string again = download(*app, rid);
  EXPECT_NE(again, answer);
  EXPECT_EQ(registeredPackage(*app, again), packageText());
  EXPECT_EQ(app->registry()->size(), 3u);
}

TEST_F(UpdateDownloadTest, WithoutAContentLengthStartedCarriesNull) {
  server_.route("/package", inPieces(packageText(), {5000, 3292}, Response::Framing::Chunked));
  auto app = appOffering(signatureOf(packageText()));
  EXPECT_EQ(registeredPackage(*app, download(*app, check(*app))), packageText());
  EXPECT_EQ(app->channelMessages(kChannel), progressFor(std::nullopt, {5000, 3292}));
}

TEST_F(UpdateDownloadTest, AnEmptyBodyOnlyFinishesAndThenFailsVerification) {
  server_.route("/package", Response::text(200, ""));
  auto app = appOffering(signatureOf(packageText()));
  EXPECT_EQ(download(*app, check(*app)), errorText("InvalidSignature"));
  // The length of 0 has no effect on the expected list, which is just Finished: the transfer
  // completes normally and the signature check rejects the empty package afterwards.
  EXPECT_EQ(app->channelMessages(kChannel), progressFor(0, {}));
  EXPECT_EQ(app->registry()->size(), 1u);
}

TEST_F(UpdateDownloadTest, AStatusOutside2xxFailsWithItsReasonAndSendsNothing) {
  const std::pair<int, std::string> cases[] = {
      {404, "`Download request failed with status: 404 Not Found`"},
      {500, "`Download request failed with status: 500 Internal Server Error`"},
      {599, "`Download request failed with status: 599 <unknown status code>`"},
  };
  for (const auto& [status, message] : cases) {
    server_.route("/package", Response::text(status, "nothing here"));
    // A new app for each status starts with an empty channel and registry, so the single entry
    // expected below is this round's update.
    auto app = appOffering(signatureOf(packageText()));
    EXPECT_EQ(download(*app, check(*app)), errorText(message));
    EXPECT_TRUE(app->channelMessages(kChannel).empty());
    EXPECT_EQ(app->registry()->size(), 1u);
  }
}

TEST_F(UpdateDownloadTest, AcceptsOnlyPackagesSignedWithTheConfiguredKey) {
  MinisignPeer other;
  ASSERT_TRUE(other.generateKey());
  std::string tampered = packageText();
  // Flips the lowest bit of one byte, so the length and therefore the transfer stay the same and
  // only the signature check can notice.
  tampered[5000] = static_cast<char>(tampered[5000] ^ 1);
  struct Case {
    std::string name;
    std::string served;
    std::string signature;
    std::string answer;  // "" for success
  };
  // The undecoded signature file begins with "untrusted comment:", whose first nine letters are
  // valid base64 symbols; the space, code 32, at offset 9 is the first that is not. "/w==" is
  // proper base64 but decodes to the single byte 0xFF, which cannot occur in UTF-8.
  const std::vector<Case> cases = {
      {"prehashed", packageText(), signatureOf(packageText()), ""},
      {"legacy", packageText(), signatureOf(packageText(), true), ""},
      {"altered by one byte", tampered, signatureOf(packageText()), "InvalidSignature"},
      {"signed with another key", packageText(), testing::minisignSignature(other, packageText()),
       "UnexpectedKeyId"},
      {"the signature file instead of its base64", packageText(),
       asText(base64::decode(signatureOf(packageText())).value()), "Invalid symbol 32, offset 9."},
      {"base64 of bytes that are not UTF-8", packageText(), "/w==",
       "The signature /w== could not be decoded, please check if it is a valid base64 string. "
       "The signature must be the contents of the .sig file that the packaging tool produced, "
       "given as a string."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.route("/package", Response::text(200, c.served));
    auto app = appOffering(c.signature);
    const std::string answer = download(*app, check(*app));
    // Finished comes last even in the failing cases, because the signature is examined after the
    // whole body has arrived, malformed base64 included.
    EXPECT_EQ(app->channelMessages(kChannel).back(), R"(ok {"event":"Finished"})");
    if (c.answer.empty()) {
      EXPECT_EQ(registeredPackage(*app, answer), c.served);
    } else {
      EXPECT_EQ(answer, errorText(c.answer));
      EXPECT_EQ(app->registry()->size(), 1u);
    }
  }
}

TEST_F(UpdateDownloadTest, HeadersAndProxyComeFromTheCheckUnlessTheDownloadGivesItsOwnHeaders) {
  server_.route("/package", Response::text(200, packageText()));
  LocalHttpProxy proxy;
  auto app = appOffering(signatureOf(packageText()));
  const ResourceId rid =
      check(*app, {{"headers", headerPairs({{"X-Check", "1"}, {"Accept", "text/html"}})},
                   {"proxy", proxy.url()}});

  registeredPackage(*app, download(*app, rid));
  registeredPackage(
      *app,
      download(*app, rid,
               {{"headers", headerPairs({{"X-Down", "a"}, {"x-down", "b"}, {"Accept", "*/*"}})}}));
  const auto requests = packageRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].values("X-Check"), std::vector<std::string>{"1"});
  EXPECT_TRUE(requests[0].values("X-Down").empty());
  EXPECT_TRUE(requests[1].values("X-Check").empty()) << "the download's headers replace all";
  // Both values arrive although the names differ in case: a download's repeated names are sent on,
  // not merged.
  EXPECT_EQ(requests[1].values("X-Down"), (std::vector<std::string>{"a", "b"}));
  for (const auto& request : requests) {
    // The Accept given to the check and the one given to the download are both overridden.
    EXPECT_EQ(request.values("Accept"), std::vector<std::string>{"application/octet-stream"});
    EXPECT_EQ(request.values("User-Agent"), std::vector<std::string>{"zoraradod-updater/1.0.0"});
  }
  std::size_t proxied = 0;
  // Adds 1 for each match. A plain-http request to a proxy carries the full URL as its target, and
  // comparing it with the package URL leaves out a check sent the same way.
  for (const auto& request : proxy.requests()) proxied += request.target == server_.url("/package");
  EXPECT_EQ(proxied, 2u);
}

TEST_F(UpdateDownloadTest, TheChecksTimeoutBoundsADownloadThatGivesNone) {
  Response stalling = Response::text(200, packageText());
  // The server goes quiet after 10 bytes, so each download reports Started and one chunk of 10 and
  // can then end only through a time limit.
  stalling.stallAfter = 10;
  server_.route("/package", stalling);
  auto app = appOffering(signatureOf(packageText()));
  const std::string cut = R"(ok {"event":"Progress","data":{"chunkLength":10}})";

  const auto started = std::chrono::steady_clock::now();
  // First the limit of 400 comes from the check alone; the second call checks without one and
  // gives 300 to the download itself.
  EXPECT_EQ(download(*app, check(*app, {{"timeout", 400}})),
            errorText("error decoding response body"));
  EXPECT_EQ(download(*app, check(*app), {{"timeout", 300}}),
            errorText("error decoding response body"));
  // Generous for a loaded machine; without a limit the calls would hang until the harness gives
  // up on them.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  const auto messages = app->channelMessages(kChannel);
  // Both downloads share the channel, so the list holds Started and Progress twice, and no
  // Finished for a body that was cut off.
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[1], cut);
  EXPECT_EQ(messages[3], cut);
  EXPECT_EQ(app->registry()->size(), 2u) << "the two updates, no package";
}

TEST_F(UpdateDownloadTest, RefusedCallsSendNoRequest) {
  server_.route("/package", Response::text(200, packageText()));
  auto app = appOffering(signatureOf(packageText()));
  const ResourceId rid = check(*app);
  const std::string answer = download(*app, rid);
  // A live id of the wrong kind: it names a package in the same registry, where download needs an
  // update.
  const ResourceId packageRid = static_cast<ResourceId>(std::stoul(answer.substr(3)));
  const std::size_t requestsBefore = packageRequests().size();

  const std::pair<json, std::string> cases[] = {
      {{{"rid", packageRid}, {"onEvent", "__CHANNEL__:1"}},
       "The resource id " + std::to_string(packageRid) + " is invalid."},
      {{{"rid", rid}, {"onEvent", "__CHANNEL__:1"}, {"headers", headerPairs({{"X A", "1"}})}},
       "invalid HTTP header name"},
      {{{"rid", rid}, {"onEvent", "__CHANNEL__:1"}, {"headers", headerPairs({{"X-A", "\r"}})}},
       "failed to parse header value"},
      {{{"rid", rid}},
       "invalid args `onEvent` for command `download`: command download missing "
       "required key onEvent"},
      {{{"rid", -1}, {"onEvent", "__CHANNEL__:1"}},
       "invalid args `rid` for command `download`: invalid value: integer `-1`, expected u32"},
  };
  for (const auto& [args, message] : cases) {
    EXPECT_EQ(app->call("plugin:updater|download", args), errorText(message)) << args.dump();
  }
  // The earlier successful download is in both counts, so equality means that none of the refused
  // calls reached the server.
  EXPECT_EQ(packageRequests().size(), requestsBefore);
  EXPECT_EQ(app->registry()->size(), 2u);
}

}  // namespace
}  // namespace zora::services::updater
