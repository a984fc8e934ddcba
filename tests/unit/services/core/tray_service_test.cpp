// The tray service through the bridge on the headless backend: icons made from options, found
// and removed by id, changed through their rids, and the user's actions on them reaching the
// page as tray events.

#include "services/core/tray_service.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/product_config.h"
#include "services/core/core_services.h"
#include "tests/unit/fakes/running_app.h"

namespace zora::services::core {
namespace {

using nlohmann::json;
using platform::TrayEvent;
using zora::testing::RunningApp;

// Commands go through a running app as a name with JSON arguments and come back as text that
// starts with "ok" or "error"; the tests then look at the icon that the headless backend holds.
// Creating an icon answers with a pair: the rid that the setters take, then the icon's id. User
// actions travel the other way, fed into the backend icon and read back as messages on the channel
// named as its handler. Backend state is read through onMain while the app runs. Each test has an
// app of its own, so ids can be reused between tests.
class TrayServiceTest : public ::testing::Test {
 protected:
  // The full set of core services is loaded because the tests also create menus through the menu
  // service and attach them to icons.
  TrayServiceTest() : app_(app::productContext(), makeCoreServices()) {}

  // Gives back the raw answer, prefix included, so that a test can compare an error text exactly.
  std::string call(std::string_view command, const json& args) {
    return app_.call(fmt::format("plugin:tray|{}", command), args);
  }

  // Cuts the three characters of "ok " and parses the rest. A failed command is recorded as a test
  // failure and yields null, which lookups also answer for an unknown id; the recorded failure
  // tells the two apart.
  json value(std::string_view service, std::string_view command, const json& args) {
    const std::string answer = app_.call(fmt::format("plugin:{}|{}", service, command), args);
    EXPECT_TRUE(answer.starts_with("ok ")) << command << ": " << answer;
    return answer.starts_with("ok ") ? json::parse(answer.substr(3)) : json();
  }

  // The channel number travels inside the handler text: 60 becomes "__CHANNEL__:60", and the
  // icon's events can then be read with channelMessages(60). Tests that read no tray events leave
  // it at 1.
  json create(const json& options, int channel = 1) {
    return value("tray", "new",
                 {{"options", options}, {"handler", fmt::format("__CHANNEL__:{}", channel)}});
  }

  // What the only icon shows.
  template <class Fn>
  auto onIcon(Fn fn) {
    return app_.onMain([&] {
      const auto& trays = app_.platform().menus().trays();
      EXPECT_EQ(trays.size(), 1u);
      return fn(*trays.front());
    });
  }

