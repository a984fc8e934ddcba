// Further web views inside a window through the bridge: creation with the web-view options,
// addressing, placing in physical and logical units, closing, and what goes with them.

#include <gtest/gtest.h>

#include "services/core/image.h"
#include "tests/unit/services/core/core_services_fixture.h"

namespace zora::services::core {
namespace {

using namespace coretest;  // NOLINT: the fixture and its helpers
using nlohmann::json;
using platform::PhysicalPosition;
using platform::PhysicalSize;
using platform::headless::HeadlessWebView;
using platform::headless::HeadlessWindow;
using Owner = ResourceRegistries::Owner;

// A further web view "side" in the main window, at 10,20 with 300 x 200.
class FurtherWebviewTest : public CoreServicesTest {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so each test of this class can
  // take it for granted that the window `main` already holds two web views, its own and `side`.
  // The base set-up has to come first, because the bridge call needs the app.
  void SetUp() override {
    CoreServicesTest::SetUp();
    ASSERT_EQ(call("plugin:webview|create_webview", createArgs("main", "side")), "ok null");
  }

  // Builds valid arguments, over which a test lays only the members it cares about. With {"width":
  // "wide"} the 300 is replaced while x, y, height and url stay valid, so the refusal that follows
  // can only be about the width.
  static json createArgs(const std::string& window, const std::string& label,
                         json options = json::object()) {
    json defaults = {{"url", std::string(kOrigin) + "/side"},
                     {"x", 10},
                     {"y", 20},
                     {"width", 300},
                     {"height", 200}};
    // `update` overwrites members and adds new ones but cannot take one away. Tests that need a
    // missing member therefore erase it from the result or write the options out by hand.
    defaults.update(options);
    return {{"windowLabel", window}, {"label", label}, {"options", defaults}};
  }

  // The web view is touched on the main thread only, and `read` hands its result back by value, so
  // nothing that points into the view should be returned. The label must name an existing web
  // view, as the pointer is dereferenced without a check.
  template <class Fn>
  auto onView(const std::string& label, Fn read) {
    return onMain([&] { return read(*webView(label)); }).value();
  }

