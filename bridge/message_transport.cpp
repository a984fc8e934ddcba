#include "bridge/message_transport.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "bridge/json_read.h"

namespace zora {
namespace {

using nlohmann::json;

bool isHeaderName(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](unsigned char c) {
    return std::isalnum(c) ||
           std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

template <class T>
std::expected<T, std::string> field(const json& message, const char* name) {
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
  if (!entries) return headers;
  for (auto& [name, value] : *entries) {
    if (!isHeaderName(name) || !isVisibleAscii(value)) {
      return std::unexpected(fmt::format("invalid header `{}` `{}`", name, value));
    }
    headers.set(name, value);
  }
  return headers;
}

}  // namespace

std::expected<CommandRequest, std::string> parsePostedMessage(std::string_view text,
                                                              std::string pageUrl) {
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return std::unexpected("the message is not JSON");
  if (!message.is_object()) return std::unexpected(readJson<json::object_t>(message).error());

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
  if (auto options = message.find("options"); options != message.end() && !options->is_null()) {
    if (!options->is_object()) return std::unexpected(readJson<json::object_t>(*options).error());
    if (auto blocked = options->find("customProtocolIpcBlocked"); blocked != options->end()) {
      if (auto flag = readJson<bool>(*blocked); !flag) return std::unexpected(flag.error());
    }
  }
  auto headers = readHeaders(message);
  if (!headers) return std::unexpected(headers.error());

  call.command = std::move(*command);
  call.callback = *callback;
  call.error = *error;
  call.invokeKey = std::move(*key);
  call.payload = std::move(*payload);
  call.headers = std::move(*headers);
  return call;
}

std::string consoleErrorScript(std::string_view error) {
  return "console.error(" + json(std::string(error)).dump() + ")";
}

}  // namespace zora
