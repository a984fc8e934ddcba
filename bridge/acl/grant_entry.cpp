/*
 * Tests a grant entry against a caller: a local context accepts only local origins, a remote one
 * only remote origins whose URL fits its pattern.
 */
#include "bridge/acl/grant_entry.h"

#include <algorithm>

namespace zora::acl {
namespace {

// An empty list matches nothing, so an entry with neither window nor web-view patterns accepts no
// caller.
bool anyMatches(const LabelPatterns& patterns, std::string_view label) {
  return std::ranges::any_of(
      patterns, [label](const LabelPattern& pattern) { return pattern.matches(label); });
}

}  // namespace

bool GrantContext::matches(const Origin& origin) const {
  if (isLocal()) return origin.isLocal();
  if (origin.isLocal()) return false;
  auto accepted = remote->pattern.test(origin.url);
  return accepted.value_or(false);
}

bool GrantEntry::matchesLabels(std::string_view windowLabel, std::string_view webviewLabel) const {
  return anyMatches(webviews(), webviewLabel) || anyMatches(windows(), windowLabel);
}

}  // namespace zora::acl
