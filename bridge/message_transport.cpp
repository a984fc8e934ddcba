/*
 * Turns one message posted by the page into a CommandRequest. parsePostedMessage checks the
 * members in turn and returns the first failure as text, and it fills most of the request only
 * after every check has passed. consoleErrorScript builds a script that logs an error text in the
 * page's console.
 */
#include "bridge/message_transport.h"

#include <fmt/format.h>

#include "bridge/json_read.h"
#include "bridge/json_text.h"
#include "support/http_client.h"

namespace zora {
namespace {

using json = PageJson;

template <class T>
std::expected<T, std::string> field(const json& message, const char* name) {
  // A member that is present but null is not missing: it goes to the reader, which refuses null
  // for text and integers.
  auto found = message.find(name);
  if (found == message.end()) return std::unexpected(fmt::format("missing field `{}`", name));
  return readJson<T>(*found);
}

// options.headers: a map that cannot be read as text to text counts as empty; a name or value
// that HTTP would not carry is an error.
std::expected<HttpHeaderMap, std::string> readHeaders(const json& message) {
  HttpHeaderMap headers;
  auto options = message.find("options");
  if (options == message.end() || !options->is_object()) return headers;
  auto map = options->find("headers");
  if (map == options->end()) return headers;
  auto entries = readJson<std::map<std::string, std::string>>(*map);
  // One value that is not text drops the whole map: {"A":"1","B":2} yields no headers at all.
  if (!entries) return headers;
  for (auto& [name, value] : *entries) {
    if (!http::isValidHeaderName(name) || !isVisibleAscii(value)) {
      return std::unexpected(fmt::format("invalid header `{}` `{}`", name, value));
    }
    // The map is sorted by bytes, so of "X-A" and "x-a" the value of "x-a" wins, whatever order
    // the page wrote them in.
    headers.set(name, value);
  }
  return headers;
}

// The page sends a byte payload as an array of byte values, which the scheme would have carried
// raw: the command sees the same bytes over either transport.
Payload payloadOf(json value) {
  if (!value.is_array()) return value;
  Bytes bytes;
  bytes.reserve(value.size());
  for (const json& item : value) {
    // One item outside 0 to 255 leaves the whole array as JSON: [1,255] becomes two bytes, [1,256]
    // stays an array, and [] becomes empty bytes.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() > 0xff) return value;
    bytes.push_back(static_cast<std::uint8_t>(item.get<std::uint64_t>()));
  }
  return bytes;
}

}  // namespace

std::expected<CommandRequest, std::string> parsePostedMessage(std::string_view text,
                                                              std::string pageUrl) {
  // With exceptions turned off, malformed text gives a discarded value instead of a throw.
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return std::unexpected("the message is not JSON");
  if (!message.is_object()) return std::unexpected(invalidType(message, "a map"));

  CommandRequest call;
  call.url = std::move(pageUrl);
  auto command = field<std::string>(message, "cmd");
  if (!command) return std::unexpected(command.error());
  auto callback = field<std::uint32_t>(message, "callback");
  if (!callback) return std::unexpected(callback.error());
  auto error = field<std::uint32_t>(message, "error");
  if (!error) return std::unexpected(error.error());
  auto key = field<std::string>(message, "__NATIVE_INVOKE_KEY__");
  if (!key) return std::unexpected(key.error());
  auto payload = message.find("payload");
  if (payload == message.end()) return std::unexpected("missing field `payload`");
  // Null options count as absent. Other non-objects must be refused here, because readHeaders
  // would take them as having no headers.
  if (auto options = message.find("options"); options != message.end() && !options->is_null()) {
    if (!options->is_object()) return std::unexpected(invalidType(*options, "a map"));
    if (auto blocked = options->find("customProtocolIpcBlocked"); blocked != options->end()) {
      // Only the type matters here: a value that is not a boolean refuses the message, and the
      // flag itself is not kept.
      if (auto flag = readJson<bool>(*blocked); !flag) return std::unexpected(flag.error());
    }
  }
  auto headers = readHeaders(message);
  if (!headers) return std::unexpected(headers.error());
  // A missing or null token leaves call.document empty; without a token, answerScript calls the
  // callback directly.
  if (auto document = message.find("document"); document != message.end() && !document->is_null()) {
    auto token = readJson<std::uint32_t>(*document);
    if (!token) return std::unexpected(token.error());
    call.document = *token;
  }

  call.command = std::move(*command);
  call.callback = *callback;
  call.error = *error;
  call.invokeKey = std::move(*key);
  // This iterator points into message and the move empties that member, so it comes after all
  // lookups.
  call.payload = payloadOf(std::move(*payload));
  call.headers = std::move(*headers);
  return call;
}

std::string consoleErrorScript(std::string_view error) {
  // The JSON literal escapes quotes and line breaks, so the error text stays one string argument.
  return "console.error(" + jsonStringLiteral(error) + ")";
}

}  // namespace zora