  // Position and size are read in one trip to the main thread, so no other task there can come
  // between the two and make a mixed pair.
  std::pair<PhysicalPosition, PhysicalSize> place(const std::string& label) {
    return onView(label, [](HeadlessWebView& v) { return std::pair(v.position(), v.size()); });
  }
};

// The third argument of `call` is the label of the calling web view, and without it the call comes
// from `main`. The position is asked for by `side` itself without a label, the size by `main` with
// one, so both ways of addressing are covered.
TEST_F(FurtherWebviewTest, ItIsListedAndAnsweredAsItsOwnWebViewInItsWindow) {
  EXPECT_EQ(call("plugin:webview|get_all_webviews", json::object()),
            R"(ok [{"windowLabel":"main","label":"main"},{"windowLabel":"main","label":"side"}])");
  EXPECT_EQ(call("plugin:webview|webview_position", json::object(), "side"),
            R"(ok {"x":10,"y":20})");
  EXPECT_EQ(call("plugin:webview|webview_size", {{"label", "side"}}),
            R"(ok {"width":300,"height":200})");
  // Its window is the one that holds it.
  EXPECT_EQ(call("plugin:window|title", json::object(), "side"), R"(ok "Zoraradod")");
  EXPECT_EQ(onView("side", [](HeadlessWebView& v) { return v.url(); }),
            std::string(kOrigin) + "/side");
  // Its page scripts name both labels.
  auto scripts = onView("side", [](HeadlessWebView& v) { return v.setup().documentStartScripts; });
  // The raw strings include the quotation marks, so a script matches only if it holds both labels
  // as quoted strings. The `/side` at the end of the address would not be enough, and both must
  // stand in the same script.
  EXPECT_TRUE(std::ranges::any_of(scripts, [](const std::string& s) {
    return s.contains(R"("side")") && s.contains(R"("main")");
  }));
  EXPECT_NE(registry(Owner::Webview, "side"), nullptr);
}

// `plain` shows what happens when options are left out, `private` what happens when they are
// given. Several of the options for `private`, such as the throttling and the empty window
// effects, are checked here only for being accepted.
TEST_F(FurtherWebviewTest, OptionsTakeTheirDefaultsAndThePlatformsChoices) {
  json plain = createArgs("main", "plain", {{"x", 0}, {"y", 0}});
  // The address has to be erased because createArgs fills it in by default. Without one the web
  // view opens the root of the origin.
  plain["options"].erase("url");
  ASSERT_EQ(call("plugin:webview|create_webview", plain), "ok null");
  ASSERT_EQ(call("plugin:webview|create_webview",
                 createArgs("main", "private",
                            {{"incognito", true},
                             {"focus", false},
                             {"transparent", true},
                             {"userAgent", "Agent/1"},
                             {"acceptFirstMouse", true},
                             {"zoomHotkeysEnabled", true},
                             {"windowEffects", {{"effects", json::array()}}},
                             {"backgroundThrottling", "disabled"},
                             {"dragDropEnabled", false}})),
            "ok null");
  EXPECT_EQ(onView("plain", [](HeadlessWebView& v) { return v.url(); }),
            std::string(kOrigin) + "/");
  // `private` was created after `plain` but with focus false, so `plain`, which took the focus by
  // default, must still have it at this point. Creating the two in the other order would not show
  // that.
  EXPECT_TRUE(onView("plain", [](HeadlessWebView& v) { return v.isFocused(); }));
  // A web view gets a data store unless it is incognito, as the matching check on `private` shows.
  EXPECT_TRUE(onView("plain", [](HeadlessWebView& v) { return v.setup().dataStore.has_value(); }));
  EXPECT_EQ(onView("plain", [](HeadlessWebView& v) { return v.userAgent; }), std::nullopt);

  EXPECT_FALSE(onView("private", [](HeadlessWebView& v) { return v.isFocused(); }));
  EXPECT_FALSE(
      onView("private", [](HeadlessWebView& v) { return v.setup().dataStore.has_value(); }));
  EXPECT_EQ(onView("private", [](HeadlessWebView& v) { return v.userAgent; }), "Agent/1");
  // `transparent` turns into a background colour whose alpha is 0, not into a flag of its own.
  EXPECT_EQ(onView("private", [](HeadlessWebView& v) { return v.backgroundColor(); }),
            (platform::Color{0, 0, 0, 0}));
}

// Creation checks the window, the label and the type of each option, and the texts are compared
// whole because page code receives them as they stand. A change of wording in the service has to
// be matched here.
TEST_F(FurtherWebviewTest, CreationIsRefusedWithClearTexts) {
  const std::string missingOptions =
      "invalid args `options` for command `create_webview`: command create_webview missing "
      "required key options";
  // The label `main` is refused as well, since a window's own web view shares the same set of
  // labels as the further ones. Options with only x and y name `width` as the missing field
  // although `height` is missing too, so the first gap found is reported. The number 1 is not
  // taken as a boolean for `focus`.
  const std::vector<std::pair<json, std::string>> refused = {
      {createArgs("nope", "other"), "window not found"},
      {createArgs("main", "side"), "a webview with label `side` already exists"},
      {createArgs("main", "main"), "a webview with label `main` already exists"},
      {{{"windowLabel", "main"}, {"label", "other"}}, missingOptions},
      {{{"label", "other"}, {"options", createArgs("main", "x")["options"]}},
       "invalid args `windowLabel` for command `create_webview`: command create_webview missing "
       "required key windowLabel"},
      {{{"windowLabel", "main"}, {"label", "other"}, {"options", {{"x", 1}, {"y", 2}}}},
       "invalid args `options` for command `create_webview`: missing field `width`"},
      {createArgs("main", "other", {{"width", "wide"}}),
       "invalid args `options` for command `create_webview`: invalid type for `width`: expected "
       "a number"},
      {createArgs("main", "other", {{"focus", 1}}),
       "invalid args `options` for command `create_webview`: invalid type for `focus`: expected "
       "a boolean"},
      {{{"windowLabel", "main"}, {"label", "other"}, {"options", "big"}},
       "invalid args `options` for command `create_webview`: invalid type: expected a web-view "
       "options object"},
  };
  for (const auto& [args, text] : refused) {
    EXPECT_EQ(call("plugin:webview|create_webview", args), error(text)) << args.dump();
  }
  // The list is the same as after the set-up: none of the refused calls left a web view `other`
  // behind, and the existing `side` was not replaced.
  EXPECT_EQ(call("plugin:webview|get_all_webviews", json::object()),
            R"(ok [{"windowLabel":"main","label":"main"},{"windowLabel":"main","label":"side"}])");
  // A window cannot take a further web view's label either.
  EXPECT_EQ(call("plugin:window|create", {{"options", {{"label", "side"}}}}),
            error("a webview with label `side` already exists"));
}

// The steps build on each other, so their order matters: each expected pair holds the value just
// set and the one left by the step before. This shows that moving keeps the size and resizing
// keeps the position.
TEST_F(FurtherWebviewTest, PlacedInPhysicalOrLogicalUnits) {
  using Place = std::pair<PhysicalPosition, PhysicalSize>;
  // Logical values come out in whole pixels, rounded to the nearest: 5.4 gives 5, 6.6 gives 7, and
  // the half in 640.5 goes up to 641. Apart from the rounding they are unchanged, so the window
  // here has a scale of 1.
  const std::vector<std::tuple<std::string, json, Place>> steps = {
      {"set_webview_position", {{"Physical", {{"x", 40}, {"y", 50}}}}, {{40, 50}, {300, 200}}},
      {"set_webview_size", {{"Physical", {{"width", 120}, {"height", 80}}}}, {{40, 50}, {120, 80}}},
      {"set_webview_position", {{"Logical", {{"x", 5.4}, {"y", 6.6}}}}, {{5, 7}, {120, 80}}},
      {"set_webview_size",
       {{"Logical", {{"width", 640.5}, {"height", 480}}}},
       {{5, 7}, {641, 480}}},
  };
  for (const auto& [command, value, expected] : steps) {
    EXPECT_EQ(call("plugin:webview|" + command, {{"label", "side"}, {"value", value}}), "ok null")
        << command << " " << value.dump();
    EXPECT_EQ(place("side"), expected) << command << " " << value.dump();
  }
  // The caller's own web view when no label is given.
  EXPECT_EQ(call("plugin:webview|set_webview_size",
                 {{"value", {{"Physical", {{"width", 700}, {"height", 500}}}}}}),
            "ok null");
  EXPECT_EQ(place("main").second, (PhysicalSize{700, 500}));
}

// No case may move or resize `side`, which is why the placement is compared once at the end with
// the values from the set-up.
TEST_F(FurtherWebviewTest, BadPlacesAreRefusedAndChangeNothing) {
  auto refusal = [](const std::string& command, const std::string& reason) {
    return error(fmt::format("invalid args `value` for command `{}`: {}", command, reason));
  };
  // A place is an object with one member that names the unit. `Screen` has the right shape but an
  // unknown name, while a bare x and y has two members and fails on the shape. Physical positions
  // are signed whole numbers, physical sizes unsigned ones, and logical values may have fractions,
  // but a number written as a string is refused.
  const std::vector<std::tuple<std::string, json, std::string>> cases = {
      {"set_webview_position",
       {{"Physical", {{"x", 1.5}, {"y", 2}}}},
       "invalid type: floating point `1.5`, expected i32"},
      {"set_webview_position", {{"Physical", {{"x", 1}}}}, "missing field `y`"},
      {"set_webview_position",
       {{"Screen", {{"x", 1}, {"y", 2}}}},
       "unknown variant `Screen`, expected one of `Physical`, `Logical`"},
      {"set_webview_position",
       {{"x", 1}, {"y", 2}},
       "invalid type: map, expected an object with one member, `Physical` or `Logical`"},
      {"set_webview_size",
       {{"Physical", {{"width", -1}, {"height", 2}}}},
       "invalid value: integer `-1`, expected u32"},
      {"set_webview_size",
       {{"Logical", {{"width", "1"}, {"height", 2}}}},
       "invalid type: string \"1\", expected f64"},
      {"set_webview_size", "big",
       "invalid type: string \"big\", expected an object with one member, `Physical` or "
       "`Logical`"},
  };
  for (const auto& [command, value, reason] : cases) {
    EXPECT_EQ(call("plugin:webview|" + command, {{"label", "side"}, {"value", value}}),
              refusal(command, reason))
        << value.dump();
  }
  // The value is valid here, so the answer can only be about the label.
  EXPECT_EQ(call("plugin:webview|set_webview_size",
                 {{"label", "nope"}, {"value", {{"Physical", {{"width", 1}, {"height", 1}}}}}}),
            error("webview not found"));
  EXPECT_EQ(place("side"), (std::pair(PhysicalPosition{10, 20}, PhysicalSize{300, 200})));
}

TEST_F(FurtherWebviewTest, ClosingAFurtherWebViewReleasesItsObjectsAndListeners) {
  // The image is made by a call from `side`, so that web view owns the resource. Four bytes are
  // one RGBA pixel, which fits 1 x 1.
  auto rid = number(
      call("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, "side"));
  // Without this check the later one for a null registry would prove nothing, as it would also
  // hold if `side` had never had one.
  ASSERT_NE(registry(Owner::Webview, "side"), nullptr);
  // Only the first two characters are compared, because the rest of the answer is the listener's
  // id, whose value does not matter here.
  ASSERT_EQ(call("plugin:event|listen",
                 {{"event", "ping"}, {"target", {{"kind", "Any"}}}, {"handler", 3}}, "side")
                .substr(0, 2),
            "ok");
  EXPECT_EQ(call("plugin:webview|webview_close", {{"label", "side"}}), "ok null");
  EXPECT_EQ(call("plugin:webview|get_all_webviews", json::object()),
            R"(ok [{"windowLabel":"main","label":"main"}])");
  EXPECT_EQ(registry(Owner::Webview, "side"), nullptr);
  EXPECT_EQ(call("plugin:webview|webview_size", {{"label", "side"}}), error("webview not found"));
  // Closing twice is an error and not a silent success: once closed, the label is unknown to every
  // command tried here.
  EXPECT_EQ(call("plugin:webview|webview_close", {{"label", "side"}}), error("webview not found"));
  // The id was valid while `side` lived. It now gets the same answer as an id that was never given
  // out, so the image went with its owner.
  EXPECT_EQ(call("plugin:image|size", {{"rid", rid}}),
            error(fmt::format("The resource id {} is invalid.", rid)));
  // The label is free again, and the window stays.
  EXPECT_EQ(call("plugin:webview|create_webview", createArgs("main", "side")), "ok null");
  EXPECT_EQ(call("plugin:window|get_all_windows", json::object()), R"(ok ["main"])");
}

// Closing a further web view leaves its window alone, but the web view that a window was created
// with stands for the window itself. Closing `second` must therefore also take `inner` with it,
// and leave `main` and `side` as they were.
TEST_F(FurtherWebviewTest, ClosingAWindowsOwnWebViewClosesTheWindowWithItsFurtherOnes) {
  platform::WindowSpec spec;
  spec.label = "second";
  spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/second"};
  // The window is created on the main thread. `value_or(false)` turns a missing result into a
  // failed assertion.
  ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  ASSERT_EQ(call("plugin:webview|create_webview", createArgs("second", "inner")), "ok null");
  EXPECT_EQ(call("plugin:webview|webview_close", json::object(), "second"), "ok null");
  // The close command can answer before the window is gone, so the test polls until the app no
  // longer knows it. The deadline keeps a window that stays from hanging the run; the checks below
  // then fail instead.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (onMain([&] { return app_->window("second") != nullptr; }).value_or(false) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(call("plugin:webview|get_all_webviews", json::object()),
            R"(ok [{"windowLabel":"main","label":"main"},{"windowLabel":"main","label":"side"}])");
  EXPECT_EQ(registry(Owner::Webview, "inner"), nullptr);
  EXPECT_EQ(registry(Owner::Webview, "second"), nullptr);
}

// A move changes the window that a web view's calls refer to but not the web view itself: label,
// place and registry stay. The test goes there and back, then destroys the window in between to
// show that no tie to it is left.
TEST_F(FurtherWebviewTest, AFurtherWebViewMovesToAnotherWindowWithItsCalls) {
  platform::WindowSpec spec;
  spec.label = "second";
  spec.title = "Second";
  spec.url = {platform::WindowUrl::Kind::External, std::string(kOrigin) + "/second"};
  ASSERT_TRUE(onMain([&] { return app_->createWindow(spec).has_value(); }).value_or(false));
  // The third case names no label, so the caller `main` is meant, and a window's own web view
  // cannot be moved. The first two keep an unknown window apart from an unknown web view.
  const std::vector<std::tuple<json, std::string, std::string>> refused = {
      {{{"label", "side"}, {"window", "nope"}}, "main", "window not found"},
      {{{"label", "nope"}, {"window", "second"}}, "main", "webview not found"},
      {{{"window", "second"}}, "main", "the web view `main` is its window's own and stays in it"},
      {{{"label", "side"}},
       "main",
       "invalid args `window` for command `reparent`: command reparent missing required key "
       "window"},
  };
  for (const auto& [args, caller, text] : refused) {
    EXPECT_EQ(call("plugin:webview|reparent", args, caller), error(text)) << args.dump();
  }
  // The window title serves as the probe for where `side` lives, since a title call without a
  // label is answered for the caller's window. After the refusals it is still the main window's.
  EXPECT_EQ(call("plugin:window|title", json::object(), "side"), R"(ok "Zoraradod")");

  // Here `side` moves itself: it is the caller and gives no label. Further down the main window's
  // page moves it back by naming it.
  EXPECT_EQ(call("plugin:webview|reparent", {{"window", "second"}}, "side"), "ok null");
  // The list goes window by window, each window's own web view first, so `side` now comes after
  // `second`.
  EXPECT_EQ(
      call("plugin:webview|get_all_webviews", json::object()),
      R"(ok [{"windowLabel":"main","label":"main"},{"windowLabel":"second","label":"second"},)"
      R"({"windowLabel":"second","label":"side"}])");
  // Its calls are the new window's, and it keeps its place, objects and listeners.
  EXPECT_EQ(call("plugin:window|title", json::object(), "side"), R"(ok "Second")");
  EXPECT_EQ(place("side"), (std::pair(PhysicalPosition{10, 20}, PhysicalSize{300, 200})));
  EXPECT_NE(registry(Owner::Webview, "side"), nullptr);
  // Back again, by the main window's page.
  EXPECT_EQ(call("plugin:webview|reparent", {{"label", "side"}, {"window", "main"}}), "ok null");
  EXPECT_EQ(call("plugin:window|title", json::object(), "side"), R"(ok "Zoraradod")");
  // The window it left goes without it.
  EXPECT_EQ(call("plugin:window|destroy", {{"label", "second"}}), "ok null");
  // An empty task gives the main thread a turn before the check, so that the size is not asked for
  // before it has got that far.
  onMain([] {});
  // Had `side` still belonged to `second`, it would have gone with that window, as `inner` does in
  // the test above.
  EXPECT_EQ(call("plugin:webview|webview_size", {{"label", "side"}}),
            R"(ok {"width":300,"height":200})");
}

// The window commands that the product's grant does not admit, for a grant that does: each
// changes what the window's getters report.
class WindowSettingsTest : public AppearanceTest {
 protected:
  // Works like onView, but for the window `second`, which must exist: the reference is taken
  // without a check. The cast to the headless type is not checked either and holds because these
  // tests run on the headless platform.
  template <class Fn>
  auto onWindow(Fn read) {
    return onMain([&] { return read(static_cast<HeadlessWindow&>(*app_->window("second"))); })
        .value();
  }
};

TEST_F(WindowSettingsTest, SwitchesReachTheWindow) {
  using Read = std::function<bool(HeadlessWindow&)>;
  // These switches have a getter of their own on the window. The ones in the next table are read
  // through `isOn` and are added to this list afterwards, so that one loop covers both kinds.
  std::vector<std::tuple<std::string, Read>> switches = {
      {"set_resizable", [](HeadlessWindow& w) { return w.isResizable(); }},
      {"set_decorations", [](HeadlessWindow& w) { return w.isDecorated(); }},
      {"set_maximizable", [](HeadlessWindow& w) { return w.isMaximizable(); }},
      {"set_minimizable", [](HeadlessWindow& w) { return w.isMinimizable(); }},
      {"set_closable", [](HeadlessWindow& w) { return w.isClosable(); }},
      {"set_enabled", [](HeadlessWindow& w) { return w.isEnabled(); }},
      {"set_fullscreen", [](HeadlessWindow& w) { return w.isFullscreen(); }},
      {"set_always_on_top", [](HeadlessWindow& w) { return w.isAlwaysOnTop(); }},
      {"set_always_on_bottom", [](HeadlessWindow& w) { return w.isAlwaysOnBottom(); }},
      {"set_skip_taskbar", [](HeadlessWindow& w) { return w.skipsTaskbar(); }},
  };
  using platform::WindowSwitch;
  const std::vector<std::pair<std::string, WindowSwitch>> recorded = {
      {"set_visible_on_all_workspaces", WindowSwitch::VisibleOnAllWorkspaces},
      {"set_content_protected", WindowSwitch::ContentProtected},
      {"set_shadow", WindowSwitch::Shadow},
      {"set_ignore_cursor_events", WindowSwitch::IgnoreCursorEvents},
      {"set_cursor_visible", WindowSwitch::CursorVisible},
      {"set_cursor_grab", WindowSwitch::CursorGrab},
  };
  for (const auto& [command, which] : recorded) {
    // `which` is captured by value because the reader outlives this loop; a reference to the
    // loop's variable would dangle by the time it is called.
    switches.emplace_back(command, [which](HeadlessWindow& w) { return w.isOn(which); });
  }
  for (const auto& [command, read] : switches) {
    // Going on, off and on again forces a real change in both directions, whatever the switch was
    // at the start. It also leaves the switch on, which the check after the refused calls relies
    // on.
    for (bool on : {true, false, true}) {
      EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", on}}), "ok null")
          << command;
      EXPECT_EQ(onWindow(read), on) << command;
    }
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", "yes"}}),
              error(fmt::format("invalid args `value` for command `{}`: invalid type: string "
                                "\"yes\", expected a boolean",
                                command)));
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "nope"}, {"value", true}}),
              error("window not found"));
    // Neither the value of the wrong type nor the call for an unknown window has turned the switch
    // off.
    EXPECT_TRUE(onWindow(read)) << command;
  }
}

