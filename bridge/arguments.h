#pragma once
// Reading a command's named arguments from its payload: each under its camelCase key, with the
// texts the page is shown when one is missing or of the wrong type.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/invocation.h"
#include "bridge/json_read.h"
#include "bridge/page_channel.h"

namespace zora {

class Arguments {
 public:
  explicit Arguments(const Invocation& call) : call_(call) {}

  template <class T>
  std::expected<T, std::string> required(std::string_view key) const {
    auto value = lookup(key);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) {
      return std::unexpected(invalid(key, missingKey(key)));
    }
    return convert<T>(key, **value);
  }

  // Missing or null reads as absent.
  template <class T>
  std::expected<std::optional<T>, std::string> optional(std::string_view key) const {
    auto value = lookup(key);
    if (!value) return std::unexpected(value.error());
    if (*value == nullptr || (*value)->is_null()) return std::optional<T>();
    auto converted = convert<T>(key, **value);
    if (!converted) return std::unexpected(converted.error());
    return std::optional<T>(std::move(*converted));
  }

  std::expected<PageChannel, std::string> channel(std::string_view key) const;

 private:
  // The value under the key, or nullptr when there is none.
  std::expected<const PageJson*, std::string> lookup(std::string_view key) const;
  std::string invalid(std::string_view key, std::string_view reason) const;
  std::string missingKey(std::string_view key) const;

  template <class T>
  std::expected<T, std::string> convert(std::string_view key, const PageJson& value) const {
    auto converted = readJson<T>(value);
    if (!converted) return std::unexpected(invalid(key, converted.error()));
    return converted;
  }

  const Invocation& call_;
};

}  // namespace zora
