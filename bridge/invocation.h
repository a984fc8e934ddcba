#pragma once
// What a command sees of its call, the one-shot resolver it answers through, and the command
// table by which a service names its commands.

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bridge/command.h"

namespace zora {

class AppHandle;
class ScriptRunner;
class ChannelDataQueue;
namespace acl {
struct GrantEntry;
}

// The grant entries that admitted a call; commands with scopes read them.
using AdmittingGrants = std::shared_ptr<const std::vector<acl::GrantEntry>>;

// Answers one call exactly once, from any thread; a second answer is a programming error.
class Resolver {
 public:
  using Deliver = std::function<void(CommandResponse)>;
  explicit Resolver(Deliver deliver) : state_(std::make_shared<State>(std::move(deliver))) {}

  void respond(CommandResponse response) const;
  void resolve(const nlohmann::json& value) const { respond(CommandResponse::json(value)); }
  void resolveRaw(Bytes bytes) const { respond(CommandResponse::raw(std::move(bytes))); }
  void reject(const nlohmann::json& error) const { respond(CommandResponse::error(error)); }
  void respond(const std::expected<nlohmann::json, std::string>& result) const {
    if (result) {
      resolve(*result);
    } else {
      reject(result.error());
    }
  }

 private:
  struct State {
    explicit State(Deliver d) : deliver(std::move(d)) {}
    Deliver deliver;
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
  Resolver resolver;
  ScriptRunner& scripts;
  ChannelDataQueue& channelData;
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
