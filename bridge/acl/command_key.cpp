/*
 * Builds the lookup key and the display name of a command from its service, leaving the
 * application's own commands bare in both.
 */
#include "bridge/acl/command_key.h"

#include "bridge/acl/manifest.h"

namespace zora::acl {
namespace {

constexpr std::string_view kCorePrefix = "core:";

}  // namespace

std::string_view serviceNameOf(std::string_view permissionKey) {
  // A key without the prefix, such as "updater", passes through unchanged. The result views the
  // caller's characters and must not outlive them.
  if (permissionKey.starts_with(kCorePrefix)) permissionKey.remove_prefix(kCorePrefix.size());
  return permissionKey;
}

std::string commandKey(std::string_view serviceName, std::string_view command) {
  if (serviceName == kAppAclKey) return std::string(command);
  std::string key;
  // The 8 covers the seven characters of "plugin:" and the one "|", so the appends need no further
  // allocation.
  key.reserve(8 + serviceName.size() + command.size());
  return key.append("plugin:").append(serviceName).append("|").append(command);
}

std::string displayName(std::string_view serviceName, std::string_view command) {
  if (serviceName == kAppAclKey) return std::string(command);
  return std::string(serviceName).append(".").append(command);
}

}  // namespace zora::acl
