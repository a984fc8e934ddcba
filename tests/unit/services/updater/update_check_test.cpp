// "plugin:updater|check" through the bridge against local endpoints: the order in which endpoints
// are tried, the decision whether the offer is newer, the requests it sends and the records it
// writes.

#include <gtest/gtest.h>

#include "services/updater/update.h"
#include "tests/unit/fakes/local_http_proxy.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/fakes/test_certificates.h"
#include "tests/unit/services/updater/updater_app.h"
#include "tests/unit/support/minisign_peer.h"

namespace zora::services::updater {
namespace {

using nlohmann::json;
using testing::headerPairs;
using testing::UpdaterApp;
using testing::updaterSettings;
using zora::testing::LocalHttpProxy;
using zora::testing::LocalHttpServer;
using zora::testing::Response;

// Runs the check command in an UpdaterApp against HTTP servers that the tests start, and compares
// the answer, which is "ok " or "error " followed by JSON. The tests also look at what a check
// leaves behind: the requests the servers received, the updates in the app's registry and the
// records written. Options are checked before any request, then endpoints are tried in order, then
// the version is compared, and the platform entry is looked up last. A server has to exist before
// the settings are built, because its URL goes into them.
constexpr const char* kNoUpdate =
    R"(ok {"rid":null,"available":false,"currentVersion":"","version":"","date":null,"body":null,"rawJson":null})";

// The version goes in unchanged, so a leading "v" is still there in rawJson. This is the dynamic
// form, whose single entry serves whichever platform asks.
std::string manifest(std::string_view version) {
  return json{{"version", version},
              {"notes", "fixes"},
              {"pub_date", "2020-06-22T19:25:57Z"},
              {"url", "https://d.example/p.tar.gz"},
              {"signature", "c2ln"}}
      .dump();
}

Response json200(std::string body) {
  Response response = Response::text(200, std::move(body));
  response.headers.emplace_back("Content-Type", "application/json");
  return response;
}

Response noContent() {
  Response response;
  response.status = 204;
  return response;
}

// Holds the connection open without answering, until the client gives up.
Response stalled() {
  Response response;
  // Callers pair this with a timeout argument of 200 or 300 milliseconds, which bounds the wait.
  response.stallBeforeHead = true;
  return response;
}

// The answer's JSON, when it is a success.
json okJson(const std::string& answer) {
  // The ASSERT_ macros need a void function, so an unexpected answer is reported here and then
  // replaced by null JSON instead of being parsed. substr(3) drops "ok ".
  EXPECT_TRUE(answer.starts_with("ok ")) << answer;
  return answer.starts_with("ok ") ? json::parse(answer.substr(3)) : json();
}

// The error arrives as a JSON string, so dump() adds the quotes and escapes any quotes inside the
// text.
std::string errorText(std::string_view text) {
  return "error " + json(text).dump();
}

// GoogleTest builds a new fixture for each test, so routes and received requests do not carry over
// from one test to the next.
class UpdateCheckTest : public ::testing::Test {
 protected:
  LocalHttpServer first_;
  LocalHttpServer second_;
};

TEST_F(UpdateCheckTest, AnOfferIsRegisteredAndDescribedInTheMetadata) {
  first_.route("/latest.json", json200(manifest("v1.0.1")));
  UpdaterApp app(updaterSettings({first_.url("/latest.json")}));
  const json metadata = okJson(app.call("plugin:updater|check", json::object()));
  ASSERT_TRUE(metadata["rid"].is_number_unsigned()) << metadata;
  // The rid is copied from the answer, because the test does not rely on a particular number.
  const json expected = {
      {"rid", metadata["rid"]},
      {"available", true},
      {"currentVersion", "1.0.0"},
      {"version", "1.0.1"},
      {"date", "2020-06-22 19:25:57.0 +00:00:00"},
      {"body", "fixes"},
      {"rawJson", json::parse(manifest("v1.0.1"))},
  };
  EXPECT_EQ(metadata, expected);
  std::vector<std::string> keys;
  // nlohmann::json sorts its keys, so the order in which they were sent shows only through
  // ordered_json. This line runs a second check, which is why the registry holds two updates at
  // the end.
  const auto ordered =
      nlohmann::ordered_json::parse(app.call("plugin:updater|check", json::object()).substr(3));
  for (const auto& [key, value] : ordered.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"rid", "available", "currentVersion", "version", "date",
                                            "body", "rawJson"}));

