// The dispatcher end to end on the headless backend: a page's calls over both transports reach
// a service's commands, with the invoke key, the command gate and argument binding in between.

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/application.h"
#include "app/product_config.h"
#include "bridge/arguments.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"
#include "support/panic.h"
#include "support/percent_encoding.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/page_call.h"

namespace zora {
namespace {

using nlohmann::json;
using platform::headless::HeadlessPlatform;
using platform::headless::HeadlessWebView;
using platform::headless::RecordedReply;

// Requests are fed to a headless web view as a page would send them, and the recorded replies and
// scripts are compared with the text the page would get. The fixture builds an application with a
// gate that refuses the "locked" plugin and a service whose commands end in different ways: with a
// value, an error, raw bytes, an exception, silence, or an answer the test holds back. Main-thread
// commands have answered when the feeding call returns, while pool commands need the loop to run.
// Scheme calls are answered in a RecordedReply and posted messages by a script, and channel
// messages are announced by script in both cases.
constexpr const char* kKey = "test-invoke-key-0123";
constexpr const char* kAppOrigin = "https://app.example";

// A call whose answer and channel the test holds back, to give them later.
struct HeldCall {
  PageChannel channel;
  // Copies of a resolver share one answer, so the call stays open after its command has returned
  // for as long as this copy is kept unused.
  Resolver resolver;
};

class EchoService final : public ServicePlugin {
 public:
  // The "held" command captures this vector by reference, so the vector must outlive the service.
  explicit EchoService(std::vector<HeldCall>& held) : ServicePlugin("echo") {
    commands_.emplace(
        "greet",
        valueCommand(CommandThread::Main, [](Invocation& call) -> std::expected<json, std::string> {
          auto name = Arguments(call).required<std::string>("name");
          // The argument error is passed on unchanged as the command's error, which is the text
          // ArgumentErrors compares.
          if (!name) return std::unexpected(name.error());
          return "hello " + *name;
        }));
    commands_.emplace(
        "count",
        valueCommand(CommandThread::Pool, [](Invocation& call) -> std::expected<json, std::string> {
          auto n = Arguments(call).required<std::uint8_t>("n");
          if (!n) return std::unexpected(n.error());
          // The sum is an int, so 255 would give 256 and not wrap to 0. A value such as 300 never
          // gets here, because binding it to eight bits has already failed.
          return *n + 1;
        }));
    commands_.emplace("bytes", CommandSpec{CommandThread::Main, [](Invocation& call) {
                                             // With a JSON payload get_if gives null and the
                                             // answer is an empty byte string. With bytes a copy
                                             // is reversed, and the payload stays as it came.
                                             auto* raw = std::get_if<Bytes>(&call.payload);
                                             Bytes out = raw ? *raw : Bytes{};
                                             std::ranges::reverse(out);
                                             call.resolver.resolveRaw(out);
                                           }});
    // Commands that end without answering: the page must still get an answer.
    commands_.emplace("boom", CommandSpec{CommandThread::Pool, [](Invocation&) {
                                            // The text thrown here is not part of the answer: the
                                            // page is told only that the command ended without
                                            // one.
                                            throw std::runtime_error("the command failed");
                                          }});
    // Returning drops the resolver unused, and that is what triggers the error answer.
    commands_.emplace("silent", CommandSpec{CommandThread::Main, [](Invocation&) {}});
    commands_.emplace("held", CommandSpec{CommandThread::Main, [&held](Invocation& call) {
                                            auto channel = Arguments(call).channel("onEvent");
                                            if (!channel)
                                              return call.resolver.reject(channel.error());
                                            // The channel is moved out of the command, but the
                                            // resolver is copied. That copy keeps the call from
                                            // counting as unanswered when the invocation goes.
                                            held.push_back({std::move(*channel), call.resolver});
                                          }});
    commands_.emplace("stream", CommandSpec{CommandThread::Main, [](Invocation& call) {
                                              auto channel = Arguments(call).channel("onEvent");
                                              if (!channel)
                                                return call.resolver.reject(channel.error());
                                              // Both messages go out before the answer, so a test
                                              // finds their two scripts as soon as the call
                                              // returns.
                                              channel->send(json("first"));
                                              channel->send(json("second"));
                                              call.resolver.resolve(nullptr);
                                            }});
  }
  const CommandTable& commands() const override { return commands_; }

