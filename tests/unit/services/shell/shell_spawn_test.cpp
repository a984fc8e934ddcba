// "spawn", "stdin_write" and "kill" through the bridge with real programs: the events on the page
// channel, their order, and the programs that the application kills as it exits.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/unit/services/shell/program_app.h"

namespace zora::services::shell {
namespace {

using nlohmann::json;
using testing::programApp;
using zora::testing::RunningApp;

// Bounds each polling loop below, so that a missing event fails a test instead of hanging it. A
// passing test leaves the loop as soon as its condition holds.
constexpr auto kDeadline = std::chrono::seconds(20);

// A program spawned on a channel of its own, and the events it has sent.
class Spawned {
 public:
  // Spawns at once and keeps the answer, so a refused spawn does not throw here; tests check
  // `pid()` and print `answer()`. Each object takes a new channel number, which keeps the events
  // of several programs in one application apart.
  Spawned(RunningApp& app, const json& args, const json& options = json::object(),
          const std::string& program = "sh")
      : app_(app), channel_(nextChannel_++) {
    answer_ =
        app.call("plugin:shell|spawn", {{"program", program},
                                        {"args", args},
                                        {"options", options},
                                        {"onEvent", "__CHANNEL__:" + std::to_string(channel_)}});
    // Success reads "ok 4321", so the pid starts at index 3.
    if (answer_.starts_with("ok ")) pid_ = std::stoul(answer_.substr(3));
  }

  const std::string& answer() const { return answer_; }

  // A string is sent as text, an array of numbers as bytes. "ok null" is no proof of delivery,
  // since an unregistered pid gets the same answer; tests look for the echoed output instead.
  std::string write(const json& buffer) {
    return app_.call("plugin:shell|stdin_write", {{"pid", pid_}, {"buffer", buffer}});
  }
  // The command works without the `cmd` key too: IdsNeverSpawnedAndBadArguments sends just a pid.
  std::string kill() {
    return app_.call("plugin:shell|kill", {{"cmd", "killChild"}, {"pid", pid_}});
  }
  std::uint32_t pid() const { return pid_; }

  // The events so far, as JSON texts.
  std::vector<std::string> events() {
    std::vector<std::string> texts;
    for (const std::string& message : app_.channelMessages(channel_)) {
      // Removes the "ok " that marks a delivered value, leaving the bare JSON that the tests
      // compare.
      texts.push_back(message.starts_with("ok ") ? message.substr(3) : message);
    }
    return texts;
  }