// Each setter is followed by the getter of the same window, so the change is seen through the
// bridge as a page would see it.
TEST_F(WindowSettingsTest, TitleGeometryVisibilityFocusAndDestroy) {
  EXPECT_EQ(call("plugin:window|set_title", {{"label", "second"}, {"value", "Renamed"}}),
            "ok null");
  EXPECT_EQ(call("plugin:window|title", {{"label", "second"}}), R"(ok "Renamed")");
  EXPECT_EQ(
      call("plugin:window|set_size",
           {{"label", "second"}, {"value", {{"Logical", {{"width", 320}, {"height", 240}}}}}}),
      "ok null");
  EXPECT_EQ(call("plugin:window|inner_size", {{"label", "second"}}),
            R"(ok {"width":320,"height":240})");
  // Positions may be negative, as a window can lie partly to the left of the screen's origin.
  EXPECT_EQ(call("plugin:window|set_position",
                 {{"label", "second"}, {"value", {{"Physical", {{"x", -5}, {"y", 70}}}}}}),
            "ok null");
  EXPECT_EQ(call("plugin:window|outer_position", {{"label", "second"}}), R"(ok {"x":-5,"y":70})");
  // An object with a single member is read as a unit and its value, so `width` is reported as an
  // unknown unit. The x and y in the web-view test have two members and get the other text.
  EXPECT_EQ(call("plugin:window|set_size", {{"label", "second"}, {"value", {{"width", 1}}}}),
            error("invalid args `value` for command `set_size`: unknown variant `width`, expected "
                  "one of `Physical`, `Logical`"));

  EXPECT_EQ(call("plugin:window|hide", {{"label", "second"}}), "ok null");
  EXPECT_EQ(call("plugin:window|is_visible", {{"label", "second"}}), "ok false");
  EXPECT_EQ(call("plugin:window|show", {{"label", "second"}}), "ok null");
  EXPECT_EQ(call("plugin:window|is_visible", {{"label", "second"}}), "ok true");
  // The window is created without focus so that set_focus has something to change: the answer goes
  // from false to true.
  ASSERT_EQ(call("plugin:window|create",
                 {{"options",
                   {{"label", "quiet"}, {"focus", false}, {"url", std::string(kOrigin) + "/q"}}}}),
            "ok null");
  EXPECT_EQ(call("plugin:window|is_focused", {{"label", "quiet"}}), "ok false");
  EXPECT_EQ(call("plugin:window|set_focus", {{"label", "quiet"}}), "ok null");
  EXPECT_EQ(call("plugin:window|is_focused", {{"label", "quiet"}}), "ok true");

  // Destroying skips the close request: a page listening to it cannot hold the window.
  ASSERT_EQ(call("plugin:event|listen",
                 {{"event", "native://close-requested"},
                  {"target", {{"kind", "Window"}, {"label", "second"}}},
                  {"handler", 1}},
                 "second")
                .substr(0, 2),
            "ok");
  EXPECT_EQ(call("plugin:window|destroy", {{"label", "second"}}), "ok null");
  // As with closing, the window may outlast the answer for a moment, so its end is awaited, but
  // for no longer than the deadline.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (onMain([&] { return app_->window("second") != nullptr; }).value_or(false) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(call("plugin:window|get_all_windows", json::object()), R"(ok ["main","quiet"])");
}