 private:
  CommandTable commands_;
};

class BridgeDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::uninstallSinkForTests();
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = std::string(kAppOrigin) + "/";
    // The fixture keeps its own share of the gate, to read afterwards how the last call's origin
    // was classed.
    context.commandGate = gate_;
    app_ = std::make_unique<app::Application>(platform_, std::move(context), kKey, app::SetupHook{},
                                              app::RunEventCallback{});
    ASSERT_TRUE(app_->registerService(std::make_unique<EchoService>(held_)));
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, std::string(kAppOrigin) + "/index.html"};
    ASSERT_TRUE(app_->createWindow(spec));
  }

  HeadlessWebView& webView() {
    // The window must still exist. The test that destroys it therefore takes what it needs from
    // the web view first.
    return static_cast<platform::headless::HeadlessWindow*>(app_->window("main"))->webView();
  }

  std::shared_ptr<RecordedReply> call(std::string command, std::string body,
                                      std::string origin = kAppOrigin, std::string key = kKey,
                                      std::string contentType = "application/json") {
    // The request is built with empty arguments and its body is then replaced by the given text as
    // it stands, so a test can send bodies that are not JSON.
    platform::SchemeRequest request = testing::pageCall(command, {}, key, origin);
    // This relies on pageCall putting the content type first in its header list.
    request.headers.front().second = contentType;
    request.body.assign(body.begin(), body.end());
    return webView().feedSchemeRequest("ipc", std::move(request));
  }

  static std::string answer(const RecordedReply& reply) {
    if (!reply.response()) return "<no answer>";
    const auto& response = *reply.response();
    // The mark stays when the reply has no Native-Response header. A normal answer reads like `ok
    // "hello ana"`, and the bare 204 reply gives a question mark, a space and nothing more.
    std::string kind = "?";
    for (const auto& [name, value] : response.headers) {
      if (name == "Native-Response") kind = value;
    }
    return kind + " " + std::string(response.body.begin(), response.body.end());
  }

  // Runs the loop (once per test: a loop does not start again) until `done` holds.
  void runUntil(const std::function<bool()>& done) {
    // The limit turns a lost answer into a failed test instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The check posts itself again instead of blocking, so answers coming from the pool get their
    // turn on the loop in between. It refers to itself and to `done` by reference, which holds
    // because the loop runs inside this function.
    std::function<void()> poll = [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) {
        // After a timeout this second check records the failure, and the loop is still told to
        // end.
        EXPECT_TRUE(done()) << "timed out";
        app_->loop().exit(0);
      } else {
        app_->loop().post(poll);
      }
    };
    app_->loop().run(poll);
  }

  // Posts a call as the page's message transport does, from the document with that token.
  void post(std::string command, json payload, std::uint32_t callback, std::uint32_t error,
            std::uint32_t document) {
    // The document token changes the form of the answer. Messages without it are answered through
    // a function such as window["_11"], while these are answered by deliverAnswer with the token
    // and the callback number.
    webView().feedMessage(json{
        {"cmd", std::move(command)},
        {"callback", callback},
        {"error", error},
        {"payload", std::move(payload)},
        {"options", json::object()},
        {"document", document},
        {"__NATIVE_INVOKE_KEY__",
         kKey}}.dump());
  }

  // Declared before app_ so that it is destroyed later, because the service inside the application
  // refers to it.
  std::vector<HeldCall> held_;
  // The set names the plugins to refuse, here just "locked".
  std::shared_ptr<testing::AdmitAllGate> gate_ =
      std::make_shared<testing::AdmitAllGate>(std::set<std::string, std::less<>>{"locked"});
  HeadlessPlatform platform_;
  std::unique_ptr<app::Application> app_;
};

