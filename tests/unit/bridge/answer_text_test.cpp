// Text that is not UTF-8 on its way to the page (a working folder or a home in another
// encoding): every path that turns a value into JSON for the page replaces each invalid sequence
// with U+FFFD instead of failing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/application.h"
#include "app/product_config.h"
#include "bridge/arguments.h"
#include "bridge/callback_script.h"
#include "bridge/message_transport.h"
#include "platform/headless/headless_platform.h"
#include "services/core/core_services.h"
#include "support/log.h"
#include "tests/unit/fakes/admit_all_gate.h"
#include "tests/unit/fakes/page_call.h"

namespace zora {
namespace {

using nlohmann::json;
using platform::headless::HeadlessWebView;
using platform::headless::HeadlessWindow;

// The tests push one text holding a stray 0xE9 byte through the different exits to the page and
// compare what comes out with the same text after replacement. The fixture makes that byte real: a
// temporary folder with the Latin-1 name serves as the home, and a small service sends the text
// over a channel, an event and a rejection. Calls go in over the scheme, except one fed as a
// message, and the web view's recorded scripts show what the page would have run.
constexpr const char* kKey = "answer-text-key-0001";
constexpr const char* kOrigin = "https://app.example";
// In UTF-8 the byte 0xE9 opens a three-byte sequence, and nothing follows it here, so the text is
// invalid. By default nlohmann's dump() throws on such text, so the expected values below are
// built from kReplaced.
const std::string kLatin1Name = "caf\xe9";        // "café" in Latin-1
const std::string kReplaced = "caf\xef\xbf\xbd";  // with U+FFFD for the lone byte

// Sends the text it is given back by every other path: a channel message and an event.
class MirrorService final : public ServicePlugin {
 public:
  MirrorService() : ServicePlugin("mirror") {
    commands_.emplace("stream", CommandSpec{CommandThread::Main, [](Invocation& call) {
                                              auto channel = Arguments(call).channel("onEvent");
                                              if (!channel)
                                                return call.resolver.reject(channel.error());
                                              // The JSON value holds the bad byte unchanged,
                                              // because nlohmann checks UTF-8 only when it
                                              // serializes. The replacement therefore has to
                                              // happen where the value becomes text.
                                              channel->send(json(kLatin1Name));
                                              call.resolver.resolve(nullptr);
                                            }});
    commands_.emplace("emit", CommandSpec{CommandThread::Main, [](Invocation& call) {
                                            // One call covers two exits: the event goes to the
                                            // listener from SetUp, and the rejection comes back as
                                            // the call's own answer.
                                            call.app.emitToAll("mirror", {{"name", kLatin1Name}});
                                            call.resolver.reject(kLatin1Name);
                                          }});
  }
  const CommandTable& commands() const override { return commands_; }

 private:
  CommandTable commands_;
};

class AnswerTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::uninstallSinkForTests();
    // mkdtemp overwrites the six X characters in place, so it needs a writable string and not a
    // literal.
    std::string pattern = (std::filesystem::temp_directory_path() / "zora-text-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    // The folder has to exist on disk, because one test makes it the working folder.
    std::filesystem::create_directories(root_ / kLatin1Name);
    app::AppContext context = app::productContext();
    context.config.frontend.frontendUrl = std::string(kOrigin) + "/";
    context.commandGate = std::make_shared<testing::AdmitAllGate>();
    // This is the folder the tests expect for directory 21.
    context.directories.home = root_ / kLatin1Name;
    context.directories.variables.clear();
    // The context is moved away here, so every change to it has to come before this line.
    app_ = std::make_unique<app::Application>(platform_, std::move(context), kKey, app::SetupHook{},
                                              app::RunEventCallback{});
    for (auto& service : services::core::makeCoreServices()) {
      ASSERT_TRUE(app_->registerService(std::move(service)));
    }
    ASSERT_TRUE(app_->registerService(std::make_unique<MirrorService>()));
    platform::WindowSpec spec;
    spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/"};
    ASSERT_TRUE(app_->createWindow(spec));
    ASSERT_TRUE(app_->events().listen("main", "mirror", {EventTarget::Kind::Any, ""}, 9));
  }
  void TearDown() override {
    // The application goes first, while the home folder it was given still exists.
    app_.reset();
    std::filesystem::remove_all(root_);
  }