// Only taking hold of the pointer needs a visible window. Letting go is accepted while hidden, so
// a page can always send it without asking for the visibility first.
TEST_F(WindowSettingsTest, AWindowOutOfSightCannotHoldThePointer) {
  ASSERT_EQ(call("plugin:window|hide", {{"label", "second"}}), "ok null");
  EXPECT_EQ(call("plugin:window|set_cursor_grab", {{"label", "second"}, {"value", true}}),
            error("the window is not on screen"));
  EXPECT_FALSE(
      onWindow([](HeadlessWindow& w) { return w.isOn(platform::WindowSwitch::CursorGrab); }));
  EXPECT_EQ(call("plugin:window|set_cursor_grab", {{"label", "second"}, {"value", false}}),
            "ok null");
}

TEST_F(WindowSettingsTest, SizeLimitsInPhysicalOrLogicalUnits) {
  using platform::SizeConstraints;
  auto limits = [&] { return onWindow([](HeadlessWindow& w) { return w.sizeConstraints(); }); };
  // The limits are listed as minimum width and height, then maximum width and height. Setting one
  // pair keeps the other, and null clears only its own pair, so 800 x 600 stays.
  // set_size_constraints replaces all four instead: with 50 and 70.6 given, the result is 50 and
  // 71, and the old 800 is gone. An empty object clears everything.
  const std::vector<std::tuple<std::string, json, SizeConstraints>> steps = {
      {"set_min_size", {{"Logical", {{"width", 200.4}, {"height", 100}}}}, {200, 100, {}, {}}},
      {"set_max_size", {{"Physical", {{"width", 800}, {"height", 600}}}}, {200, 100, 800, 600}},
      {"set_min_size", nullptr, {{}, {}, 800, 600}},
      {"set_size_constraints",
       {{"minWidth", {{"Physical", 50}}},
        {"maxHeight", {{"Logical", 70.6}}},
        {"maxWidth", nullptr}},
       {50, {}, {}, 71}},
      {"set_size_constraints", json::object(), {}},
  };
  for (const auto& [command, value, expected] : steps) {
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", value}}), "ok null")
        << command << " " << value.dump();
    EXPECT_EQ(limits(), expected) << command << " " << value.dump();
  }
  auto refusal = [](const std::string& command, const std::string& reason) {
    return error(fmt::format("invalid args `value` for command `{}`: {}", command, reason));
  };
  const std::vector<std::tuple<std::string, json, std::string>> refused = {
      {"set_max_size",
       {{"Physical", {{"width", -1}, {"height", 2}}}},
       "invalid value: integer `-1`, expected u32"},
      {"set_size_constraints",
       {{"minWidth", 50}},
       "invalid type: integer `50`, expected an object with one member, `Physical` or `Logical` "
       "for `minWidth`"},
      {"set_size_constraints", "small",
       "invalid type: string \"small\", expected a size constraints object"},
  };
  for (const auto& [command, value, reason] : refused) {
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", value}}),
              refusal(command, reason));
  }
  // Leaving the value out is an error here, unlike in set_background_color, where a missing value
  // clears the colour.
  EXPECT_EQ(
      call("plugin:window|set_size_constraints", {{"label", "second"}}),
      refusal("set_size_constraints", "command set_size_constraints missing required key value"));
  // The last accepted step cleared all limits, so they must still be empty after the refusals.
  EXPECT_EQ(limits(), SizeConstraints{});
}

