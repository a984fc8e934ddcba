// "plugin:shell|open" through the bridge on the headless backend, with a fake system opener
// first on PATH that records its arguments and how it was started.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "services/shell/shell_service.h"
#include "support/log.h"
#include "support/percent_encoding.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/page_call.h"
#include "tests/unit/support/scoped_variable.h"

namespace zora::services::shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Sends page calls for "plugin:shell|open" through a whole application on the headless platform
// and checks both the answer and the program that was started. Each call to open() builds an
// application, feeds it one request on its event loop and returns the reply as text. The opener is
// looked up on PATH, so a test points PATH at the fixture's bin folder before calling open(). A
// fake opener placed there leaves a report file, which openerReport waits for and parses.
constexpr const char* kKey = "test-invoke-key-0123";
// Serves as frontend address, window address and origin of the call, so the request comes from the
// page the window shows.
constexpr const char* kOrigin = "https://app.example";

void writeExecutable(const fs::path& path, const std::string& text) {
  // The stream is a temporary and closes at the end of this statement. A file still open for
  // writing could not be executed.
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::uninstallSinkForTests();
    // mkdtemp writes the final name over the X's, so it needs a string it can change.
    std::string pattern = (fs::temp_directory_path() / "zora-shell-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    fs::create_directory(folder_ / "bin");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A fake xdg-open that writes what it sees to `report` once it is done.
  void installRecordingOpener() {
    // The script sets its own PATH because the one it inherits holds only the fake opener, not
    // cut, readlink or mv. Field 6 of the stat file is the session id; cutting at blanks works
    // since the name xdg-open has none. The final mv makes the report appear complete, so a
    // waiting reader never sees half of it.
    writeExecutable(folder_ / "bin/xdg-open", R"sh(#!/bin/sh
PATH=/usr/bin:/bin
out=")sh" + (folder_ / "report").string() + R"sh("
# The files it was started with, read before its own output is redirected.
files=$(for fd in /proc/$$/fd/*; do echo "fd${fd##*/} $(readlink "$fd")"; done)
{
  echo "pid $$"
  echo "ppid $PPID"
  echo "sid $(cut -d' ' -f6 /proc/$$/stat)"
  echo "$files"
  for arg in "$@"; do echo "arg $arg"; done
} > "$out.tmp"
mv "$out.tmp" "$out"
)sh");
  }

  // Runs one call to "plugin:shell|open" in an application whose shell settings are `settings`
  // and returns its answer: "ok <json>" or "error <json>".
  std::string open(const json& args, const json& settings = {{"open", true}}) {
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = std::string(kOrigin) + "/";
    context.config.services["shell"] = settings;
    context.commandGate = std::make_shared<testing::AdmitAllGate>();
    // Declared before the application that uses it, so it is destroyed after it.
    platform::headless::HeadlessPlatform platform;
    app::Application app(platform, std::move(context), kKey, {}, {});
    auto registered = app.registerService(makeShellService());
    EXPECT_TRUE(registered) << registered.error();
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/"};
    EXPECT_TRUE(app.createWindow(spec));

    std::shared_ptr<platform::headless::RecordedReply> reply;
    // Bounds the wait: without an answer the loop still ends after twenty seconds and the result
    // is "<no answer>".
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Runs on the loop and posts itself again until the reply is done. It is a std::function so
    // that the lambda can name itself.
    std::function<void()> poll = [&] {
      // The request goes out on the first pass, when the loop is already running; later passes
      // find the reply set and only check it.
      if (!reply) reply = feed(app, args);
      if (reply->done() || std::chrono::steady_clock::now() > deadline) {
        app.loop().exit(0);
      } else {
        app.loop().post(poll);
      }
    };
    app.loop().run(poll);
    if (!reply->response()) return "<no answer>";
    // The Native-Response header carries "ok" or "error" and the body carries the JSON, which
    // gives texts such as "ok null".
    std::string kind;
    for (const auto& [name, value] : reply->response()->headers) {
      if (name == "Native-Response") kind = value;
    }
    return kind + " " + std::string(reply->response()->body.begin(), reply->response()->body.end());
  }

  static std::shared_ptr<platform::headless::RecordedReply> feed(app::Application& app,
                                                                 const json& args) {
    // The cast holds because open() builds its application on the headless platform.
    auto* window = static_cast<platform::headless::HeadlessWindow*>(app.window("main"));
    return window->webView().feedSchemeRequest(
        "ipc", zora::testing::pageCall("plugin:shell|open", args, kKey, kOrigin));
  }

  // The opener's report as name → values, once it has written it (at most ten seconds).
  std::multimap<std::string, std::string> openerReport() const {
    const fs::path report = folder_ / "report";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(report) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A multimap, since "arg" occurs once per argument and every one must be kept.
    std::multimap<std::string, std::string> entries;
    std::ifstream file(report);
    for (std::string line; std::getline(file, line);) {
      // Only the first blank separates name from value, so an argument containing blanks stays
      // whole. A line without a blank becomes a name with an empty value.
      const auto space = line.find(' ');
      entries.emplace(line.substr(0, space),
                      space == std::string::npos ? "" : line.substr(space + 1));
    }
    return entries;
  }

  fs::path folder_;
};

TEST_F(ShellOpenTest, StartsTheSystemOpenerDetachedWithThePathAsItsOnlyArgument) {
  installRecordingOpener();
  // A file the application holds open that the opener must not inherit.
  const fs::path secret = folder_ / "held-open";
  std::ofstream(secret).put('x');
  // Opened without O_CLOEXEC on purpose: a plain fork and exec would pass it on, so its absence
  // from the report is the starter's doing.
  const int held = ::open(secret.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);

  const std::string path = "https://ab.example/a b?q=$(touch pwned)&r='1';`id`";
  std::string answer;
  {
    // PATH needs to hold only while open() runs, because the opener is started before the answer
    // comes back.
    zora::testing::ScopedVariable onPath("PATH", (folder_ / "bin").string());
    answer = open({{"path", path}});
  }
  ::close(held);
  EXPECT_EQ(answer, "ok null");

  // The opener runs on its own and may still be writing when the answer arrives, hence the wait.
  auto report = openerReport();
  ASSERT_FALSE(report.empty()) << "the opener never reported";
  // Entries with equal keys keep the order they were inserted in, so the arguments come out as the
  // opener received them.
  auto [first, last] = report.equal_range("arg");
  std::vector<std::string> args;
  for (auto it = first; it != last; ++it) args.push_back(it->second);
  EXPECT_EQ(args, std::vector<std::string>{path});
  EXPECT_FALSE(fs::exists(folder_ / "bin/pwned"));

  const pid_t opener = std::stoi(report.find("pid")->second);
  // A session id equal to the process id means that the opener leads its own session; the next
  // check rules out the session of the tests.
  EXPECT_EQ(report.find("sid")->second, std::to_string(opener)) << "not in a session of its own";
  EXPECT_NE(std::stoi(report.find("sid")->second), ::getsid(0));
  EXPECT_NE(std::stoi(report.find("ppid")->second), ::getpid());
  // waitpid fails with ECHILD for a process that is not a child of the caller, so the application
  // has no ended opener to reap.
  EXPECT_EQ(::waitpid(opener, nullptr, WNOHANG), -1) << "the opener is a child of the application";
  EXPECT_EQ(errno, ECHILD);
  for (const char* stream : {"fd0", "fd1", "fd2"}) {
    EXPECT_EQ(report.find(stream)->second, "/dev/null") << stream;
  }
  for (const auto& [name, target] : report) {
    EXPECT_NE(target, secret.string()) << name << " was inherited";
  }
}

TEST_F(ShellOpenTest, RefusalsAndStartFailures) {
  // The bin folder stays empty in this test, so a path that passes the rule fails at the start
  // with "No such file or directory", while a refused one gets its own text first.
  zora::testing::ScopedVariable onPath("PATH", (folder_ / "bin").string());
  const std::string productRefusal =
      "Scoped command argument at position 0 was found, but failed regex validation "
      R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";
  struct Case {
    json args;
    json settings;
    std::string answer;
  };
  // Errors arrive as JSON strings, so json(...).dump() adds the quotes and doubles the backslashes
  // of the expression.
  const std::vector<Case> cases = {
      {{{"path", "ftp://ab"}}, {{"open", true}}, "error " + json(productRefusal).dump()},
      {{{"path", "https://ab"}, {"with", "Edge"}},
       {{"open", true}},
       "error " + json("invalid args `with` for command `open`: unknown program Edge").dump()},
      // The name is checked with the arguments, before the rule.
      {{{"path", "ftp://ab"}, {"with", "Edge"}},
       {{"open", true}},
       "error " + json("invalid args `with` for command `open`: unknown program Edge").dump()},
      {json::object(),
       {{"open", true}},
       "error " +
           json("invalid args `path` for command `open`: command open missing required key path")
               .dump()},
      {{{"path", 5}},
       {{"open", true}},
       "error " +
           json("invalid args `path` for command `open`: invalid type: integer `5`, expected a "
                "string")
               .dump()},
      // No opener on PATH.
      {{{"path", "https://ab"}}, {{"open", true}}, R"(error "No such file or directory")"},
      {{{"path", "/Users/a/file.txt"}}, {{"open", false}}, R"(error "No such file or directory")"},
  };
  for (const Case& c : cases) EXPECT_EQ(open(c.args, c.settings), c.answer) << c.args.dump();
}

TEST_F(ShellOpenTest, AnOpenerThatCannotBeLoadedFailsWithTheSystemsText) {
  // The literal is split because a hex escape swallows every hex digit after it, and "E" is one.
  // The length is 1 byte plus the 18 that follow, 19 in all. The first four bytes mark an ELF
  // program, but the rest is no valid header, so the system refuses to load it.
  writeExecutable(folder_ / "bin/xdg-open", std::string("\x7f"
                                                        "ELF-but-not-really",
                                                        19));
  zora::testing::ScopedVariable onPath("PATH", (folder_ / "bin").string());
  EXPECT_EQ(open({{"path", "https://ab"}}), R"(error "Exec format error")");
}

TEST_F(ShellOpenTest, AnInvalidOpenExpressionStopsTheServicesStart) {
  app::AppContext context = app::productContext();
  // The range runs backwards, so the expression cannot be compiled. That comes out when the
  // service is registered, before there is a window or a call.
  context.config.services["shell"] = {{"open", "[z-a]"}};
  platform::headless::HeadlessPlatform platform;
  app::Application app(platform, std::move(context), kKey, {}, {});
  auto registered = app.registerService(makeShellService());
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error(),
            "failed to initialize plugin `shell`: invalid regex ^[z-a]$: range out of order in "
            "character class");
}

}  // namespace
}  // namespace zora::services::shell
