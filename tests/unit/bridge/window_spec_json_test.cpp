/*
 * Checks how a JSON window description becomes a WindowSpec and how a JSON colour becomes a Color.
 * Both readers return either the value or an error text, so the tests build small JSON inputs in
 * place and compare single fields or whole messages. Descriptions are read under camelCase keys
 * and their kebab-case aliases. Colours are read through colorFromJson directly, and also as the
 * background colour of a window. The tests share no state, so they can run in any order.
 */
#include "bridge/window_spec_json.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

using nlohmann::json;
using platform::Color;
using platform::TitleBarStyle;
using platform::WindowSpec;

// An empty object is a valid description. These defaults apply to any description that leaves the
// keys out, so changing one changes those windows too.
TEST(WindowSpecJson, AbsentKeysKeepTheirDefaults) {
  auto spec = windowSpecFromJson(json::object());
  ASSERT_TRUE(spec) << spec.error();
  EXPECT_EQ(spec->label, "main");
  EXPECT_TRUE(spec->create);
  EXPECT_EQ(spec->url.kind, platform::WindowUrl::Kind::AppPath);
  EXPECT_EQ(spec->url.value, "index.html");
  EXPECT_EQ(spec->width, 800);
  EXPECT_EQ(spec->height, 600);
  EXPECT_TRUE(spec->dragDropEnabled);
  EXPECT_TRUE(spec->resizable);
  EXPECT_TRUE(spec->visible);
  EXPECT_TRUE(spec->focus);
  EXPECT_TRUE(spec->decorations);
  EXPECT_TRUE(spec->shadow);
  EXPECT_FALSE(spec->hiddenTitle);
  EXPECT_FALSE(spec->zoomHotkeysEnabled);
  EXPECT_EQ(spec->titleBarStyle, TitleBarStyle::Visible);
  // These two stay unset instead of taking a default value, so later code can tell "not given"
  // from an explicit choice.
  EXPECT_FALSE(spec->devtools.has_value());
  EXPECT_FALSE(spec->backgroundColor.has_value());
}

TEST(WindowSpecJson, ReadsCamelCaseKeys) {
  auto spec = windowSpecFromJson(json{{"label", "second"},
                                      {"url", "https://example.com/x"},
                                      {"width", 1024},
                                      {"height", 700.5},
                                      {"minWidth", 300},
                                      {"alwaysOnTop", true},
                                      {"hiddenTitle", true},
                                      {"titleBarStyle", "overlay"},
                                      {"theme", "dark"},
                                      {"devtools", false},
                                      {"parent", "main"},
                                      {"backgroundColor", "#336699"}});
  ASSERT_TRUE(spec) << spec.error();
  EXPECT_EQ(spec->label, "second");
  EXPECT_EQ(spec->url.kind, platform::WindowUrl::Kind::External);
  EXPECT_EQ(spec->url.value, "https://example.com/x");
  EXPECT_EQ(spec->width, 1024);
  // Sizes may be fractional and are not rounded. 700.5 has an exact binary form, so comparing for
  // equality is sound.
  EXPECT_EQ(spec->height, 700.5);
  EXPECT_EQ(spec->minWidth, 300);
  EXPECT_TRUE(spec->alwaysOnTop);
  EXPECT_TRUE(spec->hiddenTitle);
  EXPECT_EQ(spec->titleBarStyle, TitleBarStyle::Overlay);
  EXPECT_EQ(spec->theme, platform::Theme::Dark);
  // An unset optional does not equal false, so this also proves that the key was read.
  EXPECT_EQ(spec->devtools, false);
  EXPECT_EQ(spec->parent, "main");
  // Six hex digits carry no alpha, which is then filled in as 0xff, fully opaque.
  EXPECT_EQ(spec->backgroundColor, (Color{0x33, 0x66, 0x99, 0xff}));
}

TEST(WindowSpecJson, RelativeUrlsArePathsInsideTheApplication) {
  for (const char* path : {"index.html", "settings/page.html", "/root.html", "1http://x"}) {
    auto spec = windowSpecFromJson(json{{"url", path}});
    ASSERT_TRUE(spec) << path;
    EXPECT_EQ(spec->url.kind, platform::WindowUrl::Kind::AppPath) << path;
  }
}

