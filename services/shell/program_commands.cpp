/*
 * Fills the command table with handlers that read their arguments, act, and turn the first failure
 * into the error text the page gets. "execute" and "spawn" share preparedFromCall() to settle what
 * may run. "spawn" then registers the process in children_ under its pid, which is the handle the
 * page passes back to "stdin_write" and "kill", and leaves a task to forward the output for as
 * long as the page number in pages_ stays the same.
 */
#include "services/shell/program_commands.h"

#include "bridge/arguments.h"
#include "services/shell/base_folder_variables.h"
#include "services/shell/child_forwarding.h"
#include "services/shell/program_preparation.h"
#include "services/shell/run_result.h"

namespace zora::services::shell {

// The bytes "stdin_write" sends: a string's UTF-8 bytes or an array of byte values.
struct InputBytes {
  std::vector<std::uint8_t> bytes;
};

}  // namespace zora::services::shell

namespace zora {

// Lets Arguments read an ArgumentForm like any other type; the rules for its shape are in
// readArgumentForm().
template <>
struct JsonReader<services::shell::ArgumentForm> {
  static std::expected<services::shell::ArgumentForm, std::string> read(const PageJson& value) {
    return services::shell::readArgumentForm(value);
  }
};

template <>
struct JsonReader<services::shell::InputBytes> {
  static std::expected<services::shell::InputBytes, std::string> read(const PageJson& value) {
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      // The bytes are copied as the string holds them, so "é" becomes the two bytes 0xC3 0xA9.
      return services::shell::InputBytes{{text.begin(), text.end()}};
    }
    // Anything other than a string has to read as an array of byte values; the reader's error text
    // is passed on as it is.
    auto bytes = readJson<std::vector<std::uint8_t>>(value);
    if (!bytes) return std::unexpected(bytes.error());
    return services::shell::InputBytes{std::move(*bytes)};
  }
};

}  // namespace zora

namespace zora::services::shell {
namespace {

using CommandResult = std::expected<nlohmann::ordered_json, std::string>;

// Reads "program", "args" and "options" and prepares the program they name.
std::expected<PreparedProgram, std::string> preparedFromCall(const Invocation& call) {
  // The arguments are read one after the other and the first that fails gives the error, so
  // nothing is matched against the allowed programs until all three have been read.
  Arguments args(call);
  auto program = args.required<std::string>("program");
  if (!program) return std::unexpected(program.error());
  // May be left out: the value_or below then gives the empty form, the same as a JSON null.
  auto form = args.optional<ArgumentForm>("args");
  if (!form) return std::unexpected(form.error());
  auto options = args.required<RunOptions>("options");
  if (!options) return std::unexpected(options.error());
  // A local list that ends with this function. The prepared command holds its own strings for the
  // program and the arguments, so it does not point back into it.
  auto allowed = allowedProgramsOf(call, baseFolderResolver(call.app.directories()));
  if (!allowed) return std::unexpected(allowed.error());
  const SidecarSource sidecars{call.app.config().packaging.externalPrograms,
                               call.app.directories().executable};
  return prepareProgram(*allowed, *program, form->value_or(ArgumentForm()), *options, sidecars);
}

// "plugin:shell|execute": {program, args, options}; the RunResult as JSON text.
std::expected<std::string, std::string> execute(const Invocation& call) {
  auto prepared = preparedFromCall(call);
  if (!prepared) return std::unexpected(prepared.error());
  return runToResult(*prepared, call.stop);
}

}  // namespace

// The handlers of "spawn", "stdin_write" and "kill" hold `this`. "execute" does not: its program
// is not entered in children_, so neither "kill" nor killAll() reaches it, and call.stop is what
// it is given for ending early.
void ProgramCommands::addTo(CommandTable& commands) {
  // Runs the program to its end, so it takes a worker for as long.
  commands.emplace("execute", CommandSpec{CommandThread::Pool, [](Invocation& call) {
                                            auto result = execute(call);
                                            if (result) {
                                              // The result is JSON text already, so it goes to the
                                              // resolver directly instead of through
                                              // valueCommand(), which the other three commands use
                                              // for JSON values.
                                              call.resolver.respond(
                                                  CommandResponse::jsonText(std::move(*result)));
                                            } else {
                                              call.resolver.reject(result.error());
                                            }
                                          }});

  commands.emplace(
      "spawn", valueCommand(CommandThread::Main, [this](Invocation& call) -> CommandResult {
        // Read before anything starts, so that a bad channel fails the call with no program
        // running.
        auto channel = Arguments(call).channel("onEvent");
        if (!channel) return std::unexpected(channel.error());
        auto prepared = preparedFromCall(call);
        if (!prepared) return std::unexpected(prepared.error());
        // From here on a program is running, and each later step has to leave someone in charge of
        // it.
        auto program = startPiped(prepared->command);
        if (!program) return std::unexpected(program.error());
        auto process = program->process;
        const auto pid = static_cast<std::uint32_t>(process->pid());
        auto stream = ChildStream::start(process, std::move(program->output),
                                         std::move(program->error), prepared->output.isRaw());
        if (!stream) return std::unexpected(stream.error());
        // Entered before the task starts and before the page learns the pid: the task works on
        // children_ with this pid, and a "stdin_write" may follow as soon as the call is answered.
        // The registry takes the program's input, the stream has taken its two outputs.
        children_.add(process, std::move(program->input));
        // Shared so that the task's closure can keep the stream after this handler returns.
        std::shared_ptr<ChildStream> shared = std::move(*stream);
        // The number at the time of the spawn is kept for comparison. With 3 here, a reload calls
        // pageGone(), current() gives 4, and the check below is false from then on. A label that
        // was never counted gives 0, which works the same way.
        const std::uint64_t page = pages_.current(call.webviewLabel);
        PagePresent pagePresent = [this, label = call.webviewLabel, page] {
          return pages_.current(label) == page;
        };
        // The task outlives this call, so the channel, the output mode and the label are copied
        // into it; nothing in it may refer to `call` or `prepared`.
        const bool forwarding =
            call.app.tasks().spawn([this, shared, pid, mode = prepared->output, onEvent = *channel,
                                    present = std::move(pagePresent)](std::stop_token stop) {
              forwardChildEvents(*shared, children_, pid, mode, onEvent, present, stop);
            });
        if (!forwarding) {
          // The application is ending: the stream's owner kills the program as it goes.
          children_.remove(pid);
          return std::unexpected(std::string("the application is exiting"));
        }
        return nlohmann::ordered_json(pid);
      }));

  // A program that does not read its input blocks the write: a worker waits, never the loop.
  commands.emplace("stdin_write",
                   valueCommand(CommandThread::Pool, [this](Invocation& call) -> CommandResult {
                     Arguments args(call);
                     auto pid = args.required<std::uint32_t>("pid");
                     if (!pid) return std::unexpected(pid.error());
                     auto buffer = args.required<InputBytes>("buffer");
                     if (!buffer) return std::unexpected(buffer.error());
                     auto written = children_.writeInput(*pid, buffer->bytes);
                     if (!written) return std::unexpected(written.error());
                     // Success carries no value: the page gets a JSON null.
                     return nullptr;
                   }));

  commands.emplace("kill",
                   valueCommand(CommandThread::Main, [this](Invocation& call) -> CommandResult {
                     auto pid = Arguments(call).required<std::uint32_t>("pid");
                     if (!pid) return std::unexpected(pid.error());
                     auto killed = children_.kill(*pid);
                     if (!killed) return std::unexpected(killed.error());
                     return nullptr;
                   }));
}

}  // namespace zora::services::shell