TEST_F(BridgeDispatchTest, AnswersOverTheScheme) {
  EXPECT_EQ(answer(*call("plugin:echo|greet", R"({"name":"ana"})")), R"(ok "hello ana")");
  EXPECT_TRUE(gate_->lastOriginLocal);
}

TEST_F(BridgeDispatchTest, RefusalsAndUnknownNames) {
  // No plugin named "locked" is registered here, yet the answer is a refusal and not "not found":
  // the gate is asked before the plugin is looked up. In "plugin:echo" there is no bar and so no
  // command name, which leaves two spaces in the message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plugin:locked|open", R"(error "locked.open refused for local")"},
      {"plugin:nothing|x", R"(error "plugin nothing not found")"},
      {"plugin:echo|missing", R"(error "Command missing not found")"},
      {"plugin:echo", R"(error "Command  not found")"},
      {"my_command", R"(error "Command my_command not found")"},
  };
  for (const auto& [command, expected] : cases) {
    EXPECT_EQ(answer(*call(command, "{}")), expected) << command;
  }
}

TEST_F(BridgeDispatchTest, OtherOriginsAreRemote) {
  EXPECT_EQ(answer(*call("plugin:locked|open", "{}", "https://other.example")),
            R"(error "locked.open refused for remote: https://other.example/")");
  // Each origin differs from the application's in one part: the scheme, the port or the host. One
  // differing part is enough to make it remote.
  for (const char* origin :
       {"http://app.example", "https://app.example:444", "https://sub.app.example"}) {
    call("plugin:echo|greet", R"({"name":"x"})", origin);
    EXPECT_FALSE(gate_->lastOriginLocal) << origin;
  }
  // The last call of the loop left the flag false, so a true value here must come from this call.
  call("plugin:echo|greet", R"({"name":"x"})", "appcontent://localhost");
  EXPECT_TRUE(gate_->lastOriginLocal);
}

TEST_F(BridgeDispatchTest, ArgumentErrors) {
  // A null value is reported exactly like a missing key, while a value of the wrong type is named
  // in the message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{}", "invalid args `name` for command `greet`: command greet missing required key name"},
      {R"({"name":null})",
       "invalid args `name` for command `greet`: command greet missing required key name"},
      {R"({"name":5})",
       "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& [body, error] : cases) {
    EXPECT_EQ(answer(*call("plugin:echo|greet", body)), "error " + json(error).dump()) << body;
  }
  // With this content type the body is taken as bytes and not parsed, so there are no keys to look
  // up and the message says so.
  EXPECT_EQ(answer(*call("plugin:echo|greet", "raw", kAppOrigin, kKey, "application/octet-stream")),
            "error " + json("invalid args `name` for command `greet`: command greet expected a "
                            "value for key name but the IPC call used a bytes payload")
                           .dump());
}

TEST_F(BridgeDispatchTest, RawBytesTravelRaw) {
  // The byte 0xff is not valid UTF-8, so it would not survive a trip through JSON text. It comes
  // back first because the command reverses the bytes.
  auto reply = call("plugin:echo|bytes", std::string("\x01\x02\xff", 3), kAppOrigin, kKey,
                    "application/octet-stream");
  ASSERT_TRUE(reply->response());
  EXPECT_EQ(reply->response()->contentType, "application/octet-stream");
  EXPECT_EQ(reply->response()->body, (Bytes{0xff, 0x02, 0x01}));
}

TEST_F(BridgeDispatchTest, AWrongInvokeKeyGetsNoAnswerOfAnyKind) {
  ::testing::internal::CaptureStderr();
  auto reply = call("plugin:echo|greet", R"({"name":"x"})", kAppOrigin, "guess");
  std::string stderrText = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(stderrText,
            "__NATIVE_INVOKE_KEY__ expected the key of this run but received \"guess\"\n");
  EXPECT_EQ(stderrText.find(kKey), std::string::npos);  // the run's key stays secret
  EXPECT_TRUE(webView().evaluatedScripts().empty());
  // The request ends, but not as anything the page's bridge reads as an answer or as a network
  // failure: status 204, no Native-Response, no body.
  ASSERT_TRUE(reply->response());
  EXPECT_FALSE(reply->abandoned());
  EXPECT_EQ(reply->response()->status, 204);
  EXPECT_EQ(answer(*reply), "? ");
}

// What the page sends as a key reaches standard error escaped and cut short: through the message
// handler it can be any text at all.
TEST_F(BridgeDispatchTest, AWrongKeyIsShownEscapedAndCutShort) {
  // The expected texts are raw strings, so \x1b in them is four visible characters. Bytes outside
  // printable ASCII are escaped one by one, as \xc3\xa9 shows, and quotes and backslashes get a
  // backslash in front. The 100-byte key is cut to 32 characters, with its full length given after
  // it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\x1b[2J\x1b]0;owned\x07\nfake line", R"("\x1b[2J\x1b]0;owned\x07\x0afake line")"},
      {"caf\xc3\xa9 \"q\" \\", R"("caf\xc3\xa9 \"q\" \\")"},
      {std::string(100, 'k'), "\"" + std::string(32, 'k') + "\"... (100 bytes)"},
  };
  for (const auto& [key, shown] : cases) {
    json message = {{"cmd", "plugin:echo|greet"},
                    {"callback", 1},
                    {"error", 2},
                    {"payload", json::object()},
                    {"options", json::object()},
                    {"__NATIVE_INVOKE_KEY__", key}};
    ::testing::internal::CaptureStderr();
    webView().feedMessage(message.dump());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "__NATIVE_INVOKE_KEY__ expected the key of this run but received " + shown + "\n");
  }
  // The messages carried callback numbers, so an answer by script was possible, and none was made.
  EXPECT_TRUE(webView().evaluatedScripts().empty());
}

