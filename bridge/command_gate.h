#pragma once
// The permission check as the dispatcher sees it: whether a call is admitted, and why not.

#include <optional>
#include <string>
#include <string_view>

#include "bridge/invocation.h"

namespace zora {

// Where a call comes from: a page of this application (local) or any other URL (remote).
struct CallOrigin {
  bool local = true;
  std::string url;  // the caller's URL, for remote origins
};

struct CallSite {
  std::string_view windowLabel;
  std::string_view webviewLabel;
  const CallOrigin& origin;
};

class CommandGate {
 public:
  virtual ~CommandGate() = default;
  // The grant entries that admit the command (keyed "plugin:<service>|<command>" or bare), or
  // nothing.
  virtual std::optional<AdmittingGrants> admit(std::string_view commandKey,
                                               const CallSite& site) const = 0;
  // What the page is told when nothing admits the call. `service` is "__app-acl__" for an
  // application command.
  virtual std::string refusalText(std::string_view service, std::string_view command,
                                  const CallSite& site) const = 0;
  // Whether the application declares permissions for its own commands.
  virtual bool hasAppManifest() const = 0;
};

}  // namespace zora
