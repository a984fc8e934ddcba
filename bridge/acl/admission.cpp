/*
 * Narrows a command's granted entries down to those that accept the caller, after consulting the
 * denied table under the same key. An entry admits a call only if it accepts both the origin and
 * the labels. The list of admitting entries and the plain yes-or-no answer rest on one shared
 * test, so they agree on what a single entry accepts.
 */
#include "bridge/acl/admission.h"

#include <algorithm>

namespace zora::acl {
namespace {

bool admits(const GrantEntry& entry, std::string_view windowLabel, std::string_view webviewLabel,
            const Origin& origin) {
  return entry.context.matches(origin) && entry.matchesLabels(windowLabel, webviewLabel);
}

// Only the origin counts here: a denied entry's window and web-view patterns are not consulted, so
// one match refuses the command in every window.
bool deniedFor(const ResolvedGrant& grant, std::string_view commandKey, const Origin& origin) {
  auto denied = grant.denied.find(commandKey);
  return denied != grant.denied.end() &&
         std::ranges::any_of(denied->second, [&](const GrantEntry& entry) {
           return entry.context.matches(origin);
         });
}

}  // namespace

// Denials are not looked at, so true here does not imply that admittingEntries returns a value.
bool anyEntryAdmits(const std::vector<GrantEntry>& entries, std::string_view windowLabel,
                    std::string_view webviewLabel, const Origin& origin) {
  return std::ranges::any_of(entries, [&](const GrantEntry& entry) {
    return admits(entry, windowLabel, webviewLabel, origin);
  });
}

std::optional<std::vector<GrantEntry>> admittingEntries(const ResolvedGrant& grant,
                                                        std::string_view commandKey,
                                                        std::string_view windowLabel,
                                                        std::string_view webviewLabel,
                                                        const Origin& origin) {
  if (deniedFor(grant, commandKey, origin)) return std::nullopt;
  auto allowed = grant.allowed.find(commandKey);
  if (allowed == grant.allowed.end()) return std::nullopt;
  std::vector<GrantEntry> admitting;
  std::ranges::copy_if(
      allowed->second, std::back_inserter(admitting),
      [&](const GrantEntry& entry) { return admits(entry, windowLabel, webviewLabel, origin); });
  // An empty list becomes nullopt, so a caller that holds a value can rely on at least one entry.
  if (admitting.empty()) return std::nullopt;
  return admitting;
}

}  // namespace zora::acl