TEST_F(BridgeDispatchTest, ACommandThatEndsWithoutAnsweringIsAnsweredWithAnError) {
  // The counter is shared by all replies in the process, so the test compares it with its earlier
  // value and not with zero.
  const int touchesBefore = RecordedReply::offThreadTouches();
  // This command runs on the main thread, so its error answer is there before the loop has run.
  auto silent = call("plugin:echo|silent", "{}");
  EXPECT_EQ(answer(*silent),
            "error " + json("command plugin:echo|silent ended without an answer").dump());
  auto boom = call("plugin:echo|boom", "{}");  // throws on a worker
  ::testing::internal::CaptureStderr();
  runUntil([&] { return boom->done(); });
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer(*boom),
            "error " + json("command plugin:echo|boom ended without an answer").dump());
  // An unchanged count means the reply was used on the main thread alone, even though the command
  // threw on a worker.
  EXPECT_EQ(RecordedReply::offThreadTouches(), touchesBefore);
}

TEST_F(BridgeDispatchTest, PoolCommandsAnswerOnTheMainThread) {
  auto reply = call("plugin:echo|count", R"({"n":41})");
  auto overflow = call("plugin:echo|count", R"({"n":300})");
  // This holds even if a worker has already finished, because the answer is delivered by the main
  // loop, which has not run yet.
  EXPECT_FALSE(reply->done());  // the answers are still on their way from the pool
  // Both replies are awaited in one run, as the loop cannot be started a second time.
  runUntil([&] { return reply->done() && overflow->done(); });
  EXPECT_EQ(answer(*reply), "ok 42");
  EXPECT_EQ(answer(*overflow),
            "error " + json("invalid args `n` for command `count`: invalid value: integer "
                            "`300`, expected u8")
                           .dump());
}

