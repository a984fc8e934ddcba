#pragma once
// A page's command call as the "ipc" scheme hands it over, for tests that drive the bridge.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/window.h"
#include "support/percent_encoding.h"

namespace zora::testing {

inline platform::SchemeRequest pageCall(std::string_view command, const nlohmann::json& args,
                                        std::string_view invokeKey, std::string_view origin) {
  platform::SchemeRequest request;
  request.method = "POST";
  request.path = "/" + url::percentEncode(command, url::kComponentSet);
  request.headers = {{"Content-Type", "application/json"},
                     {"Native-Invoke-Key", std::string(invokeKey)},
                     {"Origin", std::string(origin)},
                     {"Native-Callback", "1"},
                     {"Native-Error", "2"}};
  const std::string body = args.dump();
  request.body.assign(body.begin(), body.end());
  return request;
}

}  // namespace zora::testing
