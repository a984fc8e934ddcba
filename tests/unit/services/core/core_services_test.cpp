// The core services end to end on the headless backend: a running application with the core
// services, calls fed to the main web view's "ipc" scheme as a page makes them, answers and
// evaluated scripts checked as the page would see them.

#include "services/core/core_services.h"

#include "page/scripts.h"
#include "services/core/app_service.h"
#include "services/core/image.h"
#include "tests/unit/services/core/core_services_fixture.h"

namespace zora::services::core {
namespace {

using namespace coretest;  // NOLINT: the fixture and its helpers
using nlohmann::json;
using platform::headless::HeadlessWebView;
using platform::headless::HeadlessWindow;
using platform::headless::RecordedReply;
using Owner = ResourceRegistries::Owner;

TEST_F(CoreServicesTest, AppIdentity) {
  // Every answer comes back as one string. A success is "ok " followed by the answer's JSON text,
  // so a string answer keeps its quotes, and a failure is compared with what error() builds from
  // the message.
  EXPECT_EQ(call("plugin:app|name", json::object()), R"(ok "Zoraradod")");
  EXPECT_EQ(call("plugin:app|version", json::object()), R"(ok "1.0.0")");
  EXPECT_EQ(call("plugin:app|native_version", json::object()), "ok " + json(kNativeVersion).dump());
}

// The command answers with a resource id instead of pixels. The page then uses that id with the
// image commands, so the test follows it through size and rgba and finally looks it up in the
// registry itself.
TEST_F(CoreServicesTest, DefaultWindowIconIsACopyTheCallingPageHolds) {
  const std::string answer = call("plugin:app|default_window_icon", json::object());
  ASSERT_TRUE(answer.starts_with("ok ")) << answer;
  const auto rid = number(answer);
  EXPECT_EQ(call("plugin:image|size", {{"rid", rid}}), R"(ok {"width":32,"height":32})");
  const std::string rgba = call("plugin:image|rgba", {{"rid", rid}});
  ASSERT_TRUE(rgba.starts_with("ok "));
  // substr(3) drops the "ok " prefix. The rest is parsed and compared as a JSON value, so the
  // spacing of the number array does not matter.
  EXPECT_EQ(json::parse(rgba.substr(3)), json(app::defaultWindowIcon()));
  // The lookup goes to the web view's table. This proves the icon is held there, and not by the
  // window or the application, whose objects live longer or are shared more widely.
  EXPECT_TRUE(registry(Owner::Webview)->get<Image>(static_cast<ResourceId>(rid)));
}

TEST_F(CoreServicesTest, ImagesFromPixels) {
  // Five bytes are given for a 7 by 1 image, which would need 28 at four bytes per pixel. The
  // command does not compare the length with the size, and both are read back unchanged below.
  const std::string made =
      call("plugin:image|new", {{"rgba", {1, 2, 3, 4, 5}}, {"width", 7}, {"height", 1}});
  ASSERT_TRUE(made.starts_with("ok ")) << made;
  const auto rid = number(made);
  EXPECT_EQ(call("plugin:image|rgba", {{"rid", rid}}), "ok [1,2,3,4,5]");  // kept as given
  // The size keeps the order its answer is given in: width, then height.
  EXPECT_EQ(call("plugin:image|size", {{"rid", rid}}), R"(ok {"width":7,"height":1})");

  // The first two rows pass numbers outside their type: 300 does not fit a u8 and -1 does not fit
  // a u32. The empty rgba array in the second row is acceptable, so the width is what gets
  // reported. from_path without a path reports the missing key and not the decoding refusal, so
  // arguments are read first.
  const std::vector<std::pair<std::pair<std::string, json>, std::string>> refusals = {
      {{"new", {{"rgba", {300}}, {"width", 1}, {"height", 1}}},
       "invalid args `rgba` for command `new`: invalid value: integer `300`, expected u8"},
      {{"new", {{"rgba", json::array()}, {"width", -1}, {"height", 1}}},
       "invalid args `width` for command `new`: invalid value: integer `-1`, expected u32"},
      {{"from_bytes", {{"bytes", {137, 80}}}}, kNoDecodingFromBytes},
      {{"from_path", {{"path", "icon.png"}}}, kNoDecodingFromPath},
      {{"from_path", json::object()},
       "invalid args `path` for command `from_path`: command from_path missing required key "
       "path"},
      {{"size", {{"rid", 12345}}}, "The resource id 12345 is invalid."},
  };
  // command.first is the command name and command.second its arguments; each refusal must match
  // the whole message, as pages may show or compare it.
  for (const auto& [command, text] : refusals) {
    EXPECT_EQ(call("plugin:image|" + command.first, command.second), error(text)) << command.first;
  }
}

// The id is genuine and its object exists, but the lookup also checks the type. The page gets the
// same message as for an id that was never issued, so it learns nothing about the other object.
TEST_F(CoreServicesTest, AnObjectOfAnotherTypeIsAnInvalidImage) {
  class Other final : public Resource {};
  const ResourceId rid = registry(Owner::Webview)->add(std::make_shared<Other>());
  EXPECT_EQ(call("plugin:image|rgba", {{"rid", rid}}),
            error("The resource id " + std::to_string(rid) + " is invalid."));
}

// One object is placed in each of the three tables in turn, and the same close command must find
// it wherever it is. The page passes just the id and does not say which owner holds the object.
TEST_F(CoreServicesTest, CloseLooksInTheWebViewThenTheWindowThenTheApplication) {
  struct Case {
    const char* owner;
    std::function<std::shared_ptr<ResourceRegistry>()> table;
  };
  const std::vector<Case> cases = {
      {"webview", [&] { return registry(Owner::Webview); }},
      {"window", [&] { return registry(Owner::Window); }},
      {"app",
       [&] {
         // This is the aliasing constructor of shared_ptr with an empty owner. The result points
         // at the application's registry but does not own it, so letting it go deletes nothing. It
         // gives this case the same return type as the other two.
         return std::shared_ptr<ResourceRegistry>(std::shared_ptr<void>(),
                                                  &app_->resources().app());
       }},
  };
  for (const Case& c : cases) {
    auto object = std::make_shared<Image>(std::vector<std::uint8_t>{}, 0, 0);
    // The weak pointer has to be taken before the move below, which leaves object empty. Once the
    // table holds the last strong reference, an expired watch proves that close really destroyed
    // the image.
    std::weak_ptr<Image> watch = object;
    const ResourceId rid = c.table()->add(std::move(object));
    EXPECT_EQ(call("plugin:resources|close", {{"rid", rid}}), "ok null") << c.owner;
    EXPECT_TRUE(watch.expired()) << c.owner;
    // The second close of the same id finds nothing in any of the three tables, so closing is not
    // idempotent: a page that closes twice gets an error the second time.
    EXPECT_EQ(call("plugin:resources|close", {{"rid", rid}}),
              error("The resource id " + std::to_string(rid) + " is invalid."))
        << c.owner;
  }
}

TEST_F(CoreServicesTest, AWindowsObjectsGoWithItAndEveryObjectGoesAtExit) {
  platform::WindowSpec spec;
  spec.label = "second";
  spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/second"};
  // onMain runs the function on the application's main thread and hands back its result.
  // value_or(false) turns a job that gave no result into a failed assertion.
  ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  auto made = [] { return std::make_shared<Image>(std::vector<std::uint8_t>{}, 0, 0); };
  std::vector<std::weak_ptr<Image>> second, rest;
  // Each pass gives one object to "second" and one to "main", for the web view's table and then
  // the window's. With the application's object added afterwards, second watches two objects and
  // rest watches three.
  for (Owner owner : {Owner::Webview, Owner::Window}) {
    auto object = made();
    second.push_back(object);
    registry(owner, "second")->add(std::move(object));
    object = made();
    rest.push_back(object);
    registry(owner, "main")->add(std::move(object));
  }
  auto object = made();
  rest.push_back(object);
  app_->resources().app().add(std::move(object));

  // Asking "second" to close must release its web view's and its window's objects, while the three
  // others stay alive until the application itself ends.
  onMain([&] { app_->window("second")->requestClose(); });
  // An empty job queued here runs after those already waiting, and onMain returns once it is done.
  // Two rounds are needed because the destruction is queued by the close request; with fewer, the
  // objects could still be alive when they are checked.
  onMain([] {});  // the close request and the destruction are loop jobs of their own
  onMain([] {});
  for (const auto& watch : second) EXPECT_TRUE(watch.expired());
  for (const auto& watch : rest) EXPECT_FALSE(watch.expired());
  onMain([this] { app_->terminate(); });
  // The objects in rest may be examined after the application has finished, not before. The
  // assertion stops the test if the end does not come within kPatience, since the checks below
  // would then mean nothing.
  ASSERT_EQ(ended_.wait_for(kPatience), std::future_status::ready);
  for (const auto& watch : rest) EXPECT_TRUE(watch.expired());
}

// The page of "main" listens; emissions reach it by script.
class EventServiceTest : public CoreServicesTest {
 protected:
  // Registers a listener from the main page and returns its id, or 0 when the call was refused.
  // The check is an EXPECT because the fatal ASSERT form cannot be used in a function that returns
  // a value. The default handler number 5 shows up again in the script that announces the listener
  // to the page.
  EventId listen(const std::string& event, const json& target, int handler = 5) {
    const std::string answer =
        call("plugin:event|listen", {{"event", event}, {"target", target}, {"handler", handler}});
    EXPECT_TRUE(answer.starts_with("ok ")) << answer;
    return answer.starts_with("ok ") ? static_cast<EventId>(number(answer)) : 0;
  }
  // Builds the exact script an emission evaluates in the page. The payload is inserted as raw JSON
  // text and ids is the list of matching listeners, so comparing the script checks both the data
  // and who receives it. Doubled braces are fmt's way of writing a literal brace.
  static std::string dispatch(std::string_view event, std::string_view payload,
                              std::string_view ids) {
    return fmt::format(
        "window.__internal_unstable_listeners_function_id__({{event: '{}', payload: {}}}, [{}])",
        event, payload, ids);
  }
};

TEST_F(EventServiceTest, AnAnyListenerHearsAnEmissionToTheMainWindowAndOtherLabelsDoNot) {
  const EventId any = listen("greet", {{"kind", "Any"}});
  // The id of this second listener is dropped on purpose. If it were matched by mistake, the
  // dispatch script would carry two ids and the comparison at the end would fail.
  listen("greet", {{"kind", "Window"}, {"label", "other"}});
  // Listening itself evaluates a script in the page, which records the event, the new id, the
  // target as JSON and the handler number. Other tests have to allow for this script when they
  // count.
  EXPECT_TRUE(pageGot(fmt::format(
      R"(window.__internal_unstable_listeners_add__("greet", {}, {{"kind":"Any"}}, 5))", any)));
  EXPECT_EQ(call("plugin:event|emit_to", {{"target", {{"kind", "Window"}, {"label", "main"}}},
                                          {"event", "greet"},
                                          {"payload", {{"to", "main"}}}}),
            "ok null");
  EXPECT_EQ(lastScript(), dispatch("greet", R"({"to":"main"})", std::to_string(any)));
}

// nlohmann::json sorts object members by name, which would put apple before zebra and b before y.
// The payload is therefore an ordered_json and is sent with callInPageOrder, so any sorting on the
// way to the page becomes visible in the script text.
TEST_F(EventServiceTest, AnEmittedPayloadKeepsThePagesMemberOrder) {
  const EventId id = listen("order", {{"kind", "Any"}});
  const nlohmann::ordered_json payload = {{"zebra", 1}, {"apple", {{"y", 2}, {"b", 3}}}};
  // Both commands get the same arguments. The target is extra for emit, which accepts the call all
  // the same.
  for (const char* command : {"plugin:event|emit", "plugin:event|emit_to"}) {
    EXPECT_EQ(
        callInPageOrder(command,
                        {{"target", {{"kind", "Any"}}}, {"event", "order"}, {"payload", payload}}),
        "ok null");
    EXPECT_EQ(lastScript(),
              dispatch("order", R"({"zebra":1,"apple":{"y":2,"b":3}})", std::to_string(id)));
  }
}

// A listen or unlisten that runs after its web view went (they run on the task pool) fails and
// changes nothing.
TEST_F(EventServiceTest, ListenAndUnlistenFromAGoneWebViewFail) {
  // The commands are taken from the service and run directly, since call() goes through a web view
  // and the point here is a label that no longer names one.
  const ServicePlugin* events = app_->service("event");
  ASSERT_NE(events, nullptr);
  const std::vector<std::pair<std::string, PageJson>> calls = {
      {"listen", {{"event", "ping"}, {"target", {{"kind", "Any"}}}, {"handler", 5}}},
      {"unlisten", {{"event", "ping"}, {"eventId", 0}}},
  };
  for (const auto& [command, args] : calls) {
    // Answers are collected in a list rather than a single string, so a command that resolved
    // twice would fail the comparison as well as one that did not answer.
    std::vector<std::string> answers;
    Invocation call{
        .command = command,
        .payload = args,
        .windowLabel = "gone",
        .webviewLabel = "gone",
        .app = *app_,
        .resolver = Resolver([&](CommandResponse r) { answers.push_back(r.jsonText()); }, command),
        .scripts = app_->bridge(),
        .channelData = app_->bridge().channelData()};
    // run() must have resolved the call by the time it returns, because the list is compared
    // immediately afterwards. The answer is the bare JSON string of the error, as the "ok " prefix
    // belongs to the call() helper.
    events->commands().at(command).run(call);
    EXPECT_EQ(answers, std::vector<std::string>{R"("webview not found")"}) << command;
  }
}

TEST_F(EventServiceTest, EmitWithoutPayloadDeliversNull) {
  // The listener is registered for the App target, and emit names no target. It must be reached
  // anyway, with the absent payload written as null so that the script stays valid.
  const EventId id = listen("ping", {{"kind", "App"}});
  EXPECT_EQ(call("plugin:event|emit", {{"event", "ping"}}), "ok null");
  EXPECT_EQ(lastScript(), dispatch("ping", "null", std::to_string(id)));
}

TEST_F(EventServiceTest, UnlistenAnswersNullEvenForAnIdNeverIssued) {
  const EventId id = listen("ping", {{"kind", "Any"}});
  // Removing an unknown id is answered like a real removal, so a page need not keep track of
  // whether a listener is already gone. The genuine id is removed next, and its removal script is
  // the last one evaluated.
  EXPECT_EQ(call("plugin:event|unlisten", {{"event", "ping"}, {"eventId", 4000000}}), "ok null");
  EXPECT_EQ(call("plugin:event|unlisten", {{"event", "ping"}, {"eventId", id}}), "ok null");
  EXPECT_EQ(lastScript(),
            fmt::format(R"(window.__internal_unstable_listeners_remove__("ping", {}))", id));
  // The count is taken after the listen and unlisten scripts have arrived. An emission without
  // listeners must add no script at all, not a dispatch with an empty id list.
  const auto before = scripts().size();
  call("plugin:event|emit", {{"event", "ping"}});
  EXPECT_EQ(scripts().size(), before);  // nobody listens any more
}

// Each row breaks one argument and expects the message to name both the argument and the command.
// The event name is restricted because it is placed between single quotes in the dispatch script,
// where a name such as "it's" would end the string early.
TEST_F(EventServiceTest, ArgumentsAreCheckedBeforeAnythingHappens) {
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"listen",
       {{"event", "a b"}, {"target", {{"kind", "Any"}}}, {"handler", 1}},
       "invalid args `event` for command `listen`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {"listen",
       {{"event", "a"}, {"target", {{"kind", "Tab"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: unknown variant `Tab`, expected one of `Any`, "
       "`AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
      {"listen",
       {{"event", "a"}, {"target", {{"kind", "Any"}}}},
       "invalid args `handler` for command `listen`: command listen missing required key "
       "handler"},
      {"emit_to",
       {{"event", "a"}, {"target", {{"kind", "Window"}}}},
       "invalid args `target` for command `emit_to`: missing field `label`"},
      {"emit",
       {{"event", "it's"}},
       "invalid args `event` for command `emit`: Event name must include only alphanumeric "
       "characters, `-`, `/`, `:` and `_`."},
      {"unlisten",
       {{"event", "a"}},
       "invalid args `eventId` for command `unlisten`: command unlisten missing required key "
       "eventId"},
  };
  for (const auto& [command, args, text] : cases) {
    EXPECT_EQ(call("plugin:event|" + command, args), error(text)) << args.dump();
  }
  // No script at all means that the refused listens registered nothing in the page and the refused
  // emissions dispatched nothing.
  EXPECT_TRUE(scripts().empty());
}

TEST_F(EventServiceTest, NativeEmissionsReachThePage) {
  const EventId id = listen("log://log", {{"kind", "Any"}});
  // The payload comes from native code here, and message must still precede level in the script.
  // Sorted members would give level first.
  onMain([&] { app_->emitToAll("log://log", {{"message", "hi"}, {"level", 3}}); });
  onMain([] {});  // the dispatch is a loop job of its own
  EXPECT_EQ(lastScript(),
            dispatch("log://log", R"({"message":"hi","level":3})", std::to_string(id)));
}

TEST_F(EventServiceTest, NewWindowsAndWebViewsAreAnnounced) {
  // Creating one window raises two events, so each gets its own listener and its own id. The
  // payload of both is the new window's label, since its web view carries the same label.
  const EventId window = listen("native://window-created", {{"kind", "Any"}});
  const EventId webview = listen("native://webview-created", {{"kind", "Any"}});
  platform::WindowSpec spec;
  spec.label = "second";
  spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/second"};
  ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  onMain([] {});
  // pageGot searches the scripts the page has received. lastScript would not do, because two
  // dispatches arrive and one of them is not the last.
  EXPECT_TRUE(pageGot(
      dispatch("native://window-created", R"({"label":"second"})", std::to_string(window))));
  EXPECT_TRUE(pageGot(
      dispatch("native://webview-created", R"({"label":"second"})", std::to_string(webview))));
}

TEST_F(EventServiceTest, APageListeningWithTheWindowsTargetHoldsTheCloseRequest) {
  // The target decides whether the request is held: a listener for the window's own label takes
  // over the decision to close. The test for an Any listener further down shows the opposite
  // outcome.
  const EventId id = listen("native://close-requested", {{"kind", "Window"}, {"label", "main"}});
  onMain([&] { app_->window("main")->requestClose(); });
  onMain([] {});
  // Finding the window still there after the request has run shows that it was held. The page must
  // then have been told, with a null payload, or it could not act on the request.
  ASSERT_TRUE(onMain([&] { return app_->window("main") != nullptr; }).value_or(false));
  EXPECT_EQ(lastScript(), dispatch("native://close-requested", "null", std::to_string(id)));
}

// The page's close button asks as the user's does; the listeners of a document that a reload or
// navigation replaced hold nothing back, those of the new document do.
TEST_F(EventServiceTest, OnlyTheCurrentDocumentsListenersHoldTheCloseRequest) {
  const json target = {{"kind", "Window"}, {"label", "main"}};
  // Replaces the page's document by starting a load and then committing it, both on the main
  // thread in one job. Afterwards the listeners registered by the earlier document must no longer
  // count.
  auto replaceDocument = [&](const std::string& url) {
    onMain([&] {
      webView()->startLoad(url);
      webView()->commitLoad();
    });
  };
  auto stillOpen = [&] {
    onMain([] {});  // the close request, a loop job of its own, has run
    return onMain([&] { return app_->window("main") != nullptr; }).value_or(false);
  };
  listen("native://close-requested", target);
  EXPECT_EQ(call("plugin:window|close", json::object()), "ok null");
  EXPECT_TRUE(stillOpen());
  replaceDocument(std::string(kOrigin) + "/");  // a reload
  // The reload dropped the first registration, so the new document has to listen again. Without
  // this line the next close would go through and stillOpen would be false.
  listen("native://close-requested", target);
  EXPECT_EQ(call("plugin:window|close", json::object()), "ok null");
  EXPECT_TRUE(stillOpen());
  // Nothing listens after this navigation, although two registrations were made earlier. The close
  // is therefore not held, and because "main" is the last window the application ends with exit
  // code 0.
  replaceDocument(std::string(kOrigin) + "/elsewhere");
  EXPECT_EQ(call("plugin:window|close", json::object()), "ok null");
  ASSERT_EQ(ended_.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(ended_.get(), 0);
}

TEST_F(EventServiceTest, AnAnyListenerDoesNotHoldTheCloseRequest) {
  // Neither listener is enough to hold the window: the first hears the event without being aimed
  // at this window, and the second is aimed at another label.
  listen("native://close-requested", {{"kind", "Any"}});
  listen("native://close-requested", {{"kind", "Window"}, {"label", "other"}});
  onMain([&] { app_->window("main")->requestClose(); });
  // The last window closes, so the application ends by itself.
  ASSERT_EQ(ended_.wait_for(kPatience), std::future_status::ready);
  EXPECT_EQ(ended_.get(), 0);
}

TEST_F(EventServiceTest, TheWindowsOwnEventsReachItsPageWithTheirPayloads) {
  using platform::PhysicalPosition;
  using platform::PhysicalSize;
  using platform::WindowCallbacks;
  // One row per window callback: the event the page should hear, how the headless window is made
  // to raise it, and the payload as JSON text. focusChanged feeds two different events depending
  // on its flag, and themeChanged gives a lower case name.
  struct Case {
    std::string event;
    std::function<void(HeadlessWindow&)> fire;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"native://resize",
       [](HeadlessWindow& w) {
         w.fire(&WindowCallbacks::resized, PhysicalSize{2880, 1800});
       },
       R"({"width":2880,"height":1800})"},
      {"native://move",
       [](HeadlessWindow& w) {
         // A window can lie partly left of the screen's origin, so the sign of the position has to
         // survive into the payload.
         w.fire(&WindowCallbacks::moved, PhysicalPosition{-20, 35});
       },
       R"({"x":-20,"y":35})"},
      {"native://focus", [](HeadlessWindow& w) { w.fire(&WindowCallbacks::focusChanged, true); },
       "null"},
      {"native://blur", [](HeadlessWindow& w) { w.fire(&WindowCallbacks::focusChanged, false); },
       "null"},
      {"native://scale-change",
       [](HeadlessWindow& w) {
         // The callback carries the new factor together with the new size. The size is passed on
         // as given, in physical pixels, and is not divided by 1.5.
         w.fire(&WindowCallbacks::scaleFactorChanged, 1.5, PhysicalSize{2160, 1350});
       },
       R"({"scaleFactor":1.5,"size":{"width":2160,"height":1350}})"},
      {"native://theme-changed",
       [](HeadlessWindow& w) { w.fire(&WindowCallbacks::themeChanged, platform::Theme::Dark); },
       R"("dark")"},
      {"native://theme-changed",
       [](HeadlessWindow& w) { w.fire(&WindowCallbacks::themeChanged, platform::Theme::Light); },
       R"("light")"},
  };
  for (const Case& c : cases) {
    const EventId id = listen(c.event, {{"kind", "WebviewWindow"}, {"label", "main"}});
    // The cast relies on the headless backend, where the windows the application holds are
    // HeadlessWindow objects. Firing happens on the main thread, where a real window's callbacks
    // would run too.
    onMain([&] { c.fire(static_cast<HeadlessWindow&>(*app_->window("main"))); });
    onMain([] {});  // the callback and the dispatch are loop jobs of their own
    onMain([] {});
    EXPECT_EQ(lastScript(), dispatch(c.event, c.payload, std::to_string(id))) << c.event;
    // The listener is removed before the next row. The theme event appears twice in the table, and
    // with the old listener still registered the second dispatch would list two ids.
    call("plugin:event|unlisten", {{"event", c.event}, {"eventId", id}});
  }
}

TEST_F(EventServiceTest, AnotherWindowsEventsStayWithItsListeners) {
  platform::WindowSpec spec;
  spec.label = "second";
  spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/second"};
  ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  listen("native://focus", {{"kind", "Window"}, {"label", "main"}});
  // Counted after listening, because listening itself evaluates a script in the page.
  const auto before = scripts().size();
  onMain([&] {
    static_cast<HeadlessWindow&>(*app_->window("second"))
        .fire(&platform::WindowCallbacks::focusChanged, true);
  });
  // These empty jobs let the callback and a possible dispatch run first. Without them the count
  // would be compared before a wrongly delivered event could arrive, and the test would pass for
  // no reason.
  onMain([] {});
  onMain([] {});
  EXPECT_EQ(scripts().size(), before);
}

// Every window of the application, so a second one is made first.
TEST_F(AppearanceTest, HideAndShowActOnEveryWindow) {
  // Gives one flag per window, so a command that reached just the calling window would show up as
  // a mixed pair.
  auto hidden = [&] { return onEveryWindow([](HeadlessWindow& w) { return w.isHidden(); }); };
  EXPECT_EQ(call("plugin:app|app_hide", json::object()), "ok null");
  EXPECT_EQ(hidden(), (std::vector<bool>{true, true}));
  EXPECT_EQ(call("plugin:app|app_show", json::object()), "ok null");
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false}));
}

TEST_F(AppearanceTest, ThemeOfEveryWindow) {
  using platform::Theme;
  using Themes = std::vector<std::optional<Theme>>;
  // "dark" is matched in any letter case, and every other string here, even an empty one, means
  // light. A null or absent theme clears the request, leaving no value. Each row expects something
  // different from the row before, so a call that changed nothing cannot pass.
  const std::vector<std::pair<json, std::optional<Theme>>> cases = {
      {{{"theme", "DARK"}}, Theme::Dark}, {{{"theme", "other"}}, Theme::Light},
      {{{"theme", "dark"}}, Theme::Dark}, {json::object(), std::nullopt},
      {{{"theme", "Dark"}}, Theme::Dark}, {{{"theme", nullptr}}, std::nullopt},
      {{{"theme", ""}}, Theme::Light},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(call("plugin:app|set_app_theme", args), "ok null") << args.dump();
    EXPECT_EQ(onEveryWindow([](HeadlessWindow& w) { return w.requestedTheme(); }),
              (Themes{expected, expected}))
        << args.dump();
  }
  // A value that is not a string is refused with a type error and is not treated as some other
  // theme name.
  EXPECT_EQ(call("plugin:app|set_app_theme", {{"theme", true}}),
            error("invalid args `theme` for command `set_app_theme`: invalid type: boolean `true`, "
                  "expected a string"));
}

// The inspector of the calling web view or of the one named by `label`.
class DevtoolsTest : public AppearanceTest {
 protected:
  std::vector<bool> open() {
    return onEveryWindow([](HeadlessWindow& w) { return w.webView().isInspectorOpen(); });
  }
};

TEST_F(DevtoolsTest, TogglesTheCallersOrTheNamedInspector) {
  using Open = std::vector<bool>;  // main, second
  // The steps build on each other, as nothing resets the inspectors between them. The first two
  // open and close main's. An empty label from second opens second's, naming main from there opens
  // main's as well, and a null label from main closes main's again. Naming second from main closes
  // the last one.
  const std::vector<std::tuple<json, std::string, Open>> steps = {
      {json::object(), "main", {true, false}},
      {json::object(), "main", {false, false}},
      {{{"label", ""}}, "second", {false, true}},
      {{{"label", "main"}}, "second", {true, true}},
      {{{"label", nullptr}}, "main", {false, true}},
      {{{"label", "second"}}, "main", {false, false}},
  };
  for (const auto& [args, caller, expected] : steps) {
    EXPECT_EQ(call("plugin:webview|internal_toggle_devtools", args, caller), "ok null")
        << args.dump() << " from " << caller;
    EXPECT_EQ(open(), expected) << args.dump() << " from " << caller;
  }
}

TEST_F(DevtoolsTest, AnUnknownLabelIsNotFound) {
  EXPECT_EQ(call("plugin:webview|internal_toggle_devtools", {{"label", "nope"}}),
            error("webview not found"));
  EXPECT_EQ(call("plugin:webview|internal_toggle_devtools", {{"label", 7}}),
            error("invalid args `label` for command `internal_toggle_devtools`: invalid type: "
                  "integer `7`, expected a string"));
  // Both inspectors are still closed, so neither the unknown label nor the wrongly typed one fell
  // back to the caller's web view.
  EXPECT_EQ(open(), (std::vector<bool>{false, false}));
}

// The window commands against a second window with a frame of its own: 640 x 480 at 100,50,
// not resizable, with a 30 px title bar.
class WindowCommandsTest : public CoreServicesTest {
 protected:
  void SetUp() override {
    // The base class has to run first, because app_ is used below to create the window.
    CoreServicesTest::SetUp();
    platform::WindowSpec spec;
    spec.label = "framed";
    spec.title = "Framed";
    spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/framed"};
    // The position is that of the frame and the size is that of the page area. With the 30 px
    // title bar, the page starts at 100,80 and the frame is 480 + 30 = 510 high, which the
    // geometry and centring tests rely on.
    spec.x = 100;
    spec.y = 50;
    spec.width = 640;
    spec.height = 480;
    spec.resizable = false;
    spec.maximizable = false;
    ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  }

