#pragma once
// One resolved grant entry: for which pages, windows and web views a permission admits (or
// denies) a command, which permission of which capability it came from, and its scope.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/acl/label_pattern.h"
#include "bridge/acl/origin.h"
#include "support/url_pattern.h"

namespace zora::acl {

struct RemoteUrlPattern {
  std::string text;  // as written in the capability, for refusal texts
  url::UrlPattern pattern;
};

// Local pages, or remote pages whose URL one pattern accepts. Entries of one capability share
// their pattern, so copying an entry stays cheap.
struct GrantContext {
  std::shared_ptr<const RemoteUrlPattern> remote;  // null: local pages

  bool isLocal() const { return remote == nullptr; }
  // A pattern that fails to evaluate matches nothing.
  bool matches(const Origin& origin) const;
};

struct GrantReference {
  std::string capability;
  std::string permission;
};

using LabelPatterns = std::vector<LabelPattern>;

// What the entries of one permission reach share: where they came from and the labels they
// accept. Sharing it keeps an entry small, so that admission copies entries cheaply.
struct GrantSource {
  GrantReference referencedBy;
  LabelPatterns windows;
  LabelPatterns webviews;
};

struct GrantEntry {
  GrantContext context;
  std::shared_ptr<const GrantSource> source;
  std::optional<std::uint64_t> scopeId;

  const GrantReference& referencedBy() const { return source->referencedBy; }
  const LabelPatterns& windows() const { return source->windows; }
  const LabelPatterns& webviews() const { return source->webviews; }

  // True when a web-view pattern accepts the web-view label or a window pattern the window label.
  bool matchesLabels(std::string_view windowLabel, std::string_view webviewLabel) const;
};

}  // namespace zora::acl
