/*
 * Builds the JavaScript that carries a command's answer into the page; evaluating it is left to
 * the caller. answerScript turns the response into JSON text, lets scriptValue choose how that
 * text is inserted, then wraps it in a callbackCall or, given a document token, in a deliverAnswer
 * call.
 */
#include "bridge/callback_script.h"

#include <fmt/format.h>

namespace zora {
namespace {

std::string bytesAsJsonArray(const Bytes& bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ',';
    out += std::to_string(bytes[i]);
  }
  return out + "]";
}

std::string escapeForSingleQuotes(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Backslashes are doubled so that JSON escapes survive the script's own unescaping: \n in the
    // JSON is written \\n, and JSON.parse sees \n again.
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::expected<std::string, std::string> scriptValue(const std::string& jsonText) {
  const char first = jsonText.empty() ? '\0' : jsonText.front();
  if (first == '"' && jsonText.size() >= kMaxScriptLiteral) {
    return std::unexpected(
        fmt::format("the answer is a string of {} bytes, too long for the page's script engine",
                    jsonText.size()));
  }
  if ((first == '{' || first == '[') && jsonText.size() > kLargeJsonThreshold) {
    std::string escaped = escapeForSingleQuotes(jsonText);
    // Escaping can push the text to the literal limit; the JSON then goes in unescaped, as a plain
    // object or array.
    if (escaped.size() < kMaxScriptLiteral) return "JSON.parse('" + escaped + "')";
  }
  return jsonText;
}

std::string callbackCall(std::uint32_t callbackId, const std::string& value) {
  // A block rather than a function: the page's engine compiles each evaluated script anew.
  return fmt::format(
      "{{ const callback = window[\"_{0}\"]; if (callback) {{ callback({1}); }} else {{ "
      "console.warn(\"[native] No callback _{0}: the page was reloaded while a native operation "
      "was running; its answer is dropped.\"); }} }}",
      callbackId, value);
}

std::string answerScript(const CommandResponse& response, std::uint32_t callback,
                         std::uint32_t error, std::optional<std::uint32_t> document) {
  std::string json = response.kind() == CommandResponse::Kind::Raw
                         ? bytesAsJsonArray(response.bytes())
                         : response.jsonText();
  auto value = scriptValue(json);
  const std::uint32_t id = value && !response.isError() ? callback : error;
  // The failure text must become a JSON string literal, because it is inserted as a script
  // argument.
  const std::string inserted = value ? *value : jsonStringLiteral(value.error());
  if (!document) return callbackCall(id, inserted);
  return fmt::format("window.__NATIVE_INTERNALS__?.deliverAnswer?.({}, {}, {});", *document, id,
                     inserted);
}

}  // namespace zora