  // Gives null for a label that has no window, and the callers here dereference the result
  // directly, so the label must exist. It is meant to be called inside onMain, since it reaches
  // into the application's windows.
  HeadlessWindow* headless(const std::string& label) {
    return static_cast<HeadlessWindow*>(app_->window(label));
  }

  // Changes the simulated screen on the main thread, where the window commands read it. The
  // function takes the screen by reference, so its changes last for the rest of the test.
  template <class Fn>
  void onScreen(Fn change) {
    onMain([&] { change(platform_.screen()); });
  }

  // Maximized and minimized, as the window holds them.
  std::pair<bool, bool> state(const std::string& label) {
    return onMain([&] {
             auto* window = headless(label);
             return std::pair(window->isMaximized(), window->isMinimized());
           })
        .value_or(std::pair(false, false));
  }

  std::vector<platform::headless::HeadlessDrag> drags(const std::string& label) {
    // The lambda returns the list by value, so it is copied on the main thread and the test
    // compares its own copy, not data the window may still be changing.
    return onMain([&] { return headless(label)->drags(); })
        .value_or(std::vector<platform::headless::HeadlessDrag>{});
  }
};

TEST_F(WindowCommandsTest, AnAbsentOrEmptyLabelMeansTheCallersWindow) {
  // Each title tells which window answered. An absent, null or empty label selects the caller, a
  // known label overrides it in either direction, and an unknown label is an error rather than a
  // fallback to the caller.
  const std::vector<std::tuple<json, std::string, std::string>> cases = {
      {json::object(), "main", R"(ok "Zoraradod")"},
      {{{"label", ""}}, "main", R"(ok "Zoraradod")"},
      {{{"label", nullptr}}, "framed", R"(ok "Framed")"},
      {{{"label", ""}}, "framed", R"(ok "Framed")"},
      {{{"label", "framed"}}, "main", R"(ok "Framed")"},
      {{{"label", "main"}}, "framed", R"(ok "Zoraradod")"},
      {{{"label", "nope"}}, "main", error("window not found")},
      {{{"label", 7}},
       "main",
       error("invalid args `label` for command `title`: invalid type: integer `7`, expected a "
             "string")},
  };
  for (const auto& [args, caller, expected] : cases) {
    EXPECT_EQ(call("plugin:window|title", args, caller), expected)
        << args.dump() << " from " << caller;
  }
  // A getter and an action are tried as well, so the label rule is shown to hold beyond title.
  EXPECT_EQ(call("plugin:window|is_visible", {{"label", "nope"}}), error("window not found"));
  EXPECT_EQ(call("plugin:window|maximize", {{"label", "nope"}}), error("window not found"));
  // The labels come back sorted by name, not by age: "framed" was created after "main" and still
  // comes first.
  EXPECT_EQ(call("plugin:window|get_all_windows", json::object()), R"(ok ["framed","main"])");
}

TEST_F(WindowCommandsTest, GeometryAndStateInTheirShapes) {
  // The inner position lies 30 px below the outer one, 50 + 30 = 80, and the outer height is 480 +
  // 30 = 510, while the widths agree. The scale factor is written 1.0 because it is a floating
  // point number in the answer.
  const std::vector<std::pair<std::string, std::string>> framed = {
      {"scale_factor", "1.0"},
      {"inner_position", R"({"x":100,"y":80})"},
      {"outer_position", R"({"x":100,"y":50})"},
      {"inner_size", R"({"width":640,"height":480})"},
      {"outer_size", R"({"width":640,"height":510})"},
      {"is_fullscreen", "false"},
      {"is_minimized", "false"},
      {"is_maximized", "false"},
      {"is_focused", "true"},
      {"is_decorated", "true"},
      {"is_resizable", "false"},
      {"is_maximizable", "false"},
      {"is_minimizable", "true"},
      {"is_closable", "true"},
      {"is_visible", "true"},
      {"is_enabled", "true"},
      {"theme", R"("light")"},
  };
  for (const auto& [command, expected] : framed) {
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "framed"}}), "ok " + expected) << command;
  }
  // The main window's page reaches its top edge: no frame between the two.
  EXPECT_EQ(call("plugin:window|inner_position", json::object()), R"(ok {"x":0,"y":0})");
  EXPECT_EQ(call("plugin:window|outer_size", json::object()), R"(ok {"width":1440,"height":900})");
  // The theme is changed behind the page's back, so the dark answer shows that the command reads
  // the window's present state.
  onMain([&] { headless("main")->setTheme(platform::Theme::Dark); });
  EXPECT_EQ(call("plugin:window|theme", json::object()), R"(ok "dark")");
}

