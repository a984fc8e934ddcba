#pragma once
// One command call from the page and its one answer.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bridge/http_headers.h"
#include "bridge/json_read.h"
#include "bridge/json_text.h"

namespace zora {

using Bytes = std::vector<std::uint8_t>;

// A JSON value (normally an object of named arguments, members in the page's order) or raw
// bytes.
using Payload = std::variant<PageJson, Bytes>;

struct CommandRequest {
  std::string command;  // as sent, for example "plugin:app|version"
  std::uint32_t callback = 0;
  std::uint32_t error = 0;
  std::string url;  // where the call comes from
  Payload payload = PageJson::object();
  HttpHeaderMap headers;
  std::string invokeKey;
  // Posted calls: the token of the document that made the call, which its answer must find.
  std::optional<std::uint32_t> document;
};

class CommandResponse {
 public:
  enum class Kind { Json, Raw, Error };

  // Objects keep their members in the value's own order: an ordered_json answer is sent as
  // built.
  static CommandResponse json(const nlohmann::json& value) {
    return {Kind::Json, zora::jsonText(value)};
  }
  template <JsonValue J>
  static CommandResponse json(const J& value) {
    return {Kind::Json, zora::jsonText(value)};
  }
  // Text that is already JSON.
  static CommandResponse jsonText(std::string text) { return {Kind::Json, std::move(text)}; }
  static CommandResponse raw(Bytes bytes) { return {Kind::Raw, {}, std::move(bytes)}; }
  static CommandResponse error(const nlohmann::json& value) {
    return {Kind::Error, zora::jsonText(value)};
  }

  Kind kind() const { return kind_; }
  bool isError() const { return kind_ == Kind::Error; }
  // The JSON text of a Json or Error answer.
  const std::string& jsonText() const { return json_; }
  const Bytes& bytes() const& { return raw_; }
  Bytes bytes() && { return std::move(raw_); }

 private:
  CommandResponse(Kind kind, std::string json, Bytes raw = {})
      : kind_(kind), json_(std::move(json)), raw_(std::move(raw)) {}
  Kind kind_;
  std::string json_;
  Bytes raw_;
};

// "plugin:<service>|<command>": the service and the command; further "|" pieces are ignored.
struct CommandName {
  bool isServiceCommand = false;
  std::string_view service;
  std::string_view command;  // the bare command, or the whole name for an application command
};
CommandName parseCommandName(std::string_view name);

}  // namespace zora
