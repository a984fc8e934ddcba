#pragma once
// The permission check as the dispatcher sees it: whether a call is admitted, and why not.

#include <optional>
#include <string>
#include <string_view>

#include "bridge/acl/origin.h"
#include "bridge/invocation.h"

namespace zora {

// Where a call comes from: its window, its web view, and whether its page is the application's
// own (local) or any other URL (remote).
struct CallSite {
  std::string_view windowLabel;
  std::string_view webviewLabel;
  const acl::Origin& origin;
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
  // The permission data behind the gate, for commands that read their scopes; null when the
  // gate has none.
  virtual const acl::Authority* authority() const { return nullptr; }
};

}  // namespace zora
