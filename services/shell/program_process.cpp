#include "services/shell/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "support/program_run.h"

namespace zora::services::shell {
namespace {

constexpr std::size_t kReadSize = 8192;
// How often a run to completion looks at its stop token while the program is silent.
constexpr int kStopCheckMilliseconds = 100;

std::string systemMessage(int code) {
  return std::system_category().message(code);
}

ExitStatus exitStatusOf(int status) {
  if (WIFSIGNALED(status)) return {std::nullopt, WTERMSIG(status)};
  return {WEXITSTATUS(status), std::nullopt};
}

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

std::expected<Pipe, std::string> makePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(systemMessage(errno));
  return Pipe{UniqueFd(ends[0]), UniqueFd(ends[1])};
}

// Reads what is there into `into`; false at end of input or on a failure.
bool readAvailable(int fd, std::string& into) {
  char buffer[kReadSize];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// Both outputs to their end at once, so that a program filling one pipe never waits for us
// while we wait on the other.
void drainOutputs(PipedProgram& program, CompletedRun& run, const std::stop_token& stop) {
  std::array<pollfd, 2> watched{
      {{program.output.get(), POLLIN, 0}, {program.error.get(), POLLIN, 0}}};
  std::array<std::string*, 2> into{&run.output, &run.error};
  while (watched[0].fd >= 0 || watched[1].fd >= 0) {
    const int ready = ::poll(watched.data(), watched.size(), kStopCheckMilliseconds);
    // The application is ending, or the outputs cannot be watched: the program goes, and what
    // it would still write is of no use.
    if (stop.stop_requested() || (ready < 0 && errno != EINTR)) {
      (void)program.process->kill();
      return;
    }
    for (std::size_t stream = 0; stream < watched.size(); ++stream) {
      if (watched[stream].fd < 0 || watched[stream].revents == 0) continue;
      // poll ignores negative descriptors: a finished stream is left out from now on.
      if (!readAvailable(watched[stream].fd, *into[stream])) watched[stream].fd = -1;
    }
  }
}

}  // namespace

std::expected<ExitStatus, std::string> ChildProcess::waitForExit() {
  siginfo_t info{};
  // Waits without reaping, so that kill() never signals an id that may have been reused.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return std::unexpected(systemMessage(errno));
  }
  std::scoped_lock lock(mutex_);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(systemMessage(errno));
  }
  reaped_ = true;
  return exitStatusOf(status);
}

std::expected<void, std::string> ChildProcess::kill() {
  std::scoped_lock lock(mutex_);
  if (reaped_) return {};
  // The whole group, so that what the program started ends with it; the program alone when its
  // group has no member left that could be signalled.
  if (::kill(-pid_, SIGKILL) == 0) return {};
  if (::kill(pid_, SIGKILL) == 0) return {};
  return std::unexpected(systemMessage(errno));
}

std::expected<PipedProgram, std::string> startPiped(const ProgramCommand& command) {
  auto input = makePipe();
  if (!input) return std::unexpected(input.error());
  auto output = makePipe();
  if (!output) return std::unexpected(output.error());
  auto error = makePipe();
  if (!error) return std::unexpected(error.error());

  std::vector<std::string> line{command.program};
  line.insert(line.end(), command.arguments.begin(), command.arguments.end());
  auto pid = startProgram(
      line, ProgramSetup{
                .lookup = ProgramLookup::ThroughPath,
                .streams = {input->read.get(), output->write.get(), error->write.get()},
                .folder = command.folder,
                .environment = command.environment,
                .ownProcessGroup = true,
            });
  if (!pid) return std::unexpected(pid.error());
  // The program's ends of the pipes close here, so our reads see the end when it exits.
  return PipedProgram{std::make_shared<ChildProcess>(*pid), std::move(input->write),
                      std::move(output->read), std::move(error->read)};
}

std::expected<CompletedRun, std::string> runToEnd(const ProgramCommand& command,
                                                  std::stop_token stop) {
  auto program = startPiped(command);
  if (!program) return std::unexpected(program.error());
  program->input.reset();
  CompletedRun run;
  drainOutputs(*program, run, stop);
  auto status = program->process->waitForExit();
  if (!status) return std::unexpected(status.error());
  run.status = *status;
  return run;
}

}  // namespace zora::services::shell