TEST_F(BridgeDispatchTest, PostedMessagesAnswerByScript) {
  json message = {{"cmd", "plugin:echo|greet"},
                  {"callback", 11},
                  {"error", 12},
                  {"payload", {{"name", "bo"}}},
                  {"options", json::object()},
                  {"__NATIVE_INVOKE_KEY__", kKey}};
  webView().feedMessage(message.dump());
  ASSERT_EQ(webView().evaluatedScripts().size(), 1u);
  // Callback 11 appears as the page function window["_11"].
  EXPECT_NE(webView().evaluatedScripts()[0].find("window[\"_11\"]"), std::string::npos);
  EXPECT_NE(webView().evaluatedScripts()[0].find("\"hello bo\""), std::string::npos);

  // Without a callback number there is nothing to answer to, so the error goes to the page's
  // console. This message has no invoke key either, yet the missing field is what gets reported:
  // the fields are read before the key is checked.
  webView().feedMessage(R"({"cmd":"plugin:echo|greet"})");
  ASSERT_EQ(webView().evaluatedScripts().size(), 2u);
  EXPECT_EQ(webView().evaluatedScripts()[1], R"(console.error("missing field `callback`"))");

  message["__NATIVE_INVOKE_KEY__"] = "wrong";
  ::testing::internal::CaptureStderr();
  webView().feedMessage(message.dump());
  ::testing::internal::GetCapturedStderr();
  // The count is still 2, so a wrong key leaves neither an answer nor a console line.
  EXPECT_EQ(webView().evaluatedScripts().size(), 2u);
}

TEST_F(BridgeDispatchTest, ChannelMessagesArePulledFromTheQueueInSendOrder) {
  auto reply = call("plugin:echo|stream", R"({"onEvent":"__CHANNEL__:77"})");
  EXPECT_EQ(answer(*reply), "ok null");
  // Refers to the web view's own list. The answer came over the scheme and left no script, so the
  // two entries are the two channel messages.
  const auto& scripts = webView().evaluatedScripts();
  ASSERT_EQ(scripts.size(), 2u);
  // Each script names a data id and the message's index on channel 77.
  std::vector<std::string> dataIds;
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_NE(scripts[i].find("window[\"_77\"]({ message: response, id: " + std::to_string(i)),
              std::string::npos);
    auto at = scripts[i].find("\"Native-Channel-Id\": \"") + 22;
    // Kept by message index, so the fetches below can ask for them out of order.
    dataIds.push_back(scripts[i].substr(at, scripts[i].find('"', at) - at));
  }
  auto fetch = [&](std::optional<std::string> id) {
    platform::SchemeRequest request;
    request.method = "POST";
    // The command name is percent-encoded in the path: %3A is the colon and %7C the bar.
    request.path = "/plugin%3A__NATIVE_CHANNEL__%7Cfetch";
    request.headers = {{"Content-Type", "application/json"},
                       {"Native-Invoke-Key", kKey},
                       {"Origin", "https://elsewhere.example"},
                       {"Native-Callback", "1"},
                       {"Native-Error", "2"}};
    if (id) request.headers.emplace_back("Native-Channel-Id", *id);
    request.body = {'n', 'u', 'l', 'l'};
    return answer(*webView().feedSchemeRequest("ipc", std::move(request)));
  };
  // Fetched in reverse order, from an origin the gate would refuse: the fetch is exempt.
  EXPECT_EQ(fetch(dataIds[1]), R"(ok "second")");
  EXPECT_EQ(fetch(dataIds[0]), R"(ok "first")");
  // A fetch takes the message out of the queue, so asking for the same id again finds nothing.
  EXPECT_EQ(fetch(dataIds[0]), R"(error "data not found")");
  EXPECT_EQ(fetch(std::nullopt), R"(error "missing channel id header")");
  // An id that is not a number is treated like a header that was not sent.
  EXPECT_EQ(fetch("x1"), R"(error "missing channel id header")");

  EXPECT_EQ(answer(*call("plugin:echo|stream", R"({"onEvent":"channel-9"})")),
            "error " + json("invalid args `onEvent` for command `stream`: invalid channel value "
                            "`channel-9`, expected a string in the `__CHANNEL__:ID` format")
                           .dump());
}

