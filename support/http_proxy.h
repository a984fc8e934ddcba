#pragma once
// Which proxy an HTTP request goes through: the caller's own choice, or else the conventional
// environment variables, resolved here rather than by the transport so that every form the
// variables come in is honoured the same way.
//
// Precedence:
//  1. A proxy given by the caller is used for every scheme and every host; NO_PROXY is ignored.
//  2. Otherwise the scheme's own variable: https_proxy, then HTTPS_PROXY for https URLs;
//     http_proxy, then HTTP_PROXY for http URLs (HTTP_PROXY is skipped when REQUEST_METHOD is set:
//     in a CGI environment it comes from the request's "Proxy" header, not from the user).
//  3. Then all_proxy, then ALL_PROXY.
//  4. Hosts in no_proxy, else NO_PROXY, go direct: a comma-separated list of host names, domains
//     (matching their subdomains too, with or without a leading dot) and IP addresses; "*" alone
//     means every host.
// Lower case wins over upper case, as in other tools; a variable set to the empty text counts as
// unset. A proxy URL without a scheme is an http proxy.

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zora::http {

struct ProxyRoute {
  std::string proxy;    // a proxy URL with its scheme, or empty for a direct connection
  std::string noProxy;  // the hosts that bypass `proxy`, as in NO_PROXY; empty for none
};

// Reads one environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
std::optional<std::string> processEnvironment(const std::string& name);

// The route for a URL of `scheme` ("http" or "https"). Fails with a text naming the proxy URL's
// fault (and the variable it came from) when the proxy is not one the transport can use.
std::expected<ProxyRoute, std::string> proxyRoute(std::string_view scheme,
                                                  const std::optional<std::string>& callerProxy,
                                                  const EnvironmentLookup& environment);

// A proxy URL in the form the transport takes: its scheme one of http, https, socks4, socks4a,
// socks5, socks5h ("http" when none is given), and a host. Fails with a text saying what is wrong.
std::expected<std::string, std::string> normalizeProxyUrl(std::string_view url);

}  // namespace zora::http