TEST_F(WindowCommandsTest, MonitorsAndTheCursor) {
  // The two monitors lie side by side but not level, and differ in scale. The right one also has
  // no name and a negative top edge, which brings null and negative numbers into the answers.
  const platform::Monitor left{.name = "left", .size = {1920, 1080}, .position = {0, 0}};
  const platform::Monitor right{
      .name = std::nullopt, .size = {2560, 1440}, .position = {1920, -200}, .scaleFactor = 2};
  onScreen([&](auto& screen) {
    screen.setMonitors({left, right});
    screen.moveCursor({12.5, 700.25});
  });
  const std::string leftJson =
      R"({"name":"left","size":{"width":1920,"height":1080},"position":{"x":0,"y":0},"scaleFactor":1.0})";
  const std::string rightJson =
      R"({"name":null,"size":{"width":2560,"height":1440},"position":{"x":1920,"y":-200},"scaleFactor":2.0})";
  EXPECT_EQ(call("plugin:window|available_monitors", json::object()),
            "ok [" + leftJson + "," + rightJson + "]");
  EXPECT_EQ(call("plugin:window|primary_monitor", json::object()), "ok " + leftJson);
  EXPECT_EQ(call("plugin:window|cursor_position", json::object()), R"(ok {"x":12.5,"y":700.25})");
  // A monitor holds its left and top edges but not its right and bottom ones. The right monitor
  // covers x from 1920 up to 4480 and y from -200 up to 1240, so 4479,1239 is inside and 4480,0 is
  // outside. Its scale factor of 2 does not shrink these bounds. The point 100,1100 falls below
  // the left monitor, which ends at 1080.
  const std::vector<std::pair<json, std::string>> points = {
      {{{"x", 0}, {"y", 0}}, leftJson},        {{{"x", 1919.5}, {"y", 1079}}, leftJson},
      {{{"x", 1920}, {"y", -200}}, rightJson}, {{{"x", 4479}, {"y", 1239}}, rightJson},
      {{{"x", 4480}, {"y", 0}}, "null"},       {{{"x", 100}, {"y", 1100}}, "null"},
      {{{"x", -1}, {"y", 10}}, "null"},
  };
  for (const auto& [args, expected] : points) {
    EXPECT_EQ(call("plugin:window|monitor_from_point", args), "ok " + expected) << args.dump();
  }
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", 1}}),
            error("invalid args `y` for command `monitor_from_point`: command monitor_from_point "
                  "missing required key y"));
  // A number written as a string is refused and not converted.
  EXPECT_EQ(call("plugin:window|monitor_from_point", {{"x", "1"}, {"y", 1}}),
            error("invalid args `x` for command `monitor_from_point`: invalid type: string "
                  "\"1\", expected f64"));

  // The window's monitor holds the centre of its frame.
  EXPECT_EQ(call("plugin:window|current_monitor", {{"label", "framed"}}), "ok " + leftJson);
  // The frame is 640 by 510, so its centre moves from 420,305 on the left monitor to 3320,355,
  // which lies on the right one.
  onMain([&] { headless("framed")->setOuterPosition({3000, 100}); });
  EXPECT_EQ(call("plugin:window|current_monitor", {{"label", "framed"}}), "ok " + rightJson);

  // With no monitor attached, the queries answer with an empty list or null, but center has
  // nothing to measure against and must fail.
  onScreen([](auto& screen) { screen.setMonitors({}); });
  EXPECT_EQ(call("plugin:window|available_monitors", json::object()), "ok []");
  EXPECT_EQ(call("plugin:window|primary_monitor", json::object()), "ok null");
  EXPECT_EQ(call("plugin:window|current_monitor", json::object()), "ok null");
  EXPECT_EQ(call("plugin:window|center", json::object()),
            error("no monitor to center the window on"));
}