// The page numbers a channel's messages once, however many commands it was handed to; a new
// document starts its channels afresh.
TEST_F(BridgeDispatchTest, AChannelHandedToSeveralCommandsNumbersItsMessagesOnce) {
  auto indexes = [&] {
    std::vector<std::string> found;
    for (const auto& script : webView().evaluatedScripts()) {
      // Skips the four characters of the label and reads up to the next space, so "id: 3 " gives
      // "3". Every recorded script has to be a channel message for this to work, which holds
      // because the calls here are answered over the scheme.
      auto at = script.find("id: ") + 4;
      found.push_back(script.substr(at, script.find(' ', at) - at));
    }
    return found;
  };
  call("plugin:echo|stream", R"({"onEvent":"__CHANNEL__:77"})");
  call("plugin:echo|stream", R"({"onEvent":"__CHANNEL__:77"})");
  call("plugin:echo|stream", R"({"onEvent":"__CHANNEL__:78"})");
  // Two commands sending two messages each on channel 77 count on from 0 to 3, while channel 78
  // starts at 0.
  EXPECT_EQ(indexes(), (std::vector<std::string>{"0", "1", "2", "3", "0", "1"}));

  webView().startLoad("https://app.example/again");
  webView().commitLoad();
  call("plugin:echo|stream", R"({"onEvent":"__CHANNEL__:77"})");
  // Scripts recorded before the load stay in the list, so the new document's 0 and 1 are added at
  // the end.
  EXPECT_EQ(indexes(), (std::vector<std::string>{"0", "1", "2", "3", "0", "1", "0", "1"}));
}

// A reload while calls are running: the old document's channels send nothing more, even what they
// had announced; its posted calls' answers run only in the document holding its token.
TEST_F(BridgeDispatchTest, WhatIsOwedToAReplacedDocumentNeverReachesTheNextOne) {
  // Document 1 owns this call, with channel 70 and callback 7. It is still unanswered when the
  // page is replaced.
  post("plugin:echo|held", {{"onEvent", "__CHANNEL__:70"}}, 7, 8, 1);
  // A message the old document was told of but never fetched.
  held_.front().channel.send(json("unfetched"));
  // Refers into the list of recorded scripts, so the id is copied out of it before more scripts
  // are added.
  const std::string& told = webView().evaluatedScripts().back();
  const std::string idHeader = "\"Native-Channel-Id\": \"";
  const auto idAt = told.find(idHeader) + idHeader.size();
  const std::string dataId = told.substr(idAt, told.find('"', idAt) - idAt);
  webView().startLoad("https://app.example/again");
  webView().commitLoad();
  platform::SchemeRequest fetch = testing::pageCall(kChannelFetchCommand, {}, kKey, kAppOrigin);
  fetch.headers.emplace_back(kChannelIdHeader, dataId);
  // The key and the id are both right, so the message is gone because the new document was
  // committed.
  EXPECT_EQ(answer(*webView().feedSchemeRequest("ipc", fetch)), R"(error "data not found")");

  post("plugin:echo|held", {{"onEvent", "__CHANNEL__:90"}}, 9, 10, 2);
  ASSERT_EQ(held_.size(), 2u);
  // Marks where the late scripts start, so what was recorded earlier is left out of the
  // comparison.
  const std::size_t before = webView().evaluatedScripts().size();
  // Each call sends a message and then an answer. Of these four sends three reach the web view,
  // because the message on channel 70 is dropped.
  for (const HeldCall& call : held_) {
    call.channel.send(json("late"));
    call.resolver.resolve("late");
  }
  // Both resolvers have been used, so dropping them must add no script. The count of three below
  // would show one.
  held_.clear();

  std::vector<std::string> reached(webView().evaluatedScripts().begin() + before,
                                   webView().evaluatedScripts().end());
  ASSERT_EQ(reached.size(), 3u);  // no message of channel 70
  // The late answer to the old document is still run as a script, but it carries token 1, and the
  // page side decides by that token. The ?. operators make it do nothing where the receiving
  // function does not exist.
  EXPECT_EQ(reached[0], R"(window.__NATIVE_INTERNALS__?.deliverAnswer?.(1, 7, "late");)");
  EXPECT_NE(reached[1].find(R"(window["_90"])"), std::string::npos) << reached[1];
  EXPECT_EQ(reached[2], R"(window.__NATIVE_INTERNALS__?.deliverAnswer?.(2, 9, "late");)");
}

