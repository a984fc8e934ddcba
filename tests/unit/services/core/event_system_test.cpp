// The event system on its own: listener bookkeeping by scripts, the target filters of every
// emission kind for page and native listeners, the window events and the close-request rule,
// and the argument rules for names and targets.

#include "services/core/event_system.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "bridge/json_text.h"
#include "platform/headless/headless_platform.h"
#include "services/core/event_name.h"
#include "services/core/window_events.h"

namespace zora::services::core {
namespace {

using Kind = EventTarget::Kind;
using nlohmann::json;

// The defaulted equality compares both members, which lets a test match a whole run, or one entry
// of it, against literal values with a single EXPECT_EQ.
struct Evaluated {
  std::string label;
  std::string script;
  bool operator==(const Evaluated&) const = default;
};

// Keeps each script with the label it was sent to instead of running it. Entries stay in arrival
// order, and the tests below pick them out by index or by back(), so that order is part of what
// they check.
class RecordingScripts final : public ScriptRunner {
 public:
  void evaluate(const std::string& label, std::string script) override {
    evaluated.push_back({label, std::move(script)});
  }
  std::vector<Evaluated> evaluated;
};

// Runs `body` on a fresh event system inside a loop and returns the scripts the pages got. The
// web views "main", "a", "b", "c" and "second" are open.
std::vector<Evaluated> runEvents(const std::function<void(EventSystem&)>& body) {
  // The event system is built on the loop and the recorder, so both are declared before it and are
  // destroyed after it.
  platform::headless::HeadlessEventLoop loop;
  RecordingScripts scripts;
  EventSystem events(loop, scripts);
  // A page must be opened before it can listen: listen and unlisten answer "webview not found" for
  // any other label, so a test that needs a new page has to add its label here.
  for (const char* label : {"main", "a", "b", "c", "second"}) events.openWebview(label);
  loop.run([&] {
    body(events);
    loop.post([&] { loop.exit(0); });  // after the scripts the body queued
  });
  // Read only after run has returned, when the scripts that the body queued have been recorded.
  return scripts.evaluated;
}

// Builds the expected text of one dispatch. The doubled braces are fmt's escape for literal ones.
// The payload goes in unquoted because it is JSON text already, and ids is the inside of the
// array: the arguments tick, null and 0,2 end in {event: 'tick', payload: null}, [0,2]).
std::string dispatchScript(std::string_view event, std::string_view payload, std::string_view ids) {
  return fmt::format(
      "window.__internal_unstable_listeners_function_id__({{event: '{}', payload: {}}}, [{}])",
      event, payload, ids);
}

TEST(EventSystemTest, ListenAndUnlistenKeepThePageRecords) {
  auto scripts = runEvents([](EventSystem& events) {
    // The result is the listener's id, counted from 0 on a fresh system. The 42 is the page's own
    // handler number, which comes back as the last argument of the add script.
    EXPECT_EQ(events.listen("main", "ready", {Kind::Window, "main"}, 42), 0u);
    EXPECT_EQ(events.listen("main", "ready", {Kind::Any, ""}, 43), 1u);
    events.unlisten("main", "ready", 0);
  });
  // One script per call, in call order. The id that listen returned is the second argument, and a
  // target of kind Any is written without its empty label.
  const std::vector<Evaluated> expected = {
      {"main",
       R"(window.__internal_unstable_listeners_add__("ready", 0, {"kind":"Window","label":"main"}, 42))"},
      {"main", R"(window.__internal_unstable_listeners_add__("ready", 1, {"kind":"Any"}, 43))"},
      {"main", R"(window.__internal_unstable_listeners_remove__("ready", 0))"},
  };
  EXPECT_EQ(scripts, expected);
}

// Four registrations give scripts 0 to 3, and the one emission adds a script per web view that
// listens, not per listener: a gets ids 0 and 2 together, b gets id 1, and c gets nothing because
// it listens to another event. That makes six.
TEST(EventSystemTest, AnEmissionReachesEachWebViewWithItsOwnIdsAndOnePayloadText) {
  auto scripts = runEvents([](EventSystem& events) {
    events.listen("a", "tick", {Kind::Any, ""}, 1);   // id 0
    events.listen("b", "tick", {Kind::Any, ""}, 1);   // id 1
    events.listen("a", "tick", {Kind::Any, ""}, 2);   // id 2
    events.listen("c", "other", {Kind::Any, ""}, 1);  // id 3: another event
    events.emit("tick", jsonText(json{{"n", "ü\u2028"}}));
  });
  ASSERT_EQ(scripts.size(), 6u);
  const std::string payload = "{\"n\":\"ü\u2028\"}";  // both kept as they are
  EXPECT_EQ(scripts[4], (Evaluated{"a", dispatchScript("tick", payload, "0,2")}));
  EXPECT_EQ(scripts[5], (Evaluated{"b", dispatchScript("tick", payload, "1")}));
}

// The label given to unlisten decides where the removal script runs, not whose records are
// searched. Two listens and two unlistens make four scripts, so even the unknown id 999 sends its
// removal. The fifth is the only dispatch: b's listener is gone, although a's page removed it.
TEST(EventSystemTest, UnlistenForgetsTheIdInEveryWebViewAndAnUnknownIdIsHarmless) {
  auto scripts = runEvents([](EventSystem& events) {
    events.listen("a", "tick", {Kind::Any, ""}, 1);  // id 0
    events.listen("b", "tick", {Kind::Any, ""}, 1);  // id 1
    events.unlisten("a", "tick", 1);                 // b's id, from a's page
    events.unlisten("a", "tick", 999);               // never issued
    events.emit("tick", "null");
  });
  ASSERT_EQ(scripts.size(), 5u);
  EXPECT_EQ(scripts[2].label, "a");  // the removal runs in the calling page
  EXPECT_EQ(scripts[4], (Evaluated{"a", dispatchScript("tick", "null", "0")}));
}

// Listeners of every target kind, page and native; each emission kind must reach exactly the
// listeners its filter names ("Any" ones always).
TEST(EventSystemTest, EveryEmissionKindReachesTheListenersItsFilterNames) {
  // Listeners are registered in this order on a fresh system, so a position here is also the page
  // listener's id. Inserting an entry anywhere but at the end shifts the ids in the table below.
  const std::vector<EventTarget> listeners = {
      {Kind::Any, ""},         {Kind::AnyLabel, "main"},  {Kind::App, ""},
      {Kind::Window, "main"},  {Kind::Webview, "main"},   {Kind::WebviewWindow, "main"},
      {Kind::Window, "other"}, {Kind::AnyLabel, "other"},
  };
  struct Case {
    std::optional<EventTarget> emission;  // nullopt: plain emit
    std::string ids;                      // the page listeners reached, by position
  };
  // A labelled emission reaches listeners of its own kind and label, AnyLabel ones with that
  // label, and Any ones: Window main gives 0, 1 and 3, but not 4 or 5, whose label is the same and
  // whose kind differs. An AnyLabel emission ignores the kind and takes all that carry the label.
  // App reaches only App and Any.
  const std::vector<Case> cases = {
      {std::nullopt, "0,1,2,3,4,5,6,7"},
      {EventTarget{Kind::Any, ""}, "0,1,2,3,4,5,6,7"},
      {EventTarget{Kind::AnyLabel, "main"}, "0,1,3,4,5"},
      {EventTarget{Kind::App, ""}, "0,2"},
      {EventTarget{Kind::Window, "main"}, "0,1,3"},
      {EventTarget{Kind::Webview, "main"}, "0,1,4"},
      {EventTarget{Kind::WebviewWindow, "main"}, "0,1,5"},
      {EventTarget{Kind::Window, "other"}, "0,6,7"},
      {EventTarget{Kind::Window, "nobody"}, "0"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each case starts empty, and outside runEvents because the
    // native callbacks write to it by reference.
    std::vector<std::size_t> nativeHeard;
    auto scripts = runEvents([&](EventSystem& events) {
      for (const EventTarget& target : listeners) events.listen("main", "ev", target, 9);
      // The native listeners repeat the page's targets and get ids 8 to 15. Each one records its
      // position instead of its id, so the same ids text checks both sorts. The position is
      // captured by value because the loop goes on changing it.
      for (std::size_t position = 0; position < listeners.size(); ++position) {
        const EventId id = events.listenNative(
            "ev", listeners[position],
            [&nativeHeard, position](const EmittedEvent&) { nativeHeard.push_back(position); });
        EXPECT_EQ(id, position + listeners.size());  // one counter for page and native ids
      }
      if (c.emission) {
        events.emitTo(*c.emission, "ev", "7");
      } else {
        events.emit("ev", "7");
      }
    });
    const std::string label = c.emission ? toJson(*c.emission).dump() : "emit";
    // Listener 0 has the target Any and hears every case, so the last script is a dispatch and not
    // one of the registrations before it.
    EXPECT_EQ(scripts.back(), (Evaluated{"main", dispatchScript("ev", "7", c.ids)})) << label;
    EXPECT_EQ(fmt::format("{}", fmt::join(nativeHeard, ",")), c.ids) << label;
  }
}

TEST(EventSystemTest, NativeListenersHearTheSameFilterAndMayChangeTheTable) {
  std::vector<std::string> heard;
  runEvents([&](EventSystem& events) {
    const EventId app = events.listenNative("ev", {Kind::App, ""}, [&](const EmittedEvent& e) {
      heard.push_back("app " + std::string(e.payloadJson));
    });
    // Declared apart from its assignment because the callback needs an id that exists only after
    // listenNative has returned. Hence the capture by reference, which holds while the body is
    // running.
    EventId once = 0;
    once = events.listenNative("ev", {Kind::Window, "main"}, [&](const EmittedEvent& e) {
      heard.push_back("window " + std::string(e.payloadJson));
      events.unlistenNative(once);  // from inside its own call
    });
    events.listenNative("other", {Kind::Any, ""},
                        [&](const EmittedEvent&) { heard.push_back("other"); });
    EXPECT_EQ(app, 0u);
    // The first emission reaches the window listener, which then removes itself, so the second
    // finds nobody: the App listener does not match a Window target. The third reaches the App
    // listener alone.
    events.emitTo({Kind::Window, "main"}, "ev", "1");
    events.emitTo({Kind::Window, "main"}, "ev", "2");
    events.emitTo({Kind::App, ""}, "ev", "3");
  });
  EXPECT_EQ(heard, (std::vector<std::string>{"window 1", "app 3"}));
}

TEST(WindowEventsTest, WindowEventsReachTheWindowsOwnTargets) {
  const std::vector<EventTarget> listeners = {
      {Kind::Any, ""},         {Kind::AnyLabel, "main"},      {Kind::Window, "main"},
      {Kind::Webview, "main"}, {Kind::WebviewWindow, "main"}, {Kind::Window, "other"},
  };
  struct Case {
    WindowEventKind kind;
    bool carriesWebview;
    std::string ids;
  };
  // Ids are positions in the list above. An ordinary window event goes to the Window and
  // WebviewWindow targets of that label and to Any, but not to AnyLabel or Webview. The flag
  // widens this for DragDrop only: Resize and Destroyed keep 0, 2 and 4 with it set.
  const std::vector<Case> cases = {
      {WindowEventKind::Resize, true, "0,2,4"},
      {WindowEventKind::Destroyed, true, "0,2,4"},
      {WindowEventKind::DragDrop, true, "0,1,2,3,4"},  // to every target labelled "main"
      {WindowEventKind::DragDrop, false, "0,2,4"},
  };
  for (const Case& c : cases) {
    const std::string name(windowEventName(c.kind));
    auto scripts = runEvents([&](EventSystem& events) {
      for (const EventTarget& target : listeners) events.listen("main", name, target, 1);
      emitWindowEvent(events, "main", c.kind, "null", c.carriesWebview);
    });
    EXPECT_EQ(scripts.back().script, dispatchScript(name, "null", c.ids)) << name;
  }
}

// Hearing window events is not enough to hold the window open: a listener with the target Any is
// reached by them in the test above, yet it holds nothing here. The kind must be Window or
// WebviewWindow and the label must be the window's own.
TEST(WindowEventsTest, OnlyTheWindowsOwnTargetsHoldACloseRequest) {
  const std::vector<std::pair<EventTarget, bool>> cases = {
      {{Kind::Any, ""}, false},         {{Kind::AnyLabel, "main"}, false},
      {{Kind::Webview, "main"}, false}, {{Kind::Window, "other"}, false},
      {{Kind::Window, "main"}, true},   {{Kind::WebviewWindow, "main"}, true},
  };
  for (const auto& [target, held] : cases) {
    // Each case needs its own event system, because the unlisten below counts on the listener
    // having id 0.
    runEvents([&](EventSystem& events) {
      events.listen("main", "native://close-requested", target, 1);
      EXPECT_EQ(closeRequestHeld(events, "main"), held) << toJson(target).dump();
      // Another event with the window's target holds nothing.
      events.unlisten("main", "native://close-requested", 0);
      events.listen("main", "native://destroyed", target, 1);
      EXPECT_FALSE(closeRequestHeld(events, "main"));
    });
  }
}

TEST(WindowEventsTest, AGoneWebViewNeitherHearsNorHolds) {
  auto scripts = runEvents([](EventSystem& events) {
    // The listener belongs to the page of second although its target names main. Its life follows
    // the page that registered it, so forgetting second releases main's close request.
    events.listen("second", "native://close-requested", {Kind::Window, "main"}, 1);
    EXPECT_TRUE(closeRequestHeld(events, "main"));
    events.forgetWebview("second");
    EXPECT_FALSE(closeRequestHeld(events, "main"));
    emitWindowEvent(events, "main", WindowEventKind::CloseRequested, "null");
  });
  EXPECT_EQ(scripts.size(), 1u);  // only the listener's record
}

TEST(EventSystemTest, AGoneWebViewCanNeitherListenNorUnlistenAndStaysGone) {
  auto scripts = runEvents([](EventSystem& events) {
    ASSERT_EQ(events.listen("a", "tick", {Kind::Any, ""}, 1), 0u);
    events.forgetWebview("a");
    // A late call from the gone page, and one from a page that never was.
    for (const char* label : {"a", "never"}) {
      // The label a was open once and never was not, and both get the same answer. No refused call
      // sends a script either, which the count of one at the end confirms.
      auto listened = events.listen(label, "tick", {Kind::Any, ""}, 1);
      ASSERT_FALSE(listened) << label;
      EXPECT_EQ(listened.error(), "webview not found");
      auto unlistened = events.unlisten(label, "tick", 0);
      ASSERT_FALSE(unlistened) << label;
      EXPECT_EQ(unlistened.error(), "webview not found");
    }
    // The refused listen brought no table back: nothing hears the event.
    const EventTarget any{Kind::Any, ""};
    // The span views the single target in place, with a length of one, so no container is needed.
    EXPECT_FALSE(events.hasPageListener("tick", std::span(&any, 1)));
    events.emit("tick", "null");
  });
  ASSERT_EQ(scripts.size(), 1u);  // only the first listener's record
  EXPECT_EQ(scripts[0].label, "a");
}

TEST(WindowEventsTest, CreationEventsCarryTheLabel) {
  auto scripts = runEvents([](EventSystem& events) {
    events.listen("main", "native://window-created", {Kind::Any, ""}, 1);
    events.listen("main", "native://webview-created", {Kind::App, ""}, 1);
    emitWindowCreated(events, "second");
    emitWebviewCreated(events, "second");
  });
  // Two registrations come first, then one dispatch for each creation event. They go to main,
  // which listens, while the label of the new window or web view travels in the payload.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_EQ(scripts[2].script,
            dispatchScript("native://window-created", R"({"label":"second"})", "0"));
  // Unfiltered: every listener of the event hears it.
  EXPECT_EQ(scripts[3].script,
            dispatchScript("native://webview-created", R"({"label":"second"})", "1"));
}

// Besides letters and numbers of any script, the marks - / : and _ pass, and so does the empty
// name. Quotes and the backslash are refused, which matters because a dispatch script puts the
// name between single quotes.
TEST(EventNameTest, LettersDigitsAndFourMarks) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},        {"native://close-requested", true},
      {"a_B-9:/", true}, {"événement", true},
      {"日本語", true},  {"٣", true},  // a decimal digit of another script
      {"Ⅻ", true},                     // a letter-like number
      {"½", true},                     // another kind of number
      {"a b", false},    {"a.b", false},
      {"a'b", false},    {"a\\b", false},
      {"a\"b", false},   {"a\u2028b", false},
      {"a\xff", false},  // not UTF-8
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(isValidEventName(name), valid) << name;
  // Reading from JSON checks the type first and the characters second: a string with a space fails
  // the name rule, while a number never gets that far.
  EXPECT_EQ(readJson<EventName>(json("a b")).error(), kInvalidEventName);
  EXPECT_EQ(readJson<EventName>(json(5)).error(), "invalid type: integer `5`, expected a string");
}

