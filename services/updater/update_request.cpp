/*
 * Reads and checks the page's header pairs and assembles the updater's requests. The JSON reader
 * settles only the shape of a pair. The names and values are checked when a list is built, by
 * replacingHeaders for a check and appendedHeaders for a download. updaterRequest then trusts
 * those lists as they stand and adjusts only Accept.
 */
#include "services/updater/update_request.h"

#include <fmt/format.h>

#include <algorithm>

namespace zora {

// ["X-A", "1"] becomes a pair, while ["X-A"] fails with "invalid length 1, expected a tuple of
// size 2".
std::expected<std::pair<std::string, std::string>, std::string>
JsonReader<std::pair<std::string, std::string>>::read(const nlohmann::json& value) {
  constexpr std::string_view kExpected = "a tuple of size 2";
  if (!value.is_array()) return std::unexpected(invalidType(value, kExpected));
  if (value.size() != 2) {
    return std::unexpected(fmt::format("invalid length {}, expected {}", value.size(), kExpected));
  }
  auto name = readJson<std::string>(value[0]);
  if (!name) return std::unexpected(name.error());
  auto headerValue = readJson<std::string>(value[1]);
  if (!headerValue) return std::unexpected(headerValue.error());
  return std::pair{std::move(*name), std::move(*headerValue)};
}

}  // namespace zora

namespace zora::services::updater {
namespace {

std::expected<void, std::string> checkPair(const std::pair<std::string, std::string>& pair) {
  if (!http::isValidHeaderName(pair.first)) return std::unexpected(std::string(kInvalidHeaderName));
  if (!http::isValidHeaderValue(pair.second)) {
    return std::unexpected(std::string(kInvalidHeaderValue));
  }
  return {};
}

// Erases every match, whatever its case, not just the first.
void removeHeader(http::Headers& headers, std::string_view name) {
  std::erase_if(headers,
                [&](const auto& header) { return http::headerNamesEqual(header.first, name); });
}

}  // namespace

// A replaced header keeps its place but takes the later spelling: X-A: 1, B: 2, x-a: 3 gives x-a:
// 3, B: 2. The first invalid pair fails the whole list.
std::expected<http::Headers, std::string> replacingHeaders(const HeaderPairs& pairs) {
  http::Headers headers;
  for (const auto& pair : pairs) {
    if (auto valid = checkPair(pair); !valid) return std::unexpected(valid.error());
    auto same = std::ranges::find_if(headers, [&](const auto& header) {
      return http::headerNamesEqual(header.first, pair.first);
    });
    if (same == headers.end()) {
      headers.push_back(pair);
    } else {
      *same = pair;
    }
  }
  return headers;
}

// The same three pairs would all be kept here, in order.
std::expected<http::Headers, std::string> appendedHeaders(const HeaderPairs& pairs) {
  http::Headers headers;
  for (const auto& pair : pairs) {
    if (auto valid = checkPair(pair); !valid) return std::unexpected(valid.error());
    headers.push_back(pair);
  }
  return headers;
}

std::string updaterUserAgent(std::string_view version) {
  return fmt::format("zoraradod-updater/{}", version);
}

http::Request updaterRequest(std::string url, const RequestOptions& options,
                             std::string_view accept, const RequestContext& context) {
  http::Request request{
      .url = std::move(url),
      .headers = options.headers,
      .userAgent = context.userAgent,
      .timeout = options.timeout,
      .proxy = options.proxy,
      .extraRootsFile = context.extraRootsFile,
      .stop = context.stop,
  };
  // Removing comes first, otherwise a page's "accept" header would be sent alongside the updater's
  // own.
  removeHeader(request.headers, "Accept");
  request.headers.emplace_back("Accept", std::string(accept));
  return request;
}

}  // namespace zora::services::updater