TEST_F(WindowSettingsTest, TheIconIsAnImageOrPixelsThatFillIt) {
  // Two RGBA pixels of four bytes each, which fill an image of 2 x 1. The differing alpha values
  // would show if the pixels were swapped or the alpha dropped.
  const std::vector<std::uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 128};
  auto rid = number(call("plugin:image|new", {{"rgba", red}, {"width", 2}, {"height", 1}}));
  auto icon = [&] { return onWindow([](HeadlessWindow& w) { return w.icon(); }); };
  EXPECT_EQ(call("plugin:window|set_icon", {{"label", "second"}, {"value", rid}}), "ok null");
  EXPECT_EQ(icon(), (platform::IconPixels{red, 2, 1}));
  EXPECT_EQ(
      call("plugin:window|set_icon",
           {{"label", "second"}, {"value", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}}}),
      "ok null");
  EXPECT_EQ(icon(), (platform::IconPixels{{1, 2, 3, 4}, 1, 1}));
  // The bytes must be exactly width x height x 4: three bytes fall short of the 4 that 1 x 1
  // needs. An empty image is refused although 0 bytes would match 0 x 0. `rid + 1` is an id that
  // was not given out.
  const std::vector<std::pair<json, std::string>> refused = {
      {{{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}},
       "the icon's 3 bytes do not make 1 x 1 RGBA pixels"},
      {{{"rgba", json::array()}, {"width", 0}, {"height", 0}},
       "the icon's 0 bytes do not make 0 x 0 RGBA pixels"},
      {rid + 1, fmt::format("The resource id {} is invalid.", rid + 1)},
      {"icon.png", kNoDecodingFromPath},
  };
  for (const auto& [value, text] : refused) {
    const std::string answer =
        call("plugin:window|set_icon", {{"label", "second"}, {"value", value}});
    EXPECT_TRUE(answer.starts_with("error ") && answer.contains(text)) << answer;
  }
  // The icon is still the one from the last accepted call, so a refused value does not clear it.
  EXPECT_EQ(icon(), (platform::IconPixels{{1, 2, 3, 4}, 1, 1}));
}