  RunningApp app_;
};

TEST_F(TrayServiceTest, FoundAndRemovedById) {
  const json tray = create({{"id", "status"}, {"tooltip", "Tip"}, {"title", "Title"}});
  EXPECT_EQ(tray[1], "status");
  const json found = value("tray", "get_by_id", {{"id", "status"}});
  EXPECT_TRUE(found.is_number());
  EXPECT_NE(found, tray[0]);  // registered anew
  // An unknown id is an ordinary null answer for a lookup but an error for a removal.
  EXPECT_EQ(value("tray", "get_by_id", {{"id", "other"}}), nullptr);
  EXPECT_EQ(call("remove_by_id", {{"id", "other"}}),
            R"(error "Can't find a tray associated with this id: other")");
  EXPECT_EQ(call("new", {{"options", {{"id", "status"}}}, {"handler", "__CHANNEL__:2"}}),
            R"(error "a tray icon with the id status exists already")");
  EXPECT_EQ(value("tray", "remove_by_id", {{"id", "status"}}), nullptr);
  EXPECT_TRUE(app_.onMain([&] { return app_.platform().menus().trays().empty(); }));
  EXPECT_EQ(value("tray", "get_by_id", {{"id", "status"}}), nullptr);
  // This rid came from the lookup made before the removal. It still resolves, since the error
  // names the tray id and does not call the resource id invalid; what is gone is the icon behind
  // it.
  EXPECT_EQ(call("set_title", {{"rid", found}, {"title", "late"}}),
            R"(error "Can't find a tray associated with this id: status")");
}

TEST_F(TrayServiceTest, OptionsAndSettersReachTheIcon) {
  const json menu = value(
      "menu", "new", {{"kind", "Menu"}, {"options", json::object()}, {"handler", "__CHANNEL__:9"}});
  // A lone item, kept for the refusal further down, where it is offered as a tray's menu.
  const json item =
      value("menu", "new",
            {{"kind", "MenuItem"}, {"options", json::object()}, {"handler", "__CHANNEL__:9"}});
  const json pixels = {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}};
  const json tray = create({{"menu", json::array({menu[0], "Menu"})},
                            {"icon", pixels},
                            {"tempDirPath", "/tmp/icons"},
                            {"iconAsTemplate", true},
                            {"showMenuOnLeftClick", false}});
  // The options carry no id, so the service supplies one. Its value is left open here; it must be
  // non-empty and equal the id the icon itself holds.
  EXPECT_FALSE(tray[1].get<std::string>().empty());
  onIcon([&](const platform::headless::HeadlessTray& icon) {
    EXPECT_EQ(icon.state().id, tray[1]);
    EXPECT_EQ(icon.state().menu->id(), menu[1]);
    EXPECT_EQ(icon.state().icon, (platform::RgbaImage{{1, 2, 3, 4}, 1, 1}));
    EXPECT_EQ(icon.state().tempDirPath, "/tmp/icons");
    EXPECT_TRUE(icon.state().iconAsTemplate);
    EXPECT_FALSE(icon.state().menuOnLeftClick);
    return 0;
  });
  const json rid = tray[0];
  // Each change moves away from what the options set, such as iconAsTemplate from true to false.
  // Leaving out the icon, menu or temp directory path clears it, which the second look at the icon
  // checks.
  const struct {
    std::string command;
    json args;
  } changes[] = {
      {"set_tooltip", {{"tooltip", "New tip"}}},
      {"set_title", {{"title", "New title"}}},
      {"set_visible", {{"visible", false}}},
      {"set_icon", json::object()},
      {"set_menu", json::object()},
      {"set_temp_dir_path", json::object()},
      {"set_icon_as_template", {{"asTemplate", false}}},
      {"set_show_menu_on_left_click", {{"onLeft", true}}},
  };
  // Taken by value because the table is const: the rid is added to a copy of the arguments.
  for (auto change : changes) {
    change.args["rid"] = rid;
    EXPECT_EQ(call(change.command, change.args), "ok null") << change.command;
  }
  onIcon([&](const platform::headless::HeadlessTray& icon) {
    EXPECT_EQ(icon.state().tooltip, "New tip");
    EXPECT_EQ(icon.state().title, "New title");
    EXPECT_FALSE(icon.isVisible());
    EXPECT_EQ(icon.state().icon, std::nullopt);
    EXPECT_EQ(icon.state().menu, nullptr);
    EXPECT_EQ(icon.state().tempDirPath, std::nullopt);
    EXPECT_FALSE(icon.state().iconAsTemplate);
    EXPECT_TRUE(icon.state().menuOnLeftClick);
    return 0;
  });
  // The item's rid is valid, so it is the kind that gets refused.
  EXPECT_EQ(call("set_menu", {{"rid", rid}, {"menu", json::array({item[0], "MenuItem"})}}),
            R"(error "unexpected menu item kind")");
  // One RGBA pixel takes 4 bytes and only 1 is given; the length is checked when the icon is set.
  EXPECT_EQ(
      call("set_icon", {{"rid", rid}, {"icon", {{"rgba", {1}}, {"width", 1}, {"height", 1}}}}),
      R"(error "the image's 1 bytes do not fill its 1x1 RGBA pixels")");
  // A menu's rid is live but does not name a tray, and is reported just like an unknown id.
  EXPECT_EQ(call("set_title", {{"rid", menu[0]}}),
            fmt::format(R"(error "The resource id {} is invalid.")", menu[0].get<std::uint32_t>()));
}

TEST_F(TrayServiceTest, WhatTheUserDoesReachesThePageAsTrayEvents) {
  const json tray = create({{"id", "t"}}, 60);
  const platform::TrayRect rect{{100, 0}, {24, 24}};
  // The rect spans x 100 to 124 and y 0 to 24, so {110, 12} lies inside and the Leave position
  // {130, 40} outside. The events that name no button, or no button state, are expected to produce
  // messages without those keys.
  const TrayEvent events[] = {
      {TrayEvent::Type::Click,
       {110, 12},
       rect,
       platform::MouseButton::Left,
       platform::ButtonState::Down},
      {TrayEvent::Type::Click,
       {110, 12},
       rect,
       platform::MouseButton::Right,
       platform::ButtonState::Up},
      {TrayEvent::Type::DoubleClick, {110, 12}, rect, platform::MouseButton::Middle},
      {TrayEvent::Type::Enter, {101, 1}, rect},
      {TrayEvent::Type::Move, {102.5, 2}, rect},
      {TrayEvent::Type::Leave, {130, 40}, rect},
  };
  for (const TrayEvent& event : events) {
    app_.onMain([&] {
      app_.platform().menus().trays().front()->feed(event);
      return 0;
    });
  }
  // The messages are compared as exact text, so key order and number format count: the rect is
  // written with whole numbers, while positions keep a fraction, 110 becoming 110.0.
  const std::string area = R"("rect":{"position":{"x":100,"y":0},"size":{"width":24,"height":24}})";
  const std::vector<std::string> expected = {
      R"(ok {"type":"Click","id":"t","position":{"x":110.0,"y":12.0},)" + area +
          R"(,"button":"Left","buttonState":"Down"})",
      R"(ok {"type":"Click","id":"t","position":{"x":110.0,"y":12.0},)" + area +
          R"(,"button":"Right","buttonState":"Up"})",
      R"(ok {"type":"DoubleClick","id":"t","position":{"x":110.0,"y":12.0},)" + area +
          R"(,"button":"Middle"})",
      R"(ok {"type":"Enter","id":"t","position":{"x":101.0,"y":1.0},)" + area + "}",
      R"(ok {"type":"Move","id":"t","position":{"x":102.5,"y":2.0},)" + area + "}",
      R"(ok {"type":"Leave","id":"t","position":{"x":130.0,"y":40.0},)" + area + "}",
  };
  // Each event is a loop job of its own: wait until the last has been sent.
  const auto deadline = std::chrono::steady_clock::now() + zora::testing::kAnswerLimit;
  // The loop ends once all six messages are in or the deadline passes. After a timeout the
  // comparison below fails and prints what did arrive.
  while (app_.channelMessages(60).size() < expected.size() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(app_.channelMessages(60), expected);
}

TEST_F(TrayServiceTest, ATrayMenuItemReportsThroughItsMenuHandler) {
  // The item names channel 71 as its own handler and the menu names 70; the choice is expected on
  // 71, carrying the item's id.
  const json menu = value(
      "menu", "new",
      {{"kind", "Menu"},
       {"options", {{"items", json::array({{{"id", "open"}, {"handler", "__CHANNEL__:71"}}})}}},
       {"handler", "__CHANNEL__:70"}});
  create({{"menu", json::array({menu[0], "Menu"})}});
  EXPECT_TRUE(app_.onMain([&] { return app_.platform().menus().choose(std::string("open")); }));
  EXPECT_EQ(app_.channelMessages(71), std::vector<std::string>{R"(ok "open")"});
}

TEST_F(TrayServiceTest, TheIconsGoWithTheApplication) {
  create({{"id", "a"}});
  create({{"id", "b"}});
  // Confirms that both icons existed, so the empty list afterwards is the result of stopping.
  EXPECT_EQ(app_.onMain([&] { return app_.platform().menus().trays().size(); }), 2u);
  app_.stop();
  EXPECT_TRUE(app_.platform().menus().trays().empty());
}

}  // namespace
}  // namespace zora::services::core
