// The scheme transport's reader on any request. The input is the request as lines: the method,
// the path, then "Name: value" headers up to an empty line, then the body. Every request either
// becomes a call or gets an answer the page can read (the preflight, 405 or a 500 with the
// reason), and a call's payload can always be written back as JSON.

#include <string>

#include "bridge/scheme_transport.h"
#include "fuzz/fuzz_input.h"

namespace {

std::pair<std::string_view, std::string_view> splitLine(std::string_view text) {
  return zora::fuzz::splitAt(text, '\n');
}

zora::platform::SchemeRequest requestOf(std::string_view text) {
  zora::platform::SchemeRequest request;
  auto [method, afterMethod] = splitLine(text);
  auto [path, rest] = splitLine(afterMethod);
  request.method = method;
  request.path = path;
  request.uri = "ipc://localhost" + std::string(path);
  while (!rest.empty()) {
    auto [line, next] = splitLine(rest);
    rest = next;
    if (line.empty()) break;
    auto colon = line.find(':');
    std::string_view name = line.substr(0, colon);
    std::string_view value = colon == std::string_view::npos ? "" : line.substr(colon + 1);
    if (value.starts_with(' ')) value.remove_prefix(1);
    request.headers.emplace_back(name, value);
  }
  request.body.assign(rest.begin(), rest.end());
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto request = requestOf(zora::fuzz::textOf(data, size));
  auto call = zora::parseSchemeRequest(request);
  if (!call) {
    const int status = call.error().status;
    ZORA_FUZZ_REQUIRE(status == 200 || status == 405 || status == 500);
    ZORA_FUZZ_REQUIRE(status != 200 || request.method == "OPTIONS");
    return 0;
  }
  ZORA_FUZZ_REQUIRE(request.method == "POST");
  ZORA_FUZZ_REQUIRE(call->headers.get("Native-Invoke-Key").has_value());
  if (const auto* json = std::get_if<zora::PageJson>(&call->payload)) (void)json->dump();
  auto answer = zora::schemeAnswer(zora::CommandResponse::json(nlohmann::json(call->command)));
  ZORA_FUZZ_REQUIRE(answer.status == 200);
  return 0;
}