TEST_F(WindowSettingsTest, AttentionCursorBackgroundAndTheme) {
  using platform::AttentionRequest;
  EXPECT_EQ(call("plugin:window|request_user_attention",
                 {{"label", "second"}, {"value", {{"type", "Critical"}}}}),
            "ok null");
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.attentionRequest(); }),
            AttentionRequest::Critical);
  // Null withdraws the request, so that afterwards the window reports none.
  EXPECT_EQ(call("plugin:window|request_user_attention", {{"label", "second"}, {"value", nullptr}}),
            "ok null");
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.attentionRequest(); }), std::nullopt);

  // Cursor names of the API differ from the CSS names that the window keeps, for example `hand`
  // for `pointer`. The last entry of the loop matters further down, where a refused name must
  // leave `nwse-resize` in place.
  for (const auto& [name, css] : std::vector<std::pair<std::string, std::string>>{
           {"hand", "pointer"}, {"arrow", "default"}, {"nwseResize", "nwse-resize"}}) {
    EXPECT_EQ(call("plugin:window|set_cursor_icon", {{"label", "second"}, {"value", name}}),
              "ok null");
    EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.cursorIcon(); }), css);
  }

  // The pointer moves to a point of the client area.
  ASSERT_EQ(call("plugin:window|set_position",
                 {{"label", "second"}, {"value", {{"Physical", {{"x", 100}, {"y", 50}}}}}}),
            "ok null");
  EXPECT_EQ(call("plugin:window|set_cursor_position",
                 {{"label", "second"}, {"value", {{"Logical", {{"x", 10}, {"y", 20.5}}}}}}),
            "ok null");
  // The point was given relative to the client area, but the answer is in screen coordinates. With
  // the window at 100,50, x is 100 + 10 = 110, and y is 50 plus the title bar plus 20.5 rounded up
  // to 21. The doubled braces are fmt's way of writing a single one.
  EXPECT_EQ(call("plugin:window|cursor_position", json::object()),
            fmt::format(R"(ok {{"x":110.0,"y":{}.0}})", 50 + HeadlessWindow::kTitleBarHeight + 21));

  EXPECT_EQ(call("plugin:window|set_background_color", {{"label", "second"}, {"value", "#102030"}}),
            "ok null");
  // A colour of six digits has no alpha part and comes out opaque, with alpha 255.
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.backgroundColor(); }),
            (platform::Color{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(call("plugin:window|set_background_color", {{"label", "second"}}), "ok null");
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.backgroundColor(); }), std::nullopt);

  EXPECT_EQ(call("plugin:window|set_theme", {{"label", "second"}, {"value", "dark"}}), "ok null");
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.requestedTheme(); }), platform::Theme::Dark);
  EXPECT_EQ(call("plugin:window|set_theme", {{"label", "second"}, {"value", nullptr}}), "ok null");
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.requestedTheme(); }), std::nullopt);

  auto refusal = [](const std::string& command, const std::string& reason) {
    return error(fmt::format("invalid args `value` for command `{}`: {}", command, reason));
  };
  // Names are matched with their case, so `Dark` is not `dark`. An attention request must be an
  // object with a `type`; the bare name is refused even though it is a known one.
  const std::vector<std::tuple<std::string, json, std::string>> refused = {
      {"request_user_attention",
       {{"type", "Loud"}},
       "unknown variant `Loud`, expected one of `Critical`, `Informational`"},
      {"request_user_attention", "Critical",
       "invalid type: string \"Critical\", expected an attention request"},
      {"set_theme", "Dark", "unknown variant `Dark`, expected one of `light`, `dark`"},
      {"set_background_color", "#12345",
       "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
       "#ffffffff"},
      {"set_cursor_position",
       {{"Physical", {{"x", 1.5}, {"y", 0}}}},
       "invalid type: floating point `1.5`, expected i32"},
  };
  for (const auto& [command, value, reason] : refused) {
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", value}}),
              refusal(command, reason));
  }
  // The real answer goes on with the whole list of cursor names, so only the first 90 characters
  // of the expected text are compared. The cut also removes the end of that text, which the longer
  // answer would not have at the same place.
  const std::string unknownCursor =
      call("plugin:window|set_cursor_icon", {{"label", "second"}, {"value", "finger"}});
  EXPECT_TRUE(unknownCursor.starts_with(
      refusal("set_cursor_icon", "unknown variant `finger`, expected one of `default`, ")
          .substr(0, 90)))
      << unknownCursor;
  EXPECT_EQ(onWindow([](HeadlessWindow& w) { return w.cursorIcon(); }), "nwse-resize");
  EXPECT_EQ(call("plugin:window|set_cursor_icon", {{"label", "nope"}, {"value", "hand"}}),
            error("window not found"));
}