TEST_F(WindowCommandsTest, CenterPutsTheFrameInTheMiddleOfItsMonitor) {
  const platform::Monitor second{.name = "second", .size = {1000, 800}, .position = {1920, 0}};
  onScreen([&](auto& screen) {
    screen.setMonitors({{.name = "first", .size = {1920, 1080}, .position = {0, 0}}, second});
  });
  EXPECT_EQ(call("plugin:window|center", {{"label", "framed"}}), "ok null");
  // Half of what the frame leaves free: (1920 - 640) / 2 = 640 across and (1080 - 510) / 2 = 285
  // down. The title bar counts; with the inner height of 480 the second number would be 300.
  EXPECT_EQ(call("plugin:window|outer_position", {{"label", "framed"}}), R"(ok {"x":640,"y":285})");
  // At 2000,100 the frame's centre is 2320,355, on the second monitor. Centring must use that
  // monitor and add its origin: 1920 + (1000 - 640) / 2 = 2100 across and (800 - 510) / 2 = 145
  // down.
  onMain([&] { headless("framed")->setOuterPosition({2000, 100}); });
  EXPECT_EQ(call("plugin:window|center", {{"label", "framed"}}), "ok null");
  EXPECT_EQ(call("plugin:window|outer_position", {{"label", "framed"}}),
            R"(ok {"x":2100,"y":145})");
}

