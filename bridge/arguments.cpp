/*
 * Finds a call's named arguments in its JSON payload and words the errors. A bytes payload is an
 * error in lookup itself, while an absent key comes back as a null pointer for the caller to
 * judge.
 */
#include "bridge/arguments.h"

#include <fmt/format.h>

namespace zora {

std::expected<const PageJson*, std::string> Arguments::lookup(std::string_view key) const {
  const auto* object = std::get_if<PageJson>(&call_.payload);
  if (!object) {
    return std::unexpected(invalid(
        key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes "
                         "payload",
                         call_.command, key)));
  }
  // A JSON payload such as an array has no keys, so every argument reads as absent and optional
  // ones still succeed.
  if (!object->is_object()) return nullptr;
  auto found = object->find(key);
  return found == object->end() ? nullptr : &*found;
}

std::string Arguments::invalid(std::string_view key, std::string_view reason) const {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, call_.command, reason);
}

std::string Arguments::missingKey(std::string_view key) const {
  return fmt::format("command {} missing required key {}", call_.command, key);
}

std::expected<PageChannel, std::string> Arguments::channel(std::string_view key) const {
  auto value = lookup(key);
  if (!value) return std::unexpected(value.error());
  // Only an absent key counts as missing here; a JSON null goes on to fromArgument, unlike in
  // required.
  if (*value == nullptr) return std::unexpected(invalid(key, missingKey(key)));
  auto channel =
      PageChannel::fromArgument(**value, call_.webviewLabel, call_.scripts, call_.channelData);
  if (!channel) return std::unexpected(invalid(key, channel.error()));
  return channel;
}

}  // namespace zora
