#pragma once
// A capability: which permissions a grant gives, to which pages, windows and web views.

#include <optional>
#include <string>
#include <vector>

#include "bridge/acl/target_platform.h"

namespace zora::acl {

struct Capability {
  std::string identifier = {};
  bool local = false;                         // applies to pages local to the application
  std::vector<std::string> remoteUrls = {};   // URL patterns of remote pages it applies to
  std::vector<std::string> windows = {};      // glob patterns of window labels
  std::vector<std::string> webviews = {};     // glob patterns of web-view labels
  std::vector<std::string> permissions = {};  // "key:identifier", e.g. "core:window:allow-center"
  std::optional<std::vector<TargetPlatform>> platforms = {};  // absent: every platform
};

}  // namespace zora::acl