TEST_F(WindowCommandsTest, MaximizeMinimizeAndTheToggles) {
  using State = std::pair<bool, bool>;  // maximized, minimized
  // The rows run in order and each starts from the state the one before left behind, so moving or
  // removing a row changes what the later ones mean. Both flags are checked every time, which
  // shows that minimizing and maximizing do not disturb each other here.
  const std::vector<std::tuple<std::string, std::string, State>> steps = {
      {"maximize", "main", {true, false}},
      {"toggle_maximize", "main", {false, false}},
      {"toggle_maximize", "main", {true, false}},
      {"internal_toggle_maximize", "main", {false, false}},
      {"internal_toggle_maximize", "main", {true, false}},
      {"unmaximize", "main", {false, false}},
      {"minimize", "main", {false, true}},
      {"unminimize", "main", {false, false}},
      // Not resizable: the drag region's double click leaves it alone, the page's toggle not.
      {"internal_toggle_maximize", "framed", {false, false}},
      {"toggle_maximize", "framed", {true, false}},
      {"internal_toggle_maximize", "framed", {true, false}},
  };
  for (const auto& [command, label, expected] : steps) {
    EXPECT_EQ(call("plugin:window|" + command, {{"label", label}}), "ok null") << command;
    EXPECT_EQ(state(label), expected) << command << " on " << label;
  }
  // The page's own query must agree with the state read from the window. The two windows end
  // differently, which also shows that the label was respected.
  EXPECT_EQ(call("plugin:window|is_maximized", {{"label", "framed"}}), "ok true");
  EXPECT_EQ(call("plugin:window|is_maximized", json::object()), "ok false");
}