// Settings of other systems' windows: their values are checked, then left alone.
TEST_F(WindowSettingsTest, OtherSystemsSettingsAreCheckedAndAccepted) {
  // Each row holds a good value, a bad one and the reason given for the bad one. Null counts as
  // good for the badge count and the effects, and an empty object for the progress bar, so its
  // members are optional.
  const std::vector<std::tuple<std::string, json, json, std::string>> cases = {
      {"set_badge_count", 3, "3", "invalid type: string \"3\", expected i64"},
      {"set_badge_count", nullptr, 1.5, "invalid type: floating point `1.5`, expected i64"},
      {"set_badge_label", "new", 7, "invalid type: integer `7`, expected a string"},
      {"set_progress_bar",
       {{"status", "normal"}, {"progress", 40}},
       {{"status", "busy"}},
       "unknown variant `busy`, expected one of `none`, `normal`, `indeterminate`, `paused`, "
       "`error`"},
      {"set_progress_bar",
       json::object(),
       {{"progress", -1}},
       "invalid value: integer `-1`, expected u64"},
      {"set_effects",
       {{"effects", {"blur"}}},
       "blur",
       "invalid type: string \"blur\", expected an effects object"},
      {"set_effects", nullptr, json::array(), "invalid type: sequence, expected an effects object"},
      {"set_title_bar_style", "Overlay", true, "invalid type: boolean `true`, expected a string"},
  };
  for (const auto& [command, good, bad, reason] : cases) {
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", good}}), "ok null")
        << command;
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "second"}, {"value", bad}}),
              error(fmt::format("invalid args `value` for command `{}`: {}", command, reason)));
    // The value is good, so the refusal comes from the label: the window is looked up even though
    // the setting has no effect on it.
    EXPECT_EQ(call("plugin:window|" + command, {{"label", "nope"}, {"value", good}}),
              error("window not found"));
  }
  // Declared by the window's permissions, but no command of this service.
  EXPECT_EQ(call("plugin:window|set_overlay_icon", {{"label", "second"}}),
            error("Command set_overlay_icon not found"));
}

// The headless web view counts how often it was cleared. The call names no label and comes from
// `second`, so that count must be 1, while 0 for `main` shows that the other web view was left
// alone.
TEST_F(WindowSettingsTest, BrowsingDataIsClearedForTheCallersWebView) {
  auto clears = [&](const std::string& label) {
    return onMain([&] { return webView(label)->browsingDataClears(); }).value();
  };
  EXPECT_EQ(call("plugin:webview|clear_all_browsing_data", json::object(), "second"), "ok null");
  EXPECT_EQ(clears("second"), 1);
  EXPECT_EQ(clears("main"), 0);
  EXPECT_EQ(call("plugin:webview|clear_all_browsing_data", {{"label", "nope"}}),
            error("webview not found"));
}

}  // namespace
}  // namespace zora::services::core
