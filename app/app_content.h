#pragma once
// The application's own URL scheme "appcontent", which serves the embedded assets, and the
// origin text of a web view that its answers carry.

#include <map>
#include <string>

#include "app/app_context.h"
#include "platform/window.h"

namespace zora::app {

// scheme://host[:port] of the start URL; "null" when it has no host or is a "data" URL.
std::string webviewOrigin(const std::string& startUrl);

platform::SchemeHandler appContentHandler(const std::map<std::string, EmbeddedAsset>& assets,
                                          const CspDirectives& contentSecurityPolicy,
                                          std::string origin);

}  // namespace zora::app
