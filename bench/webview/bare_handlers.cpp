/*
 * Builds fixed answers for the bare calls without any parsing of a command. The scheme path picks
 * between a small JSON text and a block of bytes built once, while a posted message is turned into
 * a script that carries its id back.
 */
#include "bench/webview/bare_handlers.h"

#include <fmt/format.h>

#include <charconv>

namespace zora::bench {
namespace {

platform::SchemeResponse answer(std::string contentType, Bytes body) {
  return {200,
          std::move(contentType),
          {{"Native-Response", "ok"},
           {"Access-Control-Allow-Origin", "*"},
           {"Access-Control-Expose-Headers", "Native-Response"}},
          std::move(body)};
}

}  // namespace

// The function-local static is filled on the first call, and later calls return the same block.
// Each byte is the index times 7 cut to 8 bits, so index 36 gives 252 and index 37 gives 3.
const Bytes& rawAnswer() {
  static const Bytes bytes = [] {
    Bytes made(kRawAnswerSize);
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = static_cast<std::uint8_t>(i * 7);
    return made;
  }();
  return bytes;
}

bool isBareCall(std::string_view path) {
  return path == "/version" || path == "/bytes";
}

platform::SchemeResponse bareSchemeAnswer(std::string_view path) {
  if (path == "/bytes") return answer("application/octet-stream", rawAnswer());
  return answer("application/json", Bytes(kVersionJson.begin(), kVersionJson.end()));
}

platform::SchemeResponse bareNoContent() {
  return {204, {}, {{"Access-Control-Allow-Origin", "*"}}, {}};
}

// For "bare:12 x" the script is window.__bareAnswer(12, "1.0.0");. Parsing stops at the first
// non-digit, so the rest is ignored; a missing id or one beyond 32 bits gives nothing.
std::optional<std::string> bareMessageAnswer(std::string_view text) {
  if (!text.starts_with(kBareMessagePrefix)) return std::nullopt;
  text.remove_prefix(kBareMessagePrefix.size());
  std::uint32_t id = 0;
  if (std::from_chars(text.data(), text.data() + text.size(), id).ec != std::errc()) {
    return std::nullopt;
  }
  return fmt::format("window.__bareAnswer({}, {});", id, kVersionJson);
}

}  // namespace zora::bench