TEST(WindowSpecJson, AcceptsEveryKebabCaseAlias) {
  struct Case {
    const char* alias;
    json value;
    // The fields differ in type, so each case brings its own check on the finished spec.
    std::function<bool(const WindowSpec&)> applied;
  };
  // Values are picked so that an ignored or misrouted key shows: drag-drop-enabled is given false
  // because its default is true, and the four size limits get the different numbers 10 to 13. The
  // window effects are kept as compact JSON text, not as parsed fields.
  const std::vector<Case> cases = {
      {"user-agent", "UA/1", [](auto& s) { return s.userAgent == "UA/1"; }},
      {"drag-drop-enabled", false, [](auto& s) { return !s.dragDropEnabled; }},
      {"min-width", 10, [](auto& s) { return s.minWidth == 10; }},
      {"min-height", 11, [](auto& s) { return s.minHeight == 11; }},
      {"max-width", 12, [](auto& s) { return s.maxWidth == 12; }},
      {"max-height", 13, [](auto& s) { return s.maxHeight == 13; }},
      {"always-on-bottom", true, [](auto& s) { return s.alwaysOnBottom; }},
      {"always-on-top", true, [](auto& s) { return s.alwaysOnTop; }},
      {"visible-on-all-workspaces", true, [](auto& s) { return s.visibleOnAllWorkspaces; }},
      {"content-protected", true, [](auto& s) { return s.contentProtected; }},
      {"skip-taskbar", true, [](auto& s) { return s.skipTaskbar; }},
      {"title-bar-style", "Transparent",
       [](auto& s) { return s.titleBarStyle == TitleBarStyle::Transparent; }},
      {"hidden-title", true, [](auto& s) { return s.hiddenTitle; }},
      {"accept-first-mouse", true, [](auto& s) { return s.acceptFirstMouse; }},
      {"tabbing-identifier", "tabs", [](auto& s) { return s.tabbingIdentifier == "tabs"; }},
      {"additional-browser-args", "--x", [](auto& s) { return s.additionalBrowserArgs == "--x"; }},
      {"window-effects", json{{"effects", json::array()}},
       [](auto& s) { return s.windowEffects == R"({"effects":[]})"; }},
      {"proxy-url", "http://127.0.0.1:1",
       [](auto& s) { return s.proxyUrl == "http://127.0.0.1:1"; }},
      {"zoom-hotkeys-enabled", true, [](auto& s) { return s.zoomHotkeysEnabled; }},
      {"browser-extensions-enabled", true, [](auto& s) { return s.browserExtensionsEnabled; }},
      {"use-https-scheme", true, [](auto& s) { return s.useHttpsScheme; }},
      {"background-color", json::array({1, 2, 3}),
       [](auto& s) {
         return s.backgroundColor == Color{1, 2, 3, 255};
       }},
      {"background-throttling", "disabled",
       [](auto& s) { return s.backgroundThrottling == "disabled"; }},
  };
  for (const Case& c : cases) {
    // Each description holds a single key, so no other setting can make the check pass or fail.
    auto spec = windowSpecFromJson(json{{c.alias, c.value}});
    ASSERT_TRUE(spec) << c.alias << ": " << spec.error();
    EXPECT_TRUE(c.applied(*spec)) << c.alias;
  }
}

TEST(WindowSpecJson, TitleBarStyleIsComparedInLowerCase) {
  // Unknown words and the empty string fall back to Visible without an error. The theme is
  // stricter: "blue" is refused in the next test.
  const std::vector<std::pair<const char*, TitleBarStyle>> cases = {
      {"overlay", TitleBarStyle::Overlay},         {"OVERLAY", TitleBarStyle::Overlay},
      {"Transparent", TitleBarStyle::Transparent}, {"visible", TitleBarStyle::Visible},
      {"hidden", TitleBarStyle::Visible},          {"", TitleBarStyle::Visible},
  };
  for (const auto& [text, style] : cases) {
    auto spec = windowSpecFromJson(json{{"titleBarStyle", text}});
    ASSERT_TRUE(spec);
    EXPECT_EQ(spec->titleBarStyle, style) << text;
  }
}

