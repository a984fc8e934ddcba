/*
 * Works out the first URL of a web view from the window's setting and the front-end configuration.
 * External URLs and "index.html" are passed on without being parsed; only other app paths go
 * through the URL parser, whose errors are returned to the caller.
 */
#include "app/start_url.h"

#include <algorithm>
#include <cctype>

#include "support/url.h"

namespace zora::app {
namespace {

// The scheme must be given in lower case, as only the URL's characters are lowered. "DATA:x"
// matches "data", while "database:x" does not, because its fifth character is not a colon. The
// size test comes first and keeps that index in range.
bool hasScheme(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && url[scheme.size()] == ':' &&
         std::ranges::equal(url.substr(0, scheme.size()), scheme, [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::expected<std::string, std::string> resolveStartUrl(const platform::WindowUrl& start,
                                                        const FrontendConfig& frontend) {
  std::string url;
  if (start.kind == platform::WindowUrl::Kind::External) {
    url = start.value;
  } else if (start.value == "index.html") {
    url = frontend.frontendUrl;
  } else {
    auto base = url::Url::parse(frontend.frontendUrl);
    if (!base) return std::unexpected(base.error());
    auto joined = url::Url::parse(start.value, &*base);
    if (!joined) return std::unexpected(joined.error());
    url = joined->href();
  }
  // Checked after the branches join, so it also covers a front-end URL or a joined path with this
  // scheme.
  if (hasScheme(url, "data")) {
    return std::unexpected("data URLs are not supported without the `webview-data-url` feature.");
  }
  return url;
}

}  // namespace zora::app
