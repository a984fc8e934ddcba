#pragma once
// Where a command call comes from, as the permission check sees it: a page local to the
// application, or a remote page with its URL.

#include <string>

namespace zora::acl {

struct Origin {
  enum class Kind { Local, Remote };

  Kind kind = Kind::Local;
  std::string url;  // serialized URL of a remote caller; empty for a local one

  static Origin local() { return {}; }
  static Origin remote(std::string url) { return {Kind::Remote, std::move(url)}; }

  bool isLocal() const { return kind == Kind::Local; }
  // "local" or "remote: " followed by the URL, as refusal texts write it.
  std::string text() const { return isLocal() ? "local" : "remote: " + url; }
};

}  // namespace zora::acl