TEST(WindowSpecJson, RefusesValuesOfTheWrongType) {
  // The message names the key as the input spelled it, so the alias always-on-top is reported
  // under that name. Nothing is converted: 1 is no boolean and 5 is no string. When the input
  // itself is not an object there is no key to name.
  const std::vector<std::pair<json, std::string>> cases = {
      {json{{"width", "wide"}}, "invalid type for `width`: expected a number"},
      {json{{"resizable", 1}}, "invalid type for `resizable`: expected a boolean"},
      {json{{"always-on-top", "yes"}}, "invalid type for `always-on-top`: expected a boolean"},
      {json{{"title", 5}}, "invalid type for `title`: expected a string"},
      {json{{"theme", "blue"}}, "invalid type for `theme`: expected \"light\" or \"dark\""},
      {json::array(), "invalid type: expected a window description object"},
  };
  for (const auto& [input, message] : cases) {
    auto spec = windowSpecFromJson(input);
    ASSERT_FALSE(spec) << input;
    EXPECT_EQ(spec.error(), message);
  }
}

TEST(ColorJson, ReadsTheThreeForms) {
  // In the short form each digit is doubled, so "abc" gives aa, bb, cc. The "#" is optional and
  // spaces around the text are ignored. Alpha is 255 when left out, but an explicit 0 is kept, not
  // taken for a missing value.
  const std::vector<std::pair<json, Color>> cases = {
      {"#fff", {255, 255, 255, 255}},
      {"abc", {0xaa, 0xbb, 0xcc, 255}},
      {"  #102030 ", {0x10, 0x20, 0x30, 255}},
      {"#10203040", {0x10, 0x20, 0x30, 0x40}},
      {"#AbCdEf", {0xab, 0xcd, 0xef, 255}},
      {json::array({1, 2, 3}), {1, 2, 3, 255}},
      {json::array({0, 128, 255, 7}), {0, 128, 255, 7}},
      {json{{"red", 9}, {"green", 8}, {"blue", 7}}, {9, 8, 7, 255}},
      {json{{"red", 9}, {"green", 8}, {"blue", 7}, {"alpha", 0}}, {9, 8, 7, 0}},
  };
  for (const auto& [input, expected] : cases) {
    auto color = colorFromJson(input);
    ASSERT_TRUE(color) << input << ": " << color.error();
    EXPECT_EQ(*color, expected) << input;
  }
}

// A string is reported with the error of the hex form, while any other value that fits no form
// gets one general message.
TEST(ColorJson, RefusesWithTheFormsOwnError) {
  const std::string kLength =
      "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
      "#ffffffff";
  const std::string kNoForm =
      "data did not match any colour form: expected a hex string, an array of 3 or 4 numbers "
      "from 0 to 255, or an object with red, green, blue and an optional alpha";
  // Without the "#", the first four strings have 5, 0, 0 and 10 digits and fail on length. The
  // next two have six digits, pass that check and fail on a character. For arrays and objects, one
  // part out of range, such as 256, -1 or an alpha of 300, refuses the whole colour; it is neither
  // clamped nor replaced by a default.
  const std::vector<std::pair<json, std::string>> cases = {
      {"#12345", kLength},
      {"", kLength},
      {"#", kLength},
      {"#1234567890", kLength},
      {"#zz0000", "invalid digit found in string"},
      {"#00000g", "invalid digit found in string"},
      {json::array({1, 2}), kNoForm},
      {json::array({1, 2, 3, 4, 5}), kNoForm},
      {json::array({256, 0, 0}), kNoForm},
      {json::array({-1, 0, 0}), kNoForm},
      {json::array({"1", 0, 0}), kNoForm},
      {json{{"red", 1}, {"green", 2}}, kNoForm},
      {json{{"red", 1}, {"green", 2}, {"blue", 3}, {"alpha", 300}}, kNoForm},
      {true, kNoForm},
      {12, kNoForm},
  };
  for (const auto& [input, message] : cases) {
    auto color = colorFromJson(input);
    ASSERT_FALSE(color) << input;
    EXPECT_EQ(color.error(), message) << input;
  }
}

}  // namespace
}  // namespace zora
