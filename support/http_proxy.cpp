/*
 * Settles which proxy one request uses and rewrites its URL into a single checked form. The URL
 * comes either from the caller or from a list of variable names built for the scheme and searched
 * in order; both paths end in the same normalisation, which parses with curl's URL API. Variables
 * are read through the lookup passed in. Failures travel back as text, while finding no proxy is a
 * success with an empty route.
 */
#include "support/http_proxy.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "support/curl_handles.h"

namespace zora::http {
namespace {

constexpr std::array<std::string_view, 6> kProxySchemes = {"http",    "https",  "socks4",
                                                           "socks4a", "socks5", "socks5h"};

// The first of `names` that is set to a non-empty value.
std::optional<std::pair<std::string, std::string>> firstSet(const std::vector<std::string>& names,
                                                            const EnvironmentLookup& environment) {
  for (const auto& name : names) {
    auto value = environment(name);
    // The name is returned with the value so that a later error can say which variable held the
    // bad URL.
    if (value && !value->empty()) return std::pair{name, std::move(*value)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> processEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  // Copied at once, because a later setenv or putenv may invalidate the pointer getenv returned.
  return std::string(value);
}

std::expected<std::string, std::string> normalizeProxyUrl(std::string_view url) {
  // The URL itself stays out of the messages: it may carry the proxy's password.
  std::string text(url);
  if (text.find("://") == std::string::npos) text.insert(0, "http://");
  const curl::Url parsed(curl_url());
  if (!parsed) return std::unexpected("out of memory");
  // Without CURLU_NON_SUPPORT_SCHEME curl would refuse any scheme it cannot transfer with; the
  // flag leaves that decision to the list check below.
  if (const CURLUcode code =
          curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
      code != CURLUE_OK) {
    return std::unexpected(fmt::format("invalid proxy URL: {}", curl_url_strerror(code)));
  }
  const auto scheme = curl::urlPart(parsed.get(), CURLUPART_SCHEME);
  if (!scheme || std::ranges::find(kProxySchemes, *scheme) == kProxySchemes.end()) {
    return std::unexpected(
        fmt::format("unsupported proxy scheme \"{}\"", scheme.value_or(std::string())));
  }
  const auto host = curl::urlPart(parsed.get(), CURLUPART_HOST);
  if (!host || host->empty()) return std::unexpected("proxy URL without a host");
  // Without a port curl would take 1080 for an http proxy too; the URL means its scheme's own.
  if (!curl::urlPart(parsed.get(), CURLUPART_PORT)) {
    const auto port = curl::urlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (port && curl_url_set(parsed.get(), CURLUPART_PORT, port->c_str(), 0) != CURLUE_OK) {
      return std::unexpected("invalid proxy URL");
    }
  }
  auto normalized = curl::urlPart(parsed.get(), CURLUPART_URL);
  if (!normalized) return std::unexpected("invalid proxy URL");
  return *normalized;
}

std::expected<ProxyRoute, std::string> proxyRoute(std::string_view scheme,
                                                  const std::optional<std::string>& callerProxy,
                                                  const EnvironmentLookup& environment) {
  if (callerProxy) {
    auto proxy = normalizeProxyUrl(*callerProxy);
    if (!proxy) return std::unexpected(proxy.error());
    return ProxyRoute{.proxy = std::move(*proxy)};
  }

  std::vector<std::string> names;
  if (scheme == "https") {
    names = {"https_proxy", "HTTPS_PROXY"};
  } else {
    names = {"http_proxy"};
    // Presence alone counts: REQUEST_METHOD set to an empty value still drops HTTP_PROXY, although
    // firstSet treats empty variables as unset.
    if (!environment("REQUEST_METHOD")) names.emplace_back("HTTP_PROXY");
  }
  names.insert(names.end(), {"all_proxy", "ALL_PROXY"});

  const auto chosen = firstSet(names, environment);
  if (!chosen) return ProxyRoute{};
  // A bad URL in the chosen variable fails the whole route; the remaining names are not tried as a
  // fallback.
  auto proxy = normalizeProxyUrl(chosen->second);
  if (!proxy) return std::unexpected(fmt::format("{} in {}", proxy.error(), chosen->first));
  // Consulted only once a proxy is chosen, and handed on as written: no host is matched against it
  // here.
  const auto noProxy = firstSet({"no_proxy", "NO_PROXY"}, environment);
  return ProxyRoute{.proxy = std::move(*proxy),
                    .noProxy = noProxy ? noProxy->second : std::string()};
}

}  // namespace zora::http
