#pragma once
// What a command sees of its call, the one-shot resolver it answers through, and the command
// table by which a service names its commands.

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <string>

#include "bridge/command.h"

namespace zora {

class AppHandle;
class ScriptRunner;
class ChannelDataQueue;
namespace acl {
struct GrantEntry;
class Authority;
}  // namespace acl

// The grant entries that admitted a call; commands with scopes read them.
using AdmittingGrants = std::shared_ptr<const std::vector<acl::GrantEntry>>;

// Answers one call exactly once, from any thread; a second answer is a programming error. Copies
// share the one answer. When the last copy goes without answering (the command threw, forgot to
// answer, or never ran because the application is ending), the call gets the error "command
// <command> ended without an answer" instead, so the page's promise always settles.
class Resolver {
 public:
  using Deliver = std::function<void(CommandResponse)>;
  Resolver(Deliver deliver, std::string command)
      : state_(std::make_shared<State>(std::move(deliver), std::move(command))) {}

  void respond(CommandResponse response) const;
  void resolve(const nlohmann::json& value) const { respond(CommandResponse::json(value)); }
  template <JsonValue J>
  void resolve(const J& value) const {
    respond(CommandResponse::json(value));
  }
  void resolveRaw(Bytes bytes) const { respond(CommandResponse::raw(std::move(bytes))); }
  void reject(const nlohmann::json& error) const { respond(CommandResponse::error(error)); }
  // Gives no answer on purpose (the process is ending): the page's call stays pending instead
  // of hearing that it went unanswered.
  void leavePending() const { state_->consumed.store(true); }
  template <JsonValue J>
  void respond(const std::expected<J, std::string>& result) const {
    if (result) {
      resolve(*result);
    } else {
      reject(result.error());
    }
  }

 private:
  struct State {
    State(Deliver d, std::string c) : deliver(std::move(d)), command(std::move(c)) {}
    ~State();
    Deliver deliver;
    std::string command;
    std::atomic<bool> consumed{false};
  };
  std::shared_ptr<State> state_;
};

// Everything a command needs to serve one call.
struct Invocation {
  std::string command;  // the bare command name
  Payload payload;
  HttpHeaderMap headers;
  std::string windowLabel;
  std::string webviewLabel;
  AppHandle& app;
  AdmittingGrants grants;
  // Where the scopes of `grants` are read; null when the application has no permission data.
  const acl::Authority* authority = nullptr;
  Resolver resolver;
  ScriptRunner& scripts;
  ChannelDataQueue& channelData;
  // Set when the application is ending: a long pool command stops early.
  std::stop_token stop;
};

// Where a command runs: quick commands on the main thread, slow ones on the task pool. Either
// way the answer reaches the page on the main thread.
enum class CommandThread { Main, Pool };

struct CommandSpec {
  CommandThread thread = CommandThread::Main;
  std::function<void(Invocation&)> run;
};

using CommandTable = std::map<std::string, CommandSpec, std::less<>>;

// A command whose answer is its return value.
template <class Fn>
CommandSpec valueCommand(CommandThread thread, Fn fn) {
  return {thread, [fn = std::move(fn)](Invocation& call) { call.resolver.respond(fn(call)); }};
}

}  // namespace zora
