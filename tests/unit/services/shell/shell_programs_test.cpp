// Running allowed programs through the bridge on the headless backend, with grants of the tests'
// own: "execute", "spawn" with its event stream, "stdin_write", "kill", and the programs still
// running when the application exits. Real processes throughout.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/unit/services/shell/program_app.h"
#include "tests/unit/support/scoped_variable.h"

namespace zora::services::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::programApp;
using zora::testing::RunningApp;

// Gives the answer as text: "ok " and compact JSON, or "error " and a JSON string. Tests compare
// it whole, so key order and spacing count. `options` defaults to an empty object, not to nothing,
// because the command refuses a call without that key.
std::string execute(RunningApp& app, const std::string& program, const json& args,
                    const json& options = json::object()) {
  return app.call("plugin:shell|execute",
                  {{"program", program}, {"args", args}, {"options", options}});
}

// The script travels as a single argument after "-c", so quoting, pipes and redirections in it are
// the work of the spawned shell, not of the service.
std::string sh(RunningApp& app, const std::string& script, const json& options = json::object()) {
  return execute(app, "sh", json::array({"-c", script}), options);
}

TEST(ShellExecute, AnswersTheRunResult) {
  auto app = programApp();
  EXPECT_EQ(sh(*app, "printf out; printf err >&2; exit 3"),
            R"(ok {"code":3,"signal":null,"stdout":"out","stderr":"err"})");
  // `$$` is the shell's own pid, so it kills itself. A run ended by a signal has a null code,
  // where an ordinary exit has a null signal.
  EXPECT_EQ(sh(*app, "kill -9 $$"), R"(ok {"code":null,"signal":9,"stdout":"","stderr":""})");
  // Input is at its end at once: a program that reads it does not wait.
  EXPECT_EQ(sh(*app, "cat; echo done"),
            R"(ok {"code":0,"signal":null,"stdout":"done\n","stderr":""})");
  // Closing the outputs early does not end the run: the program is still waited for.
  EXPECT_EQ(sh(*app, "exec >&- 2>&-; sleep 0.2; exit 5"),
            R"(ok {"code":5,"signal":null,"stdout":"","stderr":""})");
}