  // Waits until an event satisfies `done`, at most kDeadline; the events by then.
  template <class Done>
  std::vector<std::string> eventsUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (true) {
      auto texts = events();
      // Running out of time is not reported: the caller gets whatever has arrived and must check
      // it. The list returned is the one that was tested, so on success the awaited event is in
      // it.
      if (std::ranges::any_of(texts, done) || std::chrono::steady_clock::now() > deadline) {
        return texts;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Waits for the Terminated event, fetching only the last message each time.
  std::string lastEventOnceTerminated() {
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (true) {
      // With endless output, copying all messages on every poll would cost more and more. Looking
      // at the last one suffices because Terminated is the final event.
      std::string last = app_.lastChannelMessage(channel_);
      if (last.find("Terminated") != std::string::npos ||
          std::chrono::steady_clock::now() > deadline) {
        return last.starts_with("ok ") ? last.substr(3) : last;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Looks for the word anywhere in the text, payload included, so a script that prints
  // "Terminated" itself would end the wait early.
  std::vector<std::string> eventsUntilTerminated() {
    return eventsUntil(
        [](const std::string& text) { return text.find("Terminated") != std::string::npos; });
  }

 private:
  // Shared by all objects and not reset between tests, so no two of them listen on the same
  // channel.
  static inline std::uint32_t nextChannel_ = 7;

  // Held by reference: the application must outlive this object, so tests declare it first.
  RunningApp& app_;
  std::uint32_t channel_;
  std::string answer_;
  // Zero means that the spawn failed. Tests rule it out before using `processGone`, since kill(0,
  // 0) would ask about the test's own process group.
  std::uint32_t pid_ = 0;
};

// Keeps the order of arrival. A payload cannot be mistaken for the event name, because quotes
// inside a JSON string are escaped.
std::vector<std::string> only(const std::vector<std::string>& events, std::string_view kind) {
  std::vector<std::string> chosen;
  for (const std::string& text : events) {
    if (text.find("\"event\":\"" + std::string(kind) + "\"") != std::string::npos) {
      chosen.push_back(text);
    }
  }
  return chosen;
}

// Signal 0 delivers nothing and merely asks whether the pid exists. A dead child that has not been
// waited for still exists, so true for a spawned program means it was reaped as well.
bool processGone(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < deadline) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(ShellSpawn, LinesOfBothOutputsThenTerminatedLast) {
  auto app = programApp();
  // A lone \r ends a line just as \n does, while \r\n stays together: "a\r\nb\n" gives two events,
  // and "e\rf" gives "e\r" and then the unfinished "f" at the end of the stream.
  Spawned child(*app, json::array({"-c", "printf 'a\\r\\nb\\n'; printf 'e\\rf' >&2; exit 4"}));
  ASSERT_NE(child.pid(), 0u) << child.answer();
  const auto events = child.eventsUntilTerminated();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), R"({"event":"Terminated","payload":{"code":4,"signal":null}})");
  // The two streams are read independently, so their events may interleave. Order is checked
  // within each kind, and Terminated is checked as the last of all.
  EXPECT_EQ(only(events, "Stdout"),
            (std::vector<std::string>{R"({"event":"Stdout","payload":"a\r\n"})",
                                      R"({"event":"Stdout","payload":"b\n"})"}));
  EXPECT_EQ(only(events, "Stderr"),
            (std::vector<std::string>{R"({"event":"Stderr","payload":"e\r"})",
                                      R"({"event":"Stderr","payload":"f"})"}));
  // Two lines from each output and Terminated: no error event came in between.
  EXPECT_EQ(events.size(), 5u);
}

TEST(ShellSpawn, OutputModes) {
  auto app = programApp();
  {
    // A line that is not UTF-8 becomes an error event and the stream goes on.
    Spawned child(*app, json::array({"-c", "printf 'ok\\n\\377\\nafter\\n'"}));
    const auto events = child.eventsUntilTerminated();
    EXPECT_EQ(only(events, "Stdout"),
              (std::vector<std::string>{R"({"event":"Stdout","payload":"ok\n"})",
                                        R"({"event":"Stdout","payload":"after\n"})"}));
    // The index counts from the start of the bad line, not of the stream, where the byte would be
    // at 3.
    EXPECT_EQ(
        only(events, "Error"),
        std::vector<std::string>{
            R"({"event":"Error","payload":"invalid utf-8 sequence of 1 bytes from index 0"})"});
  }
  {
    // Raw output is still cut into lines, and the newline stays in the payload as the byte 10.
    Spawned child(*app, json::array({"-c", "printf '\\377\\n'"}), {{"encoding", "raw"}});
    const auto events = child.eventsUntilTerminated();
    EXPECT_EQ(only(events, "Stdout"),
              std::vector<std::string>{R"({"event":"Stdout","payload":[255,10]})"});
  }
  {
    Spawned child(*app, json::array({"-c", "printf 'caf\\351\\n'"}),
                  {{"encoding", "windows-1252"}});
    const auto events = child.eventsUntilTerminated();
    EXPECT_EQ(only(events, "Stdout"),
              std::vector<std::string>{R"({"event":"Stdout","payload":"café\n"})"});
  }
}

TEST(ShellSpawn, InputAndKill) {
  auto app = programApp();
  Spawned child(*app, json::array({"-c", "cat"}));
  ASSERT_NE(child.pid(), 0u) << child.answer();
  EXPECT_EQ(child.write("hello\n"), "ok null");
  // The braces make a JSON array; the three bytes spell "hi" and a newline.
  EXPECT_EQ(child.write({104, 105, 10}), "ok null");
  // "cat" echoes in order, so once "hi" is back "hello" must have arrived before it.
  auto events = child.eventsUntil(
      [](const std::string& text) { return text == R"({"event":"Stdout","payload":"hi\n"})"; });
  EXPECT_EQ(only(events, "Stdout"),
            (std::vector<std::string>{R"({"event":"Stdout","payload":"hello\n"})",
                                      R"({"event":"Stdout","payload":"hi\n"})"}));
  EXPECT_EQ(child.kill(), "ok null");
  // Waits for the end before the late calls below, so that they meet a program that is already
  // gone.
  events = child.eventsUntilTerminated();
  EXPECT_EQ(events.back(), R"({"event":"Terminated","payload":{"code":null,"signal":9}})");
  // No longer registered: both do nothing.
  EXPECT_EQ(child.write("late"), "ok null");
  EXPECT_EQ(child.kill(), "ok null");
}

TEST(ShellSpawn, IdsNeverSpawnedAndBadArguments) {
  auto app = programApp();
  // Pid 1 exists on the system but was not spawned here: it is looked up among the application's
  // own programs, and an unknown one is quietly ignored. Arguments of the wrong type are errors
  // all the same. "ls" fails at the scope; "missing" passes it and fails when it is started.
  const struct {
    std::string command;
    json args;
    std::string expected;
  } cases[] = {
      {"stdin_write", {{"pid", 1}, {"buffer", "x"}}, "ok null"},
      {"kill", {{"pid", 1}}, "ok null"},
      {"kill",
       {{"pid", -1}},
       R"(error "invalid args `pid` for command `kill`: invalid value: integer `-1`, expected u32")"},
      {"stdin_write",
       {{"pid", 1}, {"buffer", {{"a", 1}}}},
       R"(error "invalid args `buffer` for command `stdin_write`: invalid type: map, expected a sequence")"},
      {"spawn",
       {{"program", "sh"}, {"args", nullptr}, {"options", json::object()}},
       R"(error "invalid args `onEvent` for command `spawn`: command spawn missing required key onEvent")"},
      {"spawn",
       {{"program", "ls"},
        {"args", nullptr},
        {"options", json::object()},
        {"onEvent", "__CHANNEL__:1"}},
       R"(error "program not allowed on the configured shell scope: ls")"},
      {"spawn",
       {{"program", "missing"},
        {"args", nullptr},
        {"options", json::object()},
        {"onEvent", "__CHANNEL__:1"}},
       R"(error "No such file or directory")"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(app->call("plugin:shell|" + each.command, each.args), each.expected) << each.command;
  }
}

TEST(ShellSpawn, KilledWhileItsReaderWaitsOnAFullQueue) {
  auto app = programApp();
  // Endless output: a reader is almost always waiting for the page to take the last line.
  Spawned child(*app, json::array({"-c", "yes"}));
  ASSERT_NE(child.pid(), 0u) << child.answer();
  EXPECT_EQ(child.kill(), "ok null");
  // Terminated must still arrive although the reader was held up in the middle of the output when
  // the signal came.
  EXPECT_EQ(child.lastEventOnceTerminated(),
            R"({"event":"Terminated","payload":{"code":null,"signal":9}})");
  EXPECT_TRUE(processGone(static_cast<pid_t>(child.pid())));
}

TEST(ShellSpawn, ExitKillsTheProgramsStillRunningAndWhatTheyStarted) {
  auto app = programApp();
  // The shell prints the pid of its background child and then waits, so both processes are alive
  // when the application stops.
  Spawned child(*app, json::array({"-c", "sleep 1000 & echo $!; wait"}));
  ASSERT_NE(child.pid(), 0u) << child.answer();
  // Without this wait the application could stop before the sleeper exists or its pid is known.
  const auto events = child.eventsUntil(
      [](const std::string& text) { return text.find("Stdout") != std::string::npos; });
  const auto lines = only(events, "Stdout");
  ASSERT_EQ(lines.size(), 1u);
  // The payload is the pid with a newline; `stoi` stops at the newline.
  const pid_t sleeper = std::stoi(json::parse(lines.front()).at("payload").get<std::string>());
  app->stop();
  EXPECT_TRUE(processGone(static_cast<pid_t>(child.pid())));
  // The sleeper is the shell's child, not the application's, so killing the shell alone would
  // leave it running. Its 1000 seconds far exceed the deadline, so it cannot pass by finishing on
  // its own.
  EXPECT_TRUE(processGone(sleeper));
}

TEST(ShellSpawn, AReloadedPageGetsNoMoreEventsButTheProgramRunsOn) {
  auto app = programApp();
  Spawned child(*app, json::array({"-c", "cat"}));
  ASSERT_NE(child.pid(), 0u) << child.answer();
  EXPECT_EQ(child.write("before\n"), "ok null");
  child.eventsUntil(
      [](const std::string& text) { return text.find("before") != std::string::npos; });
  // The count is steady here: "cat" prints nothing until it is written to, and its one line has
  // arrived.
  const std::size_t beforeReload = child.events().size();
  // The page load is fed on the main thread; the value returned is just what `onMain` hands back.
  app->onMain([&] {
    app->webView().feedPageLoad(std::string(zora::testing::kRunningAppOrigin) + "/", false);
    return true;
  });
  // Still registered: the reloaded page can write to it and kill it.
  EXPECT_EQ(child.write("after\n"), "ok null");
  EXPECT_EQ(child.kill(), "ok null");
  EXPECT_TRUE(processGone(static_cast<pid_t>(child.pid())));
  // An event that must not come cannot be waited for, so this leaves time for a stray one. The
  // echo of "after" or a Terminated event would raise the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(child.events().size(), beforeReload);
}

TEST(ShellSpawn, ClosingThePageWhileAProgramRunsEndsBoth) {
  auto app = programApp();
  // Prints without end, so that events are still being produced while the page goes away.
  Spawned child(*app, json::array({"-c", "while :; do echo tick; sleep 0.01; done"}));
  ASSERT_NE(child.pid(), 0u) << child.answer();
  child.eventsUntil([](const std::string& text) { return text.find("tick") != std::string::npos; });
  // The last window going ends the application.
  app->onMain([&] {
    app->application().window("main")->destroy();
    return true;
  });
  // By now the closed window may already have ended the application; stopping it must work in that
  // case too, and return although the program had no end of its own.
  app->stop();
  EXPECT_TRUE(processGone(static_cast<pid_t>(child.pid())));
}

}  // namespace
}  // namespace zora::services::shell