TEST(EventTargetTest, ReadsTheTaggedObject) {
  // The second column holds either the target written back as JSON or the error text. A label on a
  // kind that takes none is dropped, whereas a kind that needs one reports it when it is missing
  // or not a string.
  const std::vector<std::pair<json, std::string>> cases = {
      {json{{"kind", "Any"}}, R"({"kind":"Any"})"},
      {json{{"kind", "App"}, {"label", "ignored"}}, R"({"kind":"App"})"},
      {json{{"kind", "WebviewWindow"}, {"label", "main"}},
       R"({"kind":"WebviewWindow","label":"main"})"},
      {json::object(), "missing field `kind`"},
      {json{{"kind", "Window"}}, "missing field `label`"},
      {json{{"kind", "Window"}, {"label", 3}}, "invalid type: integer `3`, expected a string"},
      {json{{"kind", 1}}, "invalid type: integer `1`, expected variant identifier"},
      {json{{"kind", "Tab"}},
       "unknown variant `Tab`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
       "`WebviewWindow`"},
      {json("Any"), R"(invalid type: string "Any", expected internally tagged enum)"},
  };
  for (const auto& [value, expected] : cases) {
    auto target = readJson<EventTarget>(value);
    // One comparison covers both outcomes, so a case that should fail but is read anyway shows its
    // JSON in place of the error.
    EXPECT_EQ(target ? toJson(*target).dump() : target.error(), expected) << value.dump();
  }
}

}  // namespace
}  // namespace zora::services::core