TEST(ShellExecute, OptionsAndRefusals) {
  // Set before the application starts: nothing reads the environment while it changes.
  const zora::testing::ScopedVariable inherited("ZORA_SHELL_TEST_INHERITED", "kept");
  auto app = programApp();
  // `args` may be null, a string or an array. The first row adds EXTRA to the inherited
  // environment, while a null `env` empties it, so "env" prints nothing. Scripts write bytes in
  // octal: \377 is 255, invalid anywhere in UTF-8, and \351 is "é" in Latin-1. A named "utf-8"
  // drops the leading byte order mark and replaces bad bytes; with no encoding the same bytes are
  // an error. \342\202 starts a three-byte sequence, hence "incomplete" rather than "invalid".
  const struct {
    std::string program;
    json args;
    json options;
    std::string expected;
  } cases[] = {
      {"sh",
       json::array({"-c", "printf %s \"$ZORA_SHELL_TEST_INHERITED|$EXTRA\""}),
       {{"env", {{"EXTRA", "x y"}}}},
       R"(ok {"code":0,"signal":null,"stdout":"kept|x y","stderr":""})"},
      {"env",
       nullptr,
       {{"env", nullptr}},
       R"(ok {"code":0,"signal":null,"stdout":"","stderr":""})"},
      {"pwd",
       nullptr,
       {{"cwd", "/usr/share"}},
       R"(ok {"code":0,"signal":null,"stdout":"/usr/share\n","stderr":""})"},
      {"pwd", nullptr, {{"cwd", "/nonexistent/folder"}}, R"(error "No such file or directory")"},
      {"missing", nullptr, json::object(), R"(error "No such file or directory")"},
      // One argument, space included: no shell splits it.
      {"printf", "one two", json::object(),
       R"(ok {"code":0,"signal":null,"stdout":"one two","stderr":""})"},
      {"sh",
       json::array({"-c", "printf '\\377A'"}),
       {{"encoding", "raw"}},
       R"(ok {"code":0,"signal":null,"stdout":[255,65],"stderr":[]})"},
      {"sh",
       json::array({"-c", "printf 'caf\\351'"}),
       {{"encoding", " Latin1 "}},
       R"(ok {"code":0,"signal":null,"stdout":"café","stderr":""})"},
      {"sh",
       json::array({"-c", "printf '\\357\\273\\277x\\377'"}),
       {{"encoding", "utf-8"}},
       R"(ok {"code":0,"signal":null,"stdout":"x�","stderr":""})"},
      {"sh", json::array({"-c", "printf 'a\\377'"}), json::object(),
       R"(error "invalid utf-8 sequence of 1 bytes from index 1")"},
      {"sh", json::array({"-c", "printf 'ab\\342\\202'"}), json::object(),
       R"(error "incomplete utf-8 byte sequence from index 2")"},
      {"sh",
       json::array({"-c", "true"}),
       {{"encoding", "klingon"}},
       R"(error "unknown encoding klingon")"},
      {"twice", nullptr, json::object(),
       R"(ok {"code":0,"signal":null,"stdout":"from the command entry\n","stderr":""})"},
      {"wide", nullptr, json::object(),
       R"(ok {"code":0,"signal":null,"stdout":"service-wide\n","stderr":""})"},
      {"tool",
       nullptr,
       {{"sidecar", true}},
       R"(error "sidecar not configured under `app/product_config.cpp > bundle > externalBin`: tool")"},
      {"sh", 5, json::object(),
       R"(error "invalid args `args` for command `execute`: the data matches none of the argument forms: null, a string or an array of strings")"},
      {"sh",
       nullptr,
       {{"env", {{"A", 1}}}},
       R"(error "invalid args `options` for command `execute`: invalid type: integer `1`, expected a string")"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(execute(*app, each.program, each.args, each.options), each.expected)
        << each.program << " " << each.args.dump() << " " << each.options.dump();
  }
  // Goes around the `execute` helper, which would fill in the missing key.
  EXPECT_EQ(
      app->call("plugin:shell|execute", {{"program", "sh"}, {"args", nullptr}}),
      R"(error "invalid args `options` for command `execute`: command execute missing required key options")");
}

TEST(ShellExecute, RefusedProgramNamesItsMatchingErrorOnStandardError) {
  auto app = programApp();
  // The page gets the same sentence whichever way the scope refuses; the reason goes to standard
  // error alone. "ls" matches no entry, while "twice" has one that takes no arguments from the
  // caller. The escape byte in the last name is written out as the four characters \x1b, so that a
  // terminal shows it instead of obeying it.
  const struct {
    std::string program;
    json args;
    std::string standardError;
  } cases[] = {
      {"ls", nullptr, "Scoped command ls not found\n"},
      {"twice", "extra", "Scoped command twice received arguments in an unexpected format\n"},
      {"a\x1b[2Jb", nullptr, "Scoped command a\\x1b[2Jb not found\n"},
  };
  for (const auto& each : cases) {
    ::testing::internal::CaptureStderr();
    // The capture surrounds a single call, so the text compared holds neither startup output nor
    // that of the previous row.
    const std::string answer = execute(*app, each.program, each.args);
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(
        answer,
        "error " +
            json("program not allowed on the configured shell scope: " + each.program).dump());
    EXPECT_EQ(written, each.standardError);
  }
}

TEST(ShellExecute, TheProductGrantRunsNoProgram) {
  std::vector<std::unique_ptr<ServicePlugin>> services;
  services.push_back(makeShellService());
  // Built from the product's own context instead of through `programApp`, so the grant under test
  // is the product's and not one made for tests.
  RunningApp app(app::productContext(), std::move(services));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(execute(app, "ls", nullptr),
            R"(error "program not allowed on the configured shell scope: ls")");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Scoped command ls not found\n");
  // "execute" above is permitted as a command and fails at the scope, with no program matching.
  // These three fail earlier, at the permission for the command itself, so the message names a
  // permission and no program.
  const struct {
    std::string command;
    json args;
  } refused[] = {
      {"spawn",
       {{"program", "ls"},
        {"args", nullptr},
        {"options", json::object()},
        {"onEvent", "__CHANNEL__:1"}}},
      {"stdin_write", {{"pid", 1}, {"buffer", "x"}}},
      {"kill", {{"pid", 1}}},
  };
  for (const auto& each : refused) {
    std::string permission = each.command;
    // Permission names use hyphens where commands use underscores: "stdin_write" needs
    // "shell:allow-stdin-write", while the start of the message keeps the command's own spelling.
    std::ranges::replace(permission, '_', '-');
    EXPECT_EQ(app.call("plugin:shell|" + each.command, each.args),
              "error " + json("shell." + each.command +
                              " not allowed. Permissions associated with this command: "
                              "shell:allow-" +
                              permission)
                             .dump());
  }
}

TEST(ShellExecute, ValidatorThatDoesNotCompileIsAFaultOfTheGrant) {
  auto app = programApp(json::array(
      {{{"name", "echo"}, {"cmd", "/bin/echo"}, {"args", json::array({{{"validator", "("}}})}}}));
  const std::string answer = execute(*app, "echo", json::array({"x"}));
  // The validator "(" is anchored before it is compiled, which gives "^($" in the message. The
  // comparison stops there because the rest is the regex engine's wording. The application starts
  // in spite of the bad grant; the fault shows when the program is asked for.
  EXPECT_TRUE(answer.starts_with(R"(error "error deserializing scope: invalid regex ^($: )"))
      << answer;
}

TEST(ShellExecute, SidecarBesideTheExecutable) {
  // The pid in the name keeps test processes running at the same time out of each other's folder.
  const fs::path folder =
      fs::temp_directory_path() / ("zora-sidecar-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the script is complete and no
  // longer open for writing when it is run.
  std::ofstream(folder / "helper") << "#!/bin/sh\necho helper \"$@\"\n";
  fs::permissions(folder / "helper", fs::perms::owner_all);
  app::AppContext context = app::productContext();
  // The configured name has a folder part, but the file is placed directly beside the executable:
  // "binaries/helper" is found as "helper" there. The executable named next does not exist; its
  // path serves to locate the folder. Both must be set before the context is moved into the
  // application.
  context.config.packaging.externalPrograms = {"binaries/helper"};
  context.directories.executable = folder / "ze-dodur-urirozo";
  auto app =
      programApp(json::array({{{"name", "binaries/helper"}, {"sidecar", true}, {"args", true}}}),
                 json::array(), std::move(context));
  EXPECT_EQ(execute(*app, "binaries/helper", "x", {{"sidecar", true}}),
            R"(ok {"code":0,"signal":null,"stdout":"helper x\n","stderr":""})");
  // The name alone is not enough: an entry marked as a sidecar does not match a call without the
  // `sidecar` option.
  EXPECT_EQ(execute(*app, "binaries/helper", "x"),
            R"(error "program not allowed on the configured shell scope: binaries/helper")");
  // The application goes before the folder that its context points into.
  app.reset();
  fs::remove_all(folder);
}

TEST(ShellExecute, LargeOutputOnBothStreamsWithoutReadingInput) {
  auto app = programApp();
  // Both sizes are far above the usual 64 KiB of a Linux pipe, so the program blocks on whichever
  // stream is not being read.
  constexpr std::size_t kOut = 100 * 1024 * 1024;
  constexpr std::size_t kErr = 1024 * 1024;
  // Standard error fills its pipe first: reading only standard output would never end.
  const std::string answer =
      sh(*app, "head -c " + std::to_string(kErr) + " /dev/zero | tr '\\0' e >&2; head -c " +
                   std::to_string(kOut) + " /dev/zero | tr '\\0' o");
  const std::string expected = R"(ok {"code":0,"signal":null,"stdout":")" + std::string(kOut, 'o') +
                               R"(","stderr":")" + std::string(kErr, 'e') + R"("})";
  // The sizes are compared first, so that a truncated answer fails with two readable numbers.
  EXPECT_EQ(answer.size(), expected.size());
  // EXPECT_TRUE on purpose: EXPECT_EQ would print both strings, about 101 MiB each, on a mismatch.
  EXPECT_TRUE(answer == expected);
}

TEST(ShellExecute, NoDescriptorOfTheApplicationReachesTheProgram) {
  auto app = programApp();
  // Open without close-on-exec, as a careless library might.
  const int stray = ::open("/dev/null", O_RDONLY);
  // A result of -1 means the open failed, and 0 to 2 would be numbers the program has anyway; in
  // either case the listing below would prove nothing.
  ASSERT_GE(stray, 3);
  // `$$` is expanded by the shell before "ls" starts, so the folder listed is that of the shell:
  // its three standard streams and not the stray descriptor.
  EXPECT_EQ(sh(*app, "ls /proc/$$/fd"),
            R"(ok {"code":0,"signal":null,"stdout":"0\n1\n2\n","stderr":""})");
  ::close(stray);
}

TEST(ShellExecute, RunsInAProcessGroupOfItsOwn) {
  auto app = programApp();
  // The fifth field of the stat line is the process group.
  const std::string answer = sh(*app, "printf '%s %s' $$ $(cut -d' ' -f5 /proc/$$/stat)");
  const auto stdoutAt = answer.find(R"("stdout":")");
  ASSERT_NE(stdoutAt, std::string::npos) << answer;
  // Skips the ten characters of the marker, so reading starts at the first digit of the pid.
  std::istringstream fields(answer.substr(stdoutAt + 10));
  std::string pid, group;
  fields >> pid >> group;
  // Extraction stops at white space, so the second word still carries the rest of the JSON:
  // 412","stderr":""} becomes 412.
  group = group.substr(0, group.find('"'));
  // A group's id is the pid of its leader, so equal numbers mean that the program leads a group of
  // its own.
  EXPECT_EQ(group, pid) << answer;
}

}  // namespace
}  // namespace zora::services::shell
