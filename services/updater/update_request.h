#pragma once
// The HTTP requests of the updater: the page's header pairs, checked, and the request built
// from an update's options with the updater's own User-Agent and Accept.

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/json_read.h"
#include "services/updater/update.h"
#include "support/http_client.h"

namespace zora {

// A header argument: the JSON array ["name", "value"].
template <>
struct JsonReader<std::pair<std::string, std::string>> {
  static std::expected<std::pair<std::string, std::string>, std::string> read(
      const nlohmann::json& value);
};

}  // namespace zora

namespace zora::services::updater {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

inline constexpr std::string_view kInvalidHeaderName = "invalid HTTP header name";
inline constexpr std::string_view kInvalidHeaderValue = "failed to parse header value";

// The check's rule: each pair, in order, replaces a header of the same name (in any case).
std::expected<http::Headers, std::string> replacingHeaders(const HeaderPairs& pairs);
// The download's rule: every pair is sent, repeated names included.
std::expected<http::Headers, std::string> appendedHeaders(const HeaderPairs& pairs);

// "zoraradod-updater/<version>"
std::string updaterUserAgent(std::string_view version);

struct RequestContext {
  std::string userAgent;
  std::optional<std::string> extraRootsFile;
  std::stop_token stop;
};

// A GET of `url` with the options' headers, `accept` replacing any Accept among them, and the
// options' timeout and proxy.
http::Request updaterRequest(std::string url, const RequestOptions& options,
                             std::string_view accept, const RequestContext& context);

}  // namespace zora::services::updater
