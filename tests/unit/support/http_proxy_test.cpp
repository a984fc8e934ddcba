#include "support/http_proxy.h"

#include <gtest/gtest.h>

#include <map>

namespace zora::http {
namespace {

TEST(ProxyUrl, IsNormalizedToWhatTheTransportTakes) {
  const struct {
    std::string given;
    std::string normalized;
  } cases[] = {
      {"127.0.0.1:3128", "http://127.0.0.1:3128/"},
      {"http://proxy.example", "http://proxy.example:80/"},
      {"https://proxy.example", "https://proxy.example:443/"},
      {"HTTP://Proxy.Example:8080", "http://Proxy.Example:8080/"},
      {"http://user:pass@proxy.example:8080/", "http://user:pass@proxy.example:8080/"},
      {"socks5h://127.0.0.1:1080", "socks5h://127.0.0.1:1080/"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.given);
    const auto normalized = normalizeProxyUrl(testCase.given);
    ASSERT_TRUE(normalized) << normalized.error();
    EXPECT_EQ(*normalized, testCase.normalized);
  }
}

TEST(ProxyUrl, RefusesWhatTheTransportCannotUseWithoutRepeatingIt) {
  const struct {
    std::string given;
    std::string error;
  } cases[] = {
      {"ftp://user:secret@proxy.example", "unsupported proxy scheme \"ftp\""},
      {"http://", "invalid proxy URL: No host part in the URL"},
      {"", "invalid proxy URL: No host part in the URL"},
      {"http://secret proxy:1", "invalid proxy URL: Bad hostname"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.given);
    const auto normalized = normalizeProxyUrl(testCase.given);
    ASSERT_FALSE(normalized);
    EXPECT_EQ(normalized.error(), testCase.error);
  }
}

TEST(ProxyRoute, FollowsTheDocumentedPrecedence) {
  using Variables = std::map<std::string, std::string>;
  const struct {
    const char* name;
    std::optional<std::string> callerProxy;
    Variables variables;
    std::string scheme;
    ProxyRoute route;
  } cases[] = {
      {"nothing set", {}, {}, "https", {}},
      {"the caller's proxy ignores the environment",
       "caller:1",
       {{"https_proxy", "env:2"}, {"no_proxy", "*"}},
       "https",
       {"http://caller:1/", ""}},
      {"https", {}, {{"https_proxy", "a:1"}, {"HTTPS_PROXY", "b:1"}}, "https", {"http://a:1/", ""}},
      {"HTTPS", {}, {{"HTTPS_PROXY", "b:1"}, {"ALL_PROXY", "c:1"}}, "https", {"http://b:1/", ""}},
      {"all for https",
       {},
       {{"http_proxy", "a:1"}, {"all_proxy", "c:1"}},
       "https",
       {"http://c:1/", ""}},
      {"http", {}, {{"http_proxy", "a:1"}, {"HTTP_PROXY", "b:1"}}, "http", {"http://a:1/", ""}},
      {"HTTP", {}, {{"HTTP_PROXY", "b:1"}, {"all_proxy", "c:1"}}, "http", {"http://b:1/", ""}},
      {"HTTP under CGI", {}, {{"HTTP_PROXY", "b:1"}, {"REQUEST_METHOD", "GET"}}, "http", {}},
      {"all before ALL",
       {},
       {{"all_proxy", "c:1"}, {"ALL_PROXY", "d:1"}},
       "http",
       {"http://c:1/", ""}},
      {"empty is unset",
       {},
       {{"http_proxy", ""}, {"ALL_PROXY", "d:1"}},
       "http",
       {"http://d:1/", ""}},
      {"no_proxy before NO_PROXY",
       {},
       {{"ALL_PROXY", "d:1"}, {"no_proxy", "a"}, {"NO_PROXY", "b"}},
       "http",
       {"http://d:1/", "a"}},
      {"NO_PROXY",
       {},
       {{"ALL_PROXY", "d:1"}, {"no_proxy", ""}, {"NO_PROXY", "b,.c"}},
       "http",
       {"http://d:1/", "b,.c"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      const auto found = testCase.variables.find(name);
      if (found == testCase.variables.end()) return std::nullopt;
      return found->second;
    };
    const auto route = proxyRoute(testCase.scheme, testCase.callerProxy, lookup);
    ASSERT_TRUE(route) << route.error();
    EXPECT_EQ(route->proxy, testCase.route.proxy);
    EXPECT_EQ(route->noProxy, testCase.route.noProxy);
  }
}

TEST(ProxyRoute, NamesTheVariableOfAnUnusableProxy) {
  const auto lookup = [](const std::string& name) -> std::optional<std::string> {
    if (name == "ALL_PROXY") return "ftp://proxy.example";
    return std::nullopt;
  };
  const auto route = proxyRoute("https", std::nullopt, lookup);
  ASSERT_FALSE(route);
  EXPECT_EQ(route.error(), "unsupported proxy scheme \"ftp\" in ALL_PROXY");
}

}  // namespace
}  // namespace zora::http