TEST_F(WindowCommandsTest, DragsStartOnlyWhileThePrimaryButtonIsHeld) {
  using platform::ResizeDirection;
  using platform::headless::HeadlessDrag;
  // The arguments of both calls are valid, so the refusal comes from the mouse button alone.
  // Without a held button there is no drag for the system to continue.
  EXPECT_EQ(call("plugin:window|start_dragging", json::object()),
            error("the primary mouse button is not held"));
  EXPECT_EQ(call("plugin:window|start_resize_dragging", {{"value", "East"}}),
            error("the primary mouse button is not held"));
  // The button stays held for the rest of the test, including the bad arguments further down.
  onScreen([](auto& screen) { screen.holdPrimaryButton(true); });
  EXPECT_EQ(call("plugin:window|start_dragging", json::object()), "ok null");
  EXPECT_EQ(call("plugin:window|start_resize_dragging", {{"value", "SouthWest"}}), "ok null");
  EXPECT_EQ(call("plugin:window|start_resize_dragging", {{"label", "framed"}, {"value", "North"}}),
            "ok null");
  // An entry without a direction is a move of the window and one with a direction is a resize. The
  // entries keep the order of the calls, and the drag of "framed" was recorded on that window even
  // though main's page asked for it.
  EXPECT_EQ(drags("main"), (std::vector<HeadlessDrag>{{}, {ResizeDirection::SouthWest}}));
  EXPECT_EQ(drags("framed"), (std::vector<HeadlessDrag>{{ResizeDirection::North}}));

  // The button is still held here, so these refusals come from the value itself: missing, an
  // unknown direction name, or a number where a name is expected.
  const std::vector<std::pair<json, std::string>> bad = {
      {json::object(), "command start_resize_dragging missing required key value"},
      {{{"value", "Up"}},
       "unknown variant `Up`, expected one of `East`, `North`, `NorthEast`, `NorthWest`, "
       "`South`, `SouthEast`, `SouthWest`, `West`"},
      {{{"value", 3}}, "invalid type: integer `3`, expected variant identifier"},
  };
  for (const auto& [args, reason] : bad) {
    EXPECT_EQ(call("plugin:window|start_resize_dragging", args),
              error("invalid args `value` for command `start_resize_dragging`: " + reason))
        << args.dump();
  }
  // Still the two drags from before, so a refused value did not start a drag.
  EXPECT_EQ(drags("main").size(), 2U);
}

