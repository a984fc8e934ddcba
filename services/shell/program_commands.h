#pragma once
// The shell service's commands for running allowed programs: "execute" runs one to its end,
// "spawn" starts one and streams its output to a page channel, "stdin_write" and "kill" act on
// a spawned one. The spawned programs still running when the application exits are killed.

#include "bridge/service_plugin.h"
#include "services/shell/child_registry.h"
#include "services/shell/page_generations.h"

namespace zora::services::shell {

class ProgramCommands {
 public:
  // The four commands, added to the service's table; they refer to this object, which must
  // outlive every call and every task they spawn.
  void addTo(CommandTable& commands);

  // At application exit: every spawned program still registered is killed.
  void killAll() { children_.killAll(); }

  // The web view's page has gone (reloaded, navigated or destroyed): the programs it spawned keep
  // running, but their events are no longer sent to it.
  void pageGone(const std::string& webviewLabel) { pages_.pageGone(webviewLabel); }

 private:
  ChildRegistry children_;
  PageGenerations pages_;
};

}  // namespace zora::services::shell
