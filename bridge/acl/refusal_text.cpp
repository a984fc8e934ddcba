/*
 * Composes the message for a refused call by looking the command up in the denied table, then in
 * the allowed table and finally in the manifests. The first place that knows the command decides
 * the form of the text. Granted commands get a list of the contexts and labels they are allowed
 * on, while commands in neither table get the identifiers that would grant them.
 */
#include "bridge/acl/refusal_text.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "bridge/acl/admission.h"
#include "bridge/acl/associated_permissions.h"
#include "bridge/acl/command_key.h"

namespace zora::acl {
namespace {

std::string referencesPiece(const std::vector<GrantEntry>& entries) {
  std::vector<std::string> references;
  for (const GrantEntry& entry : entries) {
    references.push_back(fmt::format("capability: {}, permission: {}",
                                     entry.referencedBy().capability,
                                     entry.referencedBy().permission));
  }
  return fmt::format("{}", fmt::join(references, " || "));
}

// Two patterns main and tool-* come out as "main", "tool-*", and an empty list as an empty string.
std::string quotedList(const LabelPatterns& patterns) {
  std::vector<std::string> quoted;
  for (const LabelPattern& pattern : patterns) {
    quoted.push_back(fmt::format("\"{}\"", pattern.text()));
  }
  return fmt::format("{}", fmt::join(quoted, ", "));
}

// An entry for window main on local pages gives [windows: "main", URL: local]. Each label part
// brings its own trailing comma and is left out when empty, so the URL part, which is always
// present, can close the group.
std::string allowedOnGroup(const GrantEntry& entry) {
  std::string group = "[";
  if (!entry.windows().empty()) group += fmt::format("windows: {}, ", quotedList(entry.windows()));
  if (!entry.webviews().empty()) {
    group += fmt::format("webviews: {}, ", quotedList(entry.webviews()));
  }
  // The remote pattern may be dereferenced only in the second branch, because it is null for local
  // pages.
  group += entry.context.isLocal() ? "URL: local" : "URL: " + entry.context.remote->text;
  return group + "]";
}

std::string allowedOnPiece(const std::vector<GrantEntry>& entries) {
  // A key can be present with an empty entry list, and joining nothing would leave a bare "allowed
  // on: ".
  if (entries.empty()) return "command not allowed on any window/webview/URL context";
  std::vector<std::string> groups;
  for (const GrantEntry& entry : entries) groups.push_back(allowedOnGroup(entry));
  return fmt::format("allowed on: {}", fmt::join(groups, ", "));
}

std::string notGrantedDetail(const ManifestTable& manifests, std::string_view service,
                             std::string_view command) {
  auto manifest = manifests.find(service);
  // Command names carry the service without its "core:" prefix, so "window" is found only on this
  // second try, as "core:window". The exact key goes first, which finds "updater" directly and
  // lets it win if both exist.
  if (manifest == manifests.end()) manifest = manifests.find(fmt::format("core:{}", service));
  if (manifest == manifests.end()) return "Plugin not found";
  std::vector<std::string> associated;
  for (const std::string& identifier : grantingIdentifiers(manifest->second, command)) {
    associated.push_back(service == kAppAclKey ? identifier
                                               : fmt::format("{}:{}", service, identifier));
  }
  // The manifest exists, but none of its permissions or sets grants this command.
  if (associated.empty()) return "Command not found";
  return fmt::format("Permissions associated with this command: {}", fmt::join(associated, ", "));
}

}  // namespace

std::string refusalText(const PermissionData& data, std::string_view service,
                        std::string_view command, std::string_view windowLabel,
                        std::string_view webviewLabel, const Origin& origin) {
  // The key serves the table lookups and the display name the text: "window" and "set_title" give
  // "plugin:window|set_title" and "window.set_title".
  const std::string key = commandKey(service, command);
  const std::string display = displayName(service, command);
  if (auto denied = data.grant.denied.find(key); denied != data.grant.denied.end()) {
    return fmt::format("{} explicitly denied on origin {}\n\nreferenced by: {}", display,
                       origin.text(), referencesPiece(denied->second));
  }
  if (auto allowed = data.grant.allowed.find(key); allowed != data.grant.allowed.end()) {
    // This point is reached only when the denied table has no entry for the key, so one admitting
    // entry is enough to answer "allowed".
    if (anyEntryAdmits(allowed->second, windowLabel, webviewLabel, origin)) return "allowed";
    return fmt::format(
        "{} not allowed on window \"{}\", webview \"{}\", URL: {}\n\n{}\n\nreferenced by: {}",
        display, windowLabel, webviewLabel, origin.isLocal() ? "local" : origin.url,
        allowedOnPiece(allowed->second), referencesPiece(allowed->second));
  }
  // Neither table holds the key, so the manifests are the only source left for a hint.
  return fmt::format("{} not allowed. {}", display,
                     notGrantedDetail(data.manifests, service, command));
}

}  // namespace zora::acl