// Closing asks the application, as the close button does: with no page holding the request, the
// window goes and the others stay.
TEST_F(WindowCommandsTest, CloseActsLikeTheCloseButton) {
  EXPECT_EQ(call("plugin:window|close", {{"label", "framed"}}), "ok null");
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // The command is answered before the window has gone, so the test asks the main thread again
  // until the window disappears. The deadline keeps a window that stays open from hanging the
  // test; the checks after the loop then fail instead.
  while (onMain([&] { return app_->window("framed") != nullptr; }).value_or(false) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(call("plugin:window|get_all_windows", json::object()), R"(ok ["main"])");
  EXPECT_EQ(call("plugin:window|title", {{"label", "framed"}}), error("window not found"));
}

// A window created by the page gets its own web view, page scripts and bridge; its label is
// then taken.
TEST_F(WindowCommandsTest, CreatingWindowsFromTheWindowRecord) {
  const json third = {{"label", "third"},
                      {"title", "Third"},
                      {"width", 300},
                      {"height", 200},
                      {"url", std::string(kOrigin) + "/third"}};
  EXPECT_EQ(call("plugin:window|create", {{"options", third}}), "ok null");
  // The same record works through the web-view service, here called from another window and
  // without a title or size.
  EXPECT_EQ(call("plugin:webview|create_webview_window",
                 {{"options", {{"label", "fourth"}, {"url", std::string(kOrigin) + "/fourth"}}}},
                 "framed"),
            "ok null");
  EXPECT_EQ(call("plugin:window|get_all_windows", json::object()),
            R"(ok ["fourth","framed","main","third"])");
  // The new pages reach the bridge and are answered as their own windows.
  EXPECT_EQ(call("plugin:window|title", json::object(), "third"), R"(ok "Third")");
  EXPECT_EQ(call("plugin:window|inner_size", json::object(), "third"),
            R"(ok {"width":300,"height":200})");
  // Other web views are listed too, so the test looks for this one entry. The label of the window
  // and that of its web view are the same.
  EXPECT_TRUE(call("plugin:webview|get_all_webviews", json::object(), "fourth")
                  .contains(R"({"windowLabel":"fourth","label":"fourth"})"));
  EXPECT_EQ(onMain([&] { return webView("fourth")->url(); }).value_or(""),
            std::string(kOrigin) + "/fourth");
  // The third window's web view must have been given start scripts. The fallback is true, so a job
  // that gave no result fails the check instead of passing it.
  EXPECT_FALSE(onMain([&] {
                 return webView("third")->setup().documentStartScripts.empty();
               }).value_or(true));

  // The label check covers windows made by the page ("third") as well as the one the application
  // started with. The last two rows fail while the arguments are read, before a label is known.
  const std::vector<std::pair<json, std::string>> refused = {
      {{{"options", third}}, "a webview with label `third` already exists"},
      {{{"options", {{"label", "main"}}}}, "a webview with label `main` already exists"},
      {json::object(),
       "invalid args `options` for command `create`: command create missing required key "
       "options"},
      {{{"options", "third"}},
       "invalid args `options` for command `create`: invalid type: expected a window "
       "description object"},
  };
  for (const auto& [args, text] : refused) {
    EXPECT_EQ(call("plugin:window|create", args), error(text)) << args.dump();
  }
  // The list is unchanged, so no refused call left a half-made window behind.
  EXPECT_EQ(call("plugin:window|get_all_windows", json::object()),
            R"(ok ["fourth","framed","main","third"])");
}

// The web-view commands on the main window's web view and on a second window's.
class WebviewCommandsTest : public AppearanceTest {
 protected:
  template <class Fn>
  auto onView(const std::string& label, Fn read) {
    // Reads a web view on the main thread and returns the result. The label must name an existing
    // web view, since it is dereferenced unchecked, and value() throws if the job gave no result,
    // so there is no default that could be mistaken for a reading.
    return onMain([&] { return read(*webView(label)); }).value();
  }
};

TEST_F(WebviewCommandsTest, ReferencesPositionsAndSizes) {
  EXPECT_EQ(
      call("plugin:webview|get_all_webviews", json::object()),
      R"(ok [{"windowLabel":"main","label":"main"},{"windowLabel":"second","label":"second"}])");
  EXPECT_EQ(call("plugin:webview|webview_position", json::object()), R"(ok {"x":0,"y":0})");
  EXPECT_EQ(call("plugin:webview|webview_size", json::object()),
            R"(ok {"width":1440,"height":900})");
  EXPECT_EQ(call("plugin:webview|webview_size", {{"label", "second"}}),
            R"(ok {"width":800,"height":600})");
  // One query and three actions stand for the group: an unknown label fails in each, before
  // anything is done.
  for (const char* command : {"webview_size", "set_webview_focus", "webview_hide", "print"}) {
    EXPECT_EQ(call(std::string("plugin:webview|") + command, {{"label", "nope"}}),
              error("webview not found"))
        << command;
  }
}

TEST_F(WebviewCommandsTest, ZoomFocusVisibilityAndPrinting) {
  // The first call has no label and so zooms the caller, main; the second names the other view.
  // Reading both back shows that the factors are kept per web view.
  EXPECT_EQ(call("plugin:webview|set_webview_zoom", {{"value", 1.5}}), "ok null");
  EXPECT_EQ(call("plugin:webview|set_webview_zoom", {{"label", "second"}, {"value", 0.5}}),
            "ok null");
  EXPECT_EQ(onView("main", [](HeadlessWebView& v) { return v.zoom(); }), 1.5);
  EXPECT_EQ(onView("second", [](HeadlessWebView& v) { return v.zoom(); }), 0.5);
  // Zero and negative factors are well-formed numbers, so they are refused with a plain message
  // about the range. The string and the missing value fail earlier, with the messages for invalid
  // arguments.
  const std::vector<std::pair<json, std::string>> badZooms = {
      {{{"value", 0}}, "the zoom factor must be greater than 0"},
      {{{"value", -2}}, "the zoom factor must be greater than 0"},
      {{{"value", "2"}},
       "invalid args `value` for command `set_webview_zoom`: invalid type: string \"2\", "
       "expected f64"},
      {json::object(),
       "invalid args `value` for command `set_webview_zoom`: command set_webview_zoom missing "
       "required key value"},
  };
  for (const auto& [args, text] : badZooms) {
    EXPECT_EQ(call("plugin:webview|set_webview_zoom", args), error(text)) << args.dump();
  }
  // Main keeps its 1.5 after all the refusals.
  EXPECT_EQ(onView("main", [](HeadlessWebView& v) { return v.zoom(); }), 1.5);

  EXPECT_EQ(call("plugin:webview|webview_hide", {{"label", "second"}}), "ok null");
  EXPECT_FALSE(onView("second", [](HeadlessWebView& v) { return v.isVisible(); }));
  EXPECT_TRUE(onView("main", [](HeadlessWebView& v) { return v.isVisible(); }));
  EXPECT_EQ(call("plugin:webview|webview_show", {{"label", "second"}}), "ok null");
  EXPECT_TRUE(onView("second", [](HeadlessWebView& v) { return v.isVisible(); }));

  // No label is given, so the focus goes to the web view of the calling page, "second", and main
  // must not report it as well.
  EXPECT_EQ(call("plugin:webview|set_webview_focus", json::object(), "second"), "ok null");
  EXPECT_TRUE(onView("second", [](HeadlessWebView& v) { return v.isFocused(); }));
  EXPECT_FALSE(onView("main", [](HeadlessWebView& v) { return v.isFocused(); }));

  EXPECT_EQ(call("plugin:webview|print", json::object()), "ok null");
  EXPECT_EQ(onView("main", [](HeadlessWebView& v) { return v.prints(); }), 1);
}

TEST_F(WebviewCommandsTest, BackgroundColorInEveryColorForm) {
  using platform::Color;
  // In "#ff000080" the last pair is the alpha, hex 80 = 128. "#0f0" doubles each digit and gives
  // 0,255,0. Forms without an alpha become opaque with 255. A null or absent value clears the
  // colour, and each of those rows follows one that set a colour, so the clearing is visible.
  const std::vector<std::pair<json, std::optional<Color>>> cases = {
      {{{"value", "#ff000080"}}, Color{255, 0, 0, 128}},
      {{{"value", {1, 2, 3}}}, Color{1, 2, 3, 255}},
      {{{"value", {{"red", 9}, {"green", 8}, {"blue", 7}, {"alpha", 6}}}}, Color{9, 8, 7, 6}},
      {{{"value", nullptr}}, std::nullopt},
      {{{"value", "#0f0"}}, Color{0, 255, 0, 255}},
      {json::object(), std::nullopt},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(call("plugin:webview|set_webview_background_color", args), "ok null") << args.dump();
    EXPECT_EQ(onView("main", [](HeadlessWebView& v) { return v.backgroundColor(); }), expected)
        << args.dump();
  }
  // Two numbers match none of the accepted forms, and the message lists them all because no single
  // form can be blamed.
  EXPECT_EQ(call("plugin:webview|set_webview_background_color", {{"value", {1, 2}}}),
            error("invalid args `value` for command `set_webview_background_color`: data did not "
                  "match any colour form: expected a hex string, an array of 3 or 4 numbers from "
                  "0 to 255, or an object with red, green, blue and an optional alpha"));
}

class PathServiceTest : public CoreServicesTest {};

TEST_F(PathServiceTest, BaseDirectories) {
  const std::string home = testHome().string();
  // Directories are chosen by number. An extra path is appended beneath the directory, and even
  // "/etc" lands under the home directory instead of replacing it. Zero is outside the range 1 to
  // 23, and a name instead of a number is a type error.
  const std::vector<std::pair<json, std::string>> cases = {
      {{{"directory", 21}}, "ok " + json(home).dump()},
      {{{"directory", 22}}, error("unknown path")},  // no runtime directory in this environment
      {{{"directory", 17}}, "ok " + json(home + "/.local/share/dav.uvarez.adida/logs").dump()},
      {{{"directory", 21}, {"path", "a/b"}}, "ok " + json(home + "/a/b").dump()},
      {{{"directory", 21}, {"path", "/etc"}}, "ok " + json(home + "/etc").dump()},
      {{{"directory", 0}},
       error("invalid args `directory` for command `resolve_directory`: invalid value: integer "
             "`0`, expected a base directory from 1 to 23")},
      {{{"directory", "Home"}},
       error("invalid args `directory` for command `resolve_directory`: invalid type: string "
             "\"Home\", expected u16")},
  };
  for (const auto& [args, expected] : cases) {
    EXPECT_EQ(call("plugin:path|resolve_directory", args), expected) << args.dump();
  }
}

TEST_F(PathServiceTest, LexicalCommands) {
  // These commands work on the text of the path, so none of the paths has to exist. Normalizing
  // drops "." and cancels "b/..", but keeps the trailing slash. Joining "a", "/b" and "../c"
  // treats the absolute part as relative and gives "a/c". basename removes an extension when it
  // matches, and the leading dot of ".profile" does not start an extension.
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"normalize", {{"path", "a/./b/../c/"}}, R"(ok "a/c/")"},
      {"join", {{"paths", {"a", "/b", "../c"}}}, R"(ok "a/c")"},
      {"resolve", {{"paths", {"/x", "y/..", "z"}}}, R"(ok "/x/z")"},
      {"basename", {{"path", "dir/file.txt"}, {"ext", ".txt"}}, R"(ok "file")"},
      {"basename", {{"path", "dir/file.txt"}, {"ext", ".md"}}, R"(ok "file.txt")"},
      {"basename", {{"path", "dir/file.txt"}}, R"(ok "file.txt")"},
      {"basename", {{"path", "/"}}, error("path does not have a basename")},
      {"dirname", {{"path", "dir/file.txt"}}, R"(ok "dir")"},
      {"dirname", {{"path", "/"}}, error("path does not have a parent")},
      {"extname", {{"path", "dir/file.txt"}}, R"(ok "txt")"},
      {"extname", {{"path", "dir/.profile"}}, error("path does not have an extension")},
      {"is_absolute", {{"path", "/a"}}, "ok true"},
      {"is_absolute", {{"path", "a"}}, "ok false"},
      {"join",
       {{"paths", "a"}},
       error("invalid args `paths` for command `join`: invalid type: string \"a\", expected a "
             "sequence")},
  };
  for (const auto& [command, args, expected] : cases) {
    EXPECT_EQ(call("plugin:path|" + command, args), expected) << command << " " << args.dump();
  }
}

