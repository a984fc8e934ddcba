#include <gtest/gtest.h>

#include "support/http_client.h"
#include "tests/unit/fakes/local_http_proxy.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/support/http_test_support.h"

namespace zora::http {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::Response;

// The proxy and two servers, plain and TLS, that answer "/via".
class HttpClientProxy : public ::testing::Test {
 protected:
  HttpClientProxy() : tlsServer_(trusted_.authority().issue({"127.0.0.1"})) {
    plainServer_.route("/via", Response::text(200, "plain"));
    tlsServer_.route("/via", Response::text(200, "secure"));
  }

  Request requestFor(bool secure) const {
    return {.url = (secure ? tlsServer_ : plainServer_).url("/via"),
            .timeout = 10s,
            .extraRootsFile = trusted_.file()};
  }

  // Sends the request and says whether it went through the proxy, checking that it arrived
  // either way and that a tunnel was used for https.
  bool wentThroughProxy(const Request& request, bool secure) {
    const std::size_t before = proxy_.requests().size();
    const auto fetched = testing::fetch(request);
    EXPECT_TRUE(fetched.result) << fetched.result.error().detail;
    EXPECT_EQ(fetched.body(), secure ? "secure" : "plain");
    const auto seen = proxy_.requests();
    if (seen.size() == before) return false;
    const LocalHttpServer& server = secure ? tlsServer_ : plainServer_;
    const std::string authority = "127.0.0.1:" + std::to_string(server.port());
    EXPECT_EQ(seen.back().method, secure ? "CONNECT" : "GET");
    EXPECT_EQ(seen.back().target, secure ? authority : "http://" + authority + "/via");
    return true;
  }

  testing::ProxyEnvironment environment_;
  testing::TrustedAuthority trusted_;
  testing::LocalHttpProxy proxy_;
  LocalHttpServer plainServer_;
  LocalHttpServer tlsServer_;
};

TEST_F(HttpClientProxy, TheGivenProxyCarriesEverySchemeWhateverTheEnvironmentSays) {
  environment_.set("NO_PROXY", "*");
  environment_.set("HTTPS_PROXY", "http://127.0.0.1:1");
  for (const bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "https" : "http");
    Request request = requestFor(secure);
    request.proxy = proxy_.url();
    EXPECT_TRUE(wentThroughProxy(request, secure));
  }
}

TEST_F(HttpClientProxy, TheEnvironmentChoosesByScheme) {
  // "{proxy}" stands for the test proxy; port 1 refuses connections, so a request sent there
  // would fail.
  const std::string kUnusable = "http://127.0.0.1:1";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;
    bool secure;
    bool viaProxy;
  } cases[] = {
      {"ALL_PROXY for http", {{"ALL_PROXY", "{proxy}"}}, false, true},
      {"all_proxy for https", {{"all_proxy", "{proxy}"}}, true, true},
      {"HTTP_PROXY", {{"HTTP_PROXY", "{proxy}"}}, false, true},
      {"http_proxy", {{"http_proxy", "{proxy}"}}, false, true},
      {"HTTPS_PROXY tunnels", {{"HTTPS_PROXY", "{proxy}"}}, true, true},
      {"a proxy URL without a scheme", {{"https_proxy", "{authority}"}}, true, true},
      {"HTTPS_PROXY is not for http", {{"HTTPS_PROXY", kUnusable}}, false, false},
      {"HTTP_PROXY is not for https", {{"HTTP_PROXY", kUnusable}}, true, false},
      {"the scheme's own before ALL_PROXY",
       {{"HTTP_PROXY", "{proxy}"}, {"ALL_PROXY", kUnusable}},
       false,
       true},
      {"lower case before upper case",
       {{"http_proxy", "{proxy}"}, {"HTTP_PROXY", kUnusable}},
       false,
       true},
      {"empty counts as unset", {{"https_proxy", ""}, {"HTTPS_PROXY", "{proxy}"}}, true, true},
      {"NO_PROXY names the host",
       {{"HTTP_PROXY", kUnusable}, {"NO_PROXY", "example.com,127.0.0.1"}},
       false,
       false},
      {"no_proxy star", {{"ALL_PROXY", kUnusable}, {"no_proxy", "*"}}, true, false},
      {"HTTP_PROXY ignored under CGI",
       {{"HTTP_PROXY", kUnusable}, {"REQUEST_METHOD", "GET"}},
       false,
       false},
  };
  const std::string authority = proxy_.url().substr(7);
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    testing::ProxyEnvironment scoped;
    for (auto [name, value] : testCase.variables) {
      if (value == "{proxy}") value = proxy_.url();
      if (value == "{authority}") value = authority;
      scoped.set(name, value);
    }
    EXPECT_EQ(wentThroughProxy(requestFor(testCase.secure), testCase.secure), testCase.viaProxy);
  }
}

TEST_F(HttpClientProxy, AnUnusableProxyInTheEnvironmentIsABuilderError) {
  environment_.set("HTTP_PROXY", "gopher://user:secret@127.0.0.1:1");
  const auto fetched = testing::fetch(requestFor(false));
  ASSERT_FALSE(fetched.result);
  EXPECT_EQ(fetched.result.error().kind, Error::Kind::Builder);
  EXPECT_EQ(fetched.result.error().message, "builder error");
  EXPECT_NE(fetched.result.error().detail.find("HTTP_PROXY"), std::string::npos);
  EXPECT_EQ(fetched.result.error().detail.find("secret"), std::string::npos);
  EXPECT_TRUE(plainServer_.requests().empty());
}

}  // namespace
}  // namespace zora::http