  HeadlessWebView& webView() {
    // The cast holds because platform_ is the headless backend, whose windows are of this type.
    return static_cast<HeadlessWindow*>(app_->window("main"))->webView();
  }

  // The answer body over the scheme.
  std::string call(std::string_view command, const json& args) {
    auto reply =
        webView().feedSchemeRequest("ipc", testing::pageCall(command, args, kKey, kOrigin));
    // The marker is not valid JSON, so a call still waiting for its answer cannot match an
    // expected dump.
    if (!reply->response()) return "<no answer>";
    return {reply->response()->body.begin(), reply->response()->body.end()};
  }

  std::filesystem::path root_;
  // Declared before app_, which is built on it, so it is also destroyed after it.
  platform::headless::HeadlessPlatform platform_;
  std::unique_ptr<app::Application> app_;
};

TEST_F(AnswerTextTest, AHomeInAnotherEncodingIsAnsweredWithReplacements) {
  EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", 21}}),
            json((root_ / kReplaced).string()).dump());
}

TEST_F(AnswerTextTest, AWorkingFolderInAnotherEncodingIsAnsweredWithReplacements) {
  // The working folder belongs to the whole process. It is put back before the comparison, and so
  // before TearDown deletes the folder it points to.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root_ / kLatin1Name);
  const std::string answer = call("plugin:path|resolve", {{"paths", {"x"}}});
  std::filesystem::current_path(previous);
  EXPECT_EQ(answer, json((root_ / kReplaced / "x").string()).dump());
}

TEST_F(AnswerTextTest, ScriptsChannelsAndEventsCarryReplacementsToo) {
  // Over the message transport the answer is a script.
  json message = {{"cmd", "plugin:path|resolve_directory"},
                  {"callback", 11},
                  {"error", 12},
                  {"payload", {{"directory", 21}}},
                  {"options", json::object()},
                  {"__NATIVE_INVOKE_KEY__", kKey}};
  webView().feedMessage(message.dump());
  EXPECT_TRUE(webView().evaluatedScripts().back().contains(
      "callback(" + json((root_ / kReplaced).string()).dump() + ")"));

  // A channel message, fetched by the page.
  EXPECT_EQ(call("plugin:mirror|stream", {{"onEvent", "__CHANNEL__:5"}}), "null");
  // The script only announces the message. Its text has to be fetched with a second request that
  // names the data id.
  const std::string announce = webView().evaluatedScripts().back();
  // The label searched for is 22 characters long, quotes, colon and space included, so `at` is the
  // first character of the id and the next quote ends it.
  const auto at = announce.find("\"Native-Channel-Id\": \"") + 22;
  const std::string dataId = announce.substr(at, announce.find('"', at) - at);
  auto fetch = testing::pageCall("plugin:__NATIVE_CHANNEL__|fetch", nullptr, kKey, kOrigin);
  fetch.headers.emplace_back("Native-Channel-Id", dataId);
  auto fetched = webView().feedSchemeRequest("ipc", std::move(fetch));
  ASSERT_TRUE(fetched->response());
  EXPECT_EQ(std::string(fetched->response()->body.begin(), fetched->response()->body.end()),
            json(kReplaced).dump());

  // An event payload, and a rejection with the same text.
  EXPECT_EQ(call("plugin:mirror|emit", json::object()), json(kReplaced).dump());
  // The exit is posted after the emit call has returned, so work that call put on the loop is
  // ahead of it.
  app_->loop().post([this] { app_->loop().exit(0); });
  app_->loop().run([] {});
  EXPECT_TRUE(webView().evaluatedScripts().back().contains(R"({"name":")" + kReplaced + "\"}"));

  // And the scripts the bridge builds from text of its own.
  EXPECT_EQ(consoleErrorScript(kLatin1Name), "console.error(" + json(kReplaced).dump() + ")");
  // This checks that the quoted text is in the script, not which of the callbacks 1 and 2 receives
  // it.
  EXPECT_TRUE(
      answerScript(CommandResponse::error(kLatin1Name), 1, 2).contains(json(kReplaced).dump()));
}

}  // namespace
}  // namespace zora