TEST_F(PathServiceTest, ResolveStartsAtTheWorkingDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  // No part is absolute, so the result begins with the working directory; "a" and ".." cancel out
  // and "b" remains.
  EXPECT_EQ(call("plugin:path|resolve", {{"paths", {"a", "..", "b"}}}),
            "ok " + json(cwd + "/b").dump());
}

TEST_F(PathServiceTest, ResolveFailsWhenTheWorkingDirectoryIsGone) {
  const auto previous = std::filesystem::current_path();
  const auto doomed = testHome() / "doomed";
  std::filesystem::create_directories(doomed);
  // The process steps into the directory and then removes it, which POSIX systems allow for an
  // empty directory. Asking for the working directory fails from then on.
  std::filesystem::current_path(doomed);
  std::filesystem::remove(doomed);
  // Even an empty list needs the working directory as its starting point. The answer is kept and
  // checked after the old directory is restored, because the working directory belongs to the
  // whole process and later tests depend on it.
  const std::string answer = call("plugin:path|resolve", {{"paths", json::array()}});
  std::filesystem::current_path(previous);
  EXPECT_EQ(answer, error("failed to read current dir: No such file or directory"));
}

TEST_F(CoreServicesTest, PageScriptsOfPathWindowAndWebview) {
  // Takes the scripts that run at the start of each document. If the job gave no result the list
  // is empty, and the two checks for expected text then fail.
  const auto injected = onMain([&] {
                          return webView()->setup().documentStartScripts;
                        }).value_or(std::vector<std::string>{});
  auto injectedHas = [&](std::string_view text) {
    return std::ranges::any_of(injected, [&](const std::string& s) { return s.contains(text); });
  };
  // The separators and the platform flag are filled in natively when the scripts are prepared, so
  // the page can use them without a call. The last check makes sure that no placeholder with this
  // prefix was left unfilled in any script.
  EXPECT_TRUE(injectedHas("sep: \"/\",\n  delimiter: \":\","));
  EXPECT_TRUE(injectedHas("const isMacos = false;"));
  EXPECT_FALSE(injectedHas("__ZORA_TEMPLATE_"));
}

}  // namespace
}  // namespace zora::services::core