TEST_F(BridgeDispatchTest, AnswersToAVanishedWebViewFailPlainly) {
  // Taken while the window is alive, because the web view cannot be reached through the
  // application afterwards.
  auto handler = webView().setup().schemeHandlers.at("ipc");
  app_->window("main")->destroy();
  // Destroying the window takes effect through the loop, so the test waits until the name no
  // longer finds it.
  runUntil([&] { return app_->window("main") == nullptr; });
  auto reply = std::make_shared<RecordedReply>();
  // The request has no headers and so no invoke key, yet it gets a 500 with a plain message: the
  // missing web view is noticed before the key is checked.
  handler(platform::SchemeRequest{"POST", "", "/plugin%3Aecho%7Cgreet", {}, {}}, reply);
  ASSERT_TRUE(reply->response());
  EXPECT_EQ(reply->response()->status, 500);
  EXPECT_EQ(answer(*reply), "? failed to acquire webview reference");
}

TEST_F(BridgeDispatchTest, AResolverAnswersOnce) {
  std::vector<std::string> answers;
  {
    Resolver resolver([&](CommandResponse r) { answers.push_back(r.jsonText()); }, "dropped");
    Resolver copy = resolver;
    copy.resolve(1);
    // The answer was given through the other copy, and this one still panics, because the two
    // share one state.
    EXPECT_THROW(resolver.resolve(2), Panic);
  }
  EXPECT_EQ(answers, std::vector<std::string>{"1"});  // answered: nothing more when it goes
}

TEST_F(BridgeDispatchTest, AResolverDroppedUnansweredAnswersWithItsErrorOnce) {
  std::vector<std::pair<bool, std::string>> answers;
  {
    // The second argument is the command's name, which is put into the error made for a dropped
    // call.
    Resolver resolver([&](CommandResponse r) { answers.emplace_back(r.isError(), r.jsonText()); },
                      "plugin:echo|dropped");
    // Both copies go at the closing brace, yet one answer is expected: a copy that goes while
    // another is left must stay silent.
    Resolver copy = resolver;
  }
  EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{
                         {true, R"("command plugin:echo|dropped ended without an answer")"}}));
}

// Over the message transport a byte payload arrives as an array of byte values: the command
// sees the same bytes as over the scheme.
TEST_F(BridgeDispatchTest, BytePayloadsPostedAsArraysAreBytes) {
  // Hides the fixture's method of the same name and sends no document token, so the answer comes
  // in the callback(...) form and is the last script recorded.
  auto post = [&](const char* command, json payload) {
    json message = {{"cmd", command},
                    {"callback", 11},
                    {"error", 12},
                    {"payload", std::move(payload)},
                    {"options", json::object()},
                    {"__NATIVE_INVOKE_KEY__", kKey}};
    webView().feedMessage(message.dump());
    return webView().evaluatedScripts().back();
  };
  // All three values lie between 0 and 255, so the array becomes bytes. The command reverses them,
  // and the byte answer is written into the script as an array again.
  EXPECT_NE(post("plugin:echo|bytes", {1, 2, 255}).find("callback([255,2,1])"), std::string::npos);
  // The conversion does not depend on what the command wants: "greet" looks for a key and is told
  // it got bytes. With {1, 256} the array is left as JSON, since 256 does not fit a byte, and the
  // key is then simply missing.
  EXPECT_NE(post("plugin:echo|greet", {1, 2, 3})
                .find("callback(" +
                      json("invalid args `name` for command `greet`: command greet expected a "
                           "value for key name but the IPC call used a bytes payload")
                          .dump()),
            std::string::npos);
  // An array that is not bytes stays JSON.
  EXPECT_NE(
      post("plugin:echo|greet", {1, 256})
          .find("callback(" + json("invalid args `name` for command `greet`: command greet missing "
                                   "required key name")
                                  .dump()),
      std::string::npos);
}

}  // namespace
}  // namespace zora