  // The rid leads back to the registered update, which keeps the package URL, the signature and
  // the bundle path.
  auto update = app.registry()->get<Update>(metadata["rid"].get<ResourceId>());
  ASSERT_TRUE(update) << update.error();
  EXPECT_EQ((*update)->data().downloadUrl, "https://d.example/p.tar.gz");
  EXPECT_EQ((*update)->data().signature, "c2ln");
  EXPECT_EQ((*update)->data().bundlePath, "/opt/zora/Zora.app");
  EXPECT_EQ(app.registry()->size(), 2u) << "each check registers its own update";
}

TEST_F(UpdateCheckTest, OffersOnlyANewerVersion) {
  // The installed version is 1.0.0, and an empty second value means no offer. Build metadata
  // counts here, although SemVer precedence ignores it: 1.0.0+1 and even 1.0.0+0 are offered over
  // 1.0.0. The pre-release 1.0.0-beta.1 sorts below 1.0.0 and is not.
  const std::pair<std::string, std::string> cases[] = {
      {"v1.0.1", "1.0.1"},  {"1.0.0", ""}, {"1.0.0-beta.1", ""},   {"1.0.0+1", "1.0.0+1"},
      {"vv2.0.0", "2.0.0"}, {"0.9.9", ""}, {"1.0.0+0", "1.0.0+0"},
  };
  for (const auto& [offered, version] : cases) {
    // A new server and app for each row keep the registry count to that row's own check.
    LocalHttpServer server;
    server.route("/latest.json", json200(manifest(offered)));
    UpdaterApp app(updaterSettings({server.url("/latest.json")}));
    const std::string answer = app.call("plugin:updater|check", json::object());
    if (version.empty()) {
      EXPECT_EQ(answer, kNoUpdate) << offered;
      EXPECT_EQ(app.registry()->size(), 0u) << offered;
    } else {
      EXPECT_EQ(okJson(answer)["version"], version) << offered;
    }
  }
}

TEST_F(UpdateCheckTest, EndpointsAreTriedInOrderUntilOneGivesAManifest) {
  struct Case {
    std::string name;
    Response first;
    Response second;
    // When empty, the timeout argument is left out of the call altogether.
    std::optional<std::chrono::milliseconds> timeout;
    std::string answer;  // with "<first>" and "<second>" for the endpoints' URLs
    bool secondAsked;
  };
  const std::string offer = "offer 1.0.1";
  // An endpoint can end the check, as 204 or a 200 with a body that is no JSON does. It can pass
  // on to the next and leave an error, as a timeout or an invalid manifest does; that error
  // survives a later 404 or 500. Or it can pass on without one, as an unsuccessful status does.
  // The general "Could not fetch" text appears when no endpoint left an error, as with 500 and
  // then 503.
  const std::vector<Case> cases = {
      {"204 ends the check", noContent(), json200(manifest("1.0.1")), {}, kNoUpdate, false},
      {"a timeout, then 404: the first's error", stalled(), Response::text(404, "no"),
       std::chrono::milliseconds(300), errorText("error sending request for url (<first>)"), true},
      {"404, then a timeout: the second's error", Response::text(404, "no"), stalled(),
       std::chrono::milliseconds(300), errorText("error sending request for url (<second>)"), true},
      {"an invalid manifest, then a valid one: the offer",
       json200(R"({"version":"1.0.1"})"),
       json200(manifest("1.0.1")),
       {},
       offer,
       true},
      {"an invalid manifest, then 500: its error",
       json200(R"({"version":"1.0.1"})"),
       Response::text(500, "down"),
       {},
       errorText("the `url` field was not set on the updater response"),
       true},
      {"all 500",
       Response::text(500, "down"),
       Response::text(503, "down"),
       {},
       errorText("Could not fetch a valid release JSON from the remote"),
       true},
      {"an empty 200 ends the check",
       Response::text(200, ""),
       json200(manifest("1.0.1")),
       {},
       errorText("error decoding response body"),
       false},
      {"a 200 that is no JSON ends the check",
       Response::text(200, "<html>"),
       json200(manifest("1.0.1")),
       {},
       errorText("error decoding response body"),
       false},
      {"a redirect to the manifest is followed",
       Response::redirect(302, "<second>"),
       json200(manifest("1.0.1")),
       {},
       offer,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer first;
    LocalHttpServer second;
    // The table is written before the servers exist, so it uses markers that are replaced once
    // their URLs are known. The text is taken by value, which leaves the table's own strings
    // unchanged.
    auto place = [&](std::string text) {
      for (const auto& [marker, url] :
           {std::pair{std::string("<first>"), first.url("/a.json")},
            std::pair{std::string("<second>"), second.url("/b.json")}}) {
        // Each pass replaces one marker with a URL that does not contain it, so searching again
        // from the start comes to an end.
        for (std::size_t at; (at = text.find(marker)) != std::string::npos;) {
          text.replace(at, marker.size(), url);
        }
      }
      return text;
    };
    Response firstResponse = c.first;
    // The rows are const, so a copy is changed. This gives the redirect row a real URL as its
    // target.
    for (auto& [name, value] : firstResponse.headers) value = place(value);
    first.route("/a.json", firstResponse);
    second.route("/b.json", c.second);
    UpdaterApp app(updaterSettings({first.url("/a.json"), second.url("/b.json")}));
    json args = json::object();
    if (c.timeout) args["timeout"] = c.timeout->count();
    const std::string answer = app.call("plugin:updater|check", args);
    // The offer string is a flag and not an answer to compare, since a real offer carries a rid
    // that the table cannot know.
    if (c.answer == offer) {
      EXPECT_EQ(okJson(answer)["version"], "1.0.1");
      EXPECT_EQ(app.registry()->size(), 1u);
    } else {
      EXPECT_EQ(answer, place(c.answer));
      EXPECT_EQ(app.registry()->size(), 0u);
    }
    // Where the first endpoint ends the check, the second must not have received a single request.
    EXPECT_EQ(second.requests().empty(), !c.secondAsked);
  }
}

TEST_F(UpdateCheckTest, WritesARecordForEveryStep) {
  LocalHttpServer third;
  // The three endpoints fail at the status, fail at the manifest and succeed, so one check passes
  // through all the kinds of record compared below.
  first_.route("/a.json", Response::text(404, "no"));
  second_.route("/b.json", json200(R"({"url":"https://d.example/"})"));
  third.route(
      "/c.json",
      json200(
          R"({"version":"1.0.1","platforms":{"linux-x86_64":{"url":"https://d.example/","signature":"s"}}})"));
  UpdaterApp app(
      updaterSettings({first_.url("/a.json"), second_.url("/b.json"), third.url("/c.json")}));
  okJson(app.call("plugin:updater|check", json::object()));
  // The 404 leaves an error but no "update response" record. The second body is valid JSON, so it
  // is recorded before reading it as a manifest fails. Bodies are recorded from the parsed value
  // with sorted keys: the third sent "version" first, but its record begins with "platforms".
  EXPECT_EQ(
      app.records(),
      (std::vector<std::string>{
          "DEBUG checking for updates " + first_.url("/a.json"),
          "ERROR update endpoint did not respond with a successful status code",
          "DEBUG checking for updates " + second_.url("/b.json"),
          R"(DEBUG update response: {"url":"https://d.example/"})",
          "ERROR failed to deserialize update response: missing field `version`",
          "DEBUG checking for updates " + third.url("/c.json"),
          R"(DEBUG update response: {"platforms":{"linux-x86_64":{"signature":"s","url":"https://d.example/"}},"version":"1.0.1"})",
          R"(DEBUG parsed release response ReleaseManifest { version: "1.0.1", notes: None, )"
          R"(pub_date: None, platforms: { "linux-x86_64": { url: "https://d.example/", )"
          R"(signature: "s" } } })",
      }));

  // A separate app starts with no records, so the list holds just this check's two lines. A 204 is
  // recorded at DEBUG and not as an error.
  LocalHttpServer empty;
  empty.route("/d.json", noContent());
  UpdaterApp quiet(updaterSettings({empty.url("/d.json")}));
  EXPECT_EQ(quiet.call("plugin:updater|check", {{"timeout", 5000}}), kNoUpdate);
  EXPECT_EQ(quiet.records(), (std::vector<std::string>{
                                 "DEBUG checking for updates " + empty.url("/d.json"),
                                 "DEBUG update endpoint returned 204 No Content",
                             }));

  LocalHttpServer silent;
  silent.route("/e.json", stalled());
  UpdaterApp failing(updaterSettings({silent.url("/e.json")}));
  EXPECT_EQ(failing.call("plugin:updater|check", {{"timeout", 200}}),
            errorText("error sending request for url (" + silent.url("/e.json") + ")"));
  // The transport error appears both here and in the answer, with the same text.
  EXPECT_EQ(failing.records(),
            (std::vector<std::string>{
                "DEBUG checking for updates " + silent.url("/e.json"),
                "ERROR failed to check for updates: error sending request for url (" +
                    silent.url("/e.json") + ")",
            }));
}

TEST_F(UpdateCheckTest, ThePlatformEntryIsLookedUpOnlyForANewerVersion) {
  // No key here is linux-x86_64, which is the key looked up when the call gives no target.
  const std::string entries =
      R"({"darwin-aarch64":{"url":"https://d.example/mac","signature":"m"},)"
      R"("beta":{"url":"https://d.example/beta","signature":"b"},)"
      R"("beta-x86_64":{"url":"https://d.example/beta-x86_64","signature":"x"}})";
  first_.route("/new.json", json200(R"({"version":"1.0.1","platforms":)" + entries + "}"));
  first_.route("/old.json", json200(R"({"version":"1.0.0","platforms":)" + entries + "}"));
  first_.route("/beta/x86_64/1.0.0", json200(R"({"version":"1.0.1","platforms":)" + entries + "}"));

  // An offer of 1.0.0 is not newer, so the absent platform entry must not turn the answer into an
  // error.
  UpdaterApp older(updaterSettings({first_.url("/old.json")}));
  EXPECT_EQ(older.call("plugin:updater|check", json::object()), kNoUpdate);

  UpdaterApp newer(updaterSettings({first_.url("/new.json")}));
  EXPECT_EQ(
      newer.call("plugin:updater|check", json::object()),
      errorText("the platform `linux-x86_64` was not found on the response `platforms` object"));
  // The lookup fails before anything is registered, so no update is left behind without a package.
  EXPECT_EQ(newer.registry()->size(), 0u);

  // The target replaces the placeholder and the whole platform key.
  UpdaterApp beta(updaterSettings({first_.url("/{{target}}/{{arch}}/{{current_version}}")}));
  // Both "beta" and "beta-x86_64" are in the table with different URLs, so the download URL below
  // shows which key was used. The target argument leaves the other placeholders alone, giving
  // /beta/x86_64/1.0.0.
  const json metadata = okJson(beta.call("plugin:updater|check", {{"target", "beta"}}));
  auto update = beta.registry()->get<Update>(metadata["rid"].get<ResourceId>());
  ASSERT_TRUE(update) << update.error();
  EXPECT_EQ((*update)->data().downloadUrl, "https://d.example/beta");
  EXPECT_EQ(first_.requests().back().target, "/beta/x86_64/1.0.0");
}

TEST_F(UpdateCheckTest, SendsTheChecksHeadersWithTheUpdatersAcceptAndUserAgent) {
  first_.route("/latest.json", noContent());
  UpdaterApp app(updaterSettings({first_.url("/latest.json")}));
  EXPECT_EQ(
      app.call("plugin:updater|check",
               {{"headers", headerPairs({{"X-A", "1"}, {"Accept", "text/html"}, {"x-a", "2"}})}}),
      kNoUpdate);
  ASSERT_EQ(first_.requests().size(), 1u);
  const auto request = first_.requests()[0];
  // Names are matched without regard to case and a later value replaces an earlier one: X-A with 1
  // and then x-a with 2 sends just 2.
  EXPECT_EQ(request.values("X-A"), std::vector<std::string>{"2"});
  // The caller's text/html is replaced, since Accept belongs to the updater. User-Agent works the
  // other way round: the updater's value is a default that the caller can replace, as the second
  // call shows.
  EXPECT_EQ(request.values("Accept"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(request.values("User-Agent"), std::vector<std::string>{"zoraradod-updater/1.0.0"});
  // The request does not ask for a compressed body.
  EXPECT_FALSE(request.header("Accept-Encoding"));

  EXPECT_EQ(
      app.call("plugin:updater|check", {{"headers", headerPairs({{"User-Agent", "page/2"}})}}),
      kNoUpdate);
  EXPECT_EQ(first_.requests().back().values("User-Agent"), std::vector<std::string>{"page/2"});
}

TEST_F(UpdateCheckTest, ARefusedOptionEndsTheCheckBeforeAnyRequest) {
  first_.route("/latest.json", json200(manifest("1.0.1")));
  UpdaterApp app(updaterSettings({first_.url("/latest.json")}));
  // Headers are read in order and the first bad one decides the answer: in the second row the line
  // break in X-B is reported, not the space in the later name "X C". The proxy row fails because
  // the address has no scheme. A timeout has to be an unsigned integer.
  const std::pair<json, std::string> cases[] = {
      {{{"headers", headerPairs({{"X A", "1"}})}}, errorText("invalid HTTP header name")},
      {{{"headers", headerPairs({{"X-A", "1"}, {"X-B", "a\nb"}, {"X C", "1"}})}},
       errorText("failed to parse header value")},
      {{{"proxy", "127.0.0.1:3128"}}, errorText("relative URL without a base")},
      {{{"headers", json::array({json::array({"X-A"})})}},
       errorText("invalid args `headers` for command `check`: invalid length 1, expected a tuple "
                 "of size 2")},
      {{{"timeout", -1}},
       errorText("invalid args `timeout` for command `check`: invalid value: integer `-1`, "
                 "expected u64")},
      {{{"target", 5}},
       errorText("invalid args `target` for command `check`: invalid type: integer `5`, expected "
                 "a string")},
  };
  for (const auto& [args, answer] : cases) {
    EXPECT_EQ(app.call("plugin:updater|check", args), answer) << args.dump();
  }
  // The endpoint offers a newer version, so a request that slipped through in any row would show
  // here or in the registry.
  EXPECT_TRUE(first_.requests().empty());
  EXPECT_EQ(app.registry()->size(), 0u);
}

TEST_F(UpdateCheckTest, WhatTheUpdaterNeedsBeforeItAsks) {
  UpdaterApp noEndpoints(updaterSettings({}));
  EXPECT_EQ(noEndpoints.call("plugin:updater|check", json::object()),
            errorText("Updater does not have any endpoints set."));

  first_.route("/latest.json", json200(manifest("1.0.1")));
  // The "/" leads to the same error that bundlePathOf gives for a path without a directory. It has
  // to come before the first request, so the valid offer on this server is never fetched.
  UpdaterApp noParent(updaterSettings({first_.url("/latest.json")}), "/");
  EXPECT_EQ(noParent.call("plugin:updater|check", json::object()),
            errorText("Failed to determine updater package extract path."));
  EXPECT_TRUE(first_.requests().empty());

  // A target that makes the templated URL unparsable ends the check without trying the next one.
  second_.route("/latest.json", json200(manifest("1.0.1")));
  // The URL can be judged only after the placeholder is filled in: "a b" puts a space into the
  // host name. Unlike a failed request, this does not move on to the second endpoint, which has a
  // valid offer.
  UpdaterApp badTemplate(
      updaterSettings({"http://{{target}}.example/", second_.url("/latest.json")}));
  // Taking the message from the URL parser ties the answer to that parser without repeating its
  // wording.
  const auto expected = url::Url::parse("http://a b.example/");
  ASSERT_FALSE(expected);
  EXPECT_EQ(badTemplate.call("plugin:updater|check", {{"target", "a b"}}),
            errorText(expected.error()));
  EXPECT_TRUE(second_.requests().empty());
}

TEST_F(UpdateCheckTest, AProxyCarriesEveryRequestAndIsRecorded) {
  first_.route("/latest.json", noContent());
  LocalHttpProxy proxy;
  UpdaterApp app(updaterSettings({first_.url("/latest.json")}));
  EXPECT_EQ(app.call("plugin:updater|check", {{"proxy", proxy.url()}}), kNoUpdate);
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A plain HTTP request through a proxy names the full URL as its target, where a direct one
  // names just the path.
  EXPECT_EQ(proxy.requests()[0].target, first_.url("/latest.json"));
  // The proxy is recorded as a parsed URL, hence the slash added at the end.
  EXPECT_EQ(app.records(), (std::vector<std::string>{
                               "DEBUG checking for updates " + first_.url("/latest.json"),
                               "DEBUG using proxy " + proxy.url() + "/",
                               "DEBUG update endpoint returned 204 No Content",
                           }));

  // A password in the proxy URL stays out of the record.
  const std::string withCredentials = "http://user:s3cret@" + proxy.url().substr(7);
  EXPECT_EQ(app.call("plugin:updater|check", {{"proxy", withCredentials}}), kNoUpdate);
  EXPECT_EQ(proxy.requests().size(), 2u);
  const auto records = app.records();
  // The records are handed over and cleared by each call of records(): after two checks of three
  // lines each, this list has three and not six. The proxy's requests do add up, to two.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], "DEBUG using proxy http://user:***@" + proxy.url().substr(7) + "/");
}

TEST_F(UpdateCheckTest, AnHttpsEndpointIsTrustedThroughTheConfiguredExtraRootOnly) {
  const zora::testing::TestAuthority authority;
  // The certificate is issued for the address that the server's URL uses, so the issuer is the
  // only thing left to decide whether the client accepts it.
  LocalHttpServer secure(authority.issue({"127.0.0.1"}));
  secure.route("/latest.json", noContent());
  // Locals are destroyed in reverse order, so the folder with the root certificate outlives the
  // app whose settings name it.
  const zora::testing::TemporaryDirectory folder;
  const std::string roots = (folder.path() / "roots.pem").string();
  const std::string pem = authority.certificatePem();
  zora::testing::writeFile(
      roots, std::span(reinterpret_cast<const std::uint8_t*>(pem.data()), pem.size()));

  json settings = updaterSettings({secure.url("/latest.json")});
  settings["extraRootCa"] = roots;
  UpdaterApp trusting(settings);
  EXPECT_EQ(trusting.call("plugin:updater|check", json::object()), kNoUpdate);

  // The same server with settings that lack the extra root. The answer is the general sending
  // error, with no mention of the certificate.
  UpdaterApp strict(updaterSettings({secure.url("/latest.json")}));
  EXPECT_EQ(strict.call("plugin:updater|check", json::object()),
            errorText("error sending request for url (" + secure.url("/latest.json") + ")"));
  // The one request is the first app's. The refused connection ends in the TLS handshake, before
  // an HTTP request is sent.
  EXPECT_EQ(secure.requests().size(), 1u);
}

}  // namespace
}  // namespace zora::services::updater
