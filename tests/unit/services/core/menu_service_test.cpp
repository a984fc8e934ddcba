// The menu service through the bridge on the headless backend, with the product's grant: objects
// built from options, the registry's rids and texts, the id-to-channel map, clicks, installing
// and popping up menus, and the standard items' actions.

#include "services/core/menu_service.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/product_config.h"
#include "services/core/core_services.h"
#include "tests/unit/fakes/running_app.h"

namespace zora::services::core {
namespace {

using nlohmann::json;
using platform::MenuKind;
using platform::StandardItem;
using zora::testing::RunningApp;

// Answers are text: the word ok or error, a space, then JSON. That is why the message carries its
// own quotes.
constexpr const char* kUnexpected = R"(error "unexpected menu item kind")";

// GoogleTest builds a new fixture for each test, so every test has its own running application and
// can reuse ids and channel numbers. Commands go through the bridge by way of call and value,
// while choose and the lookups inside onMain act on the headless menus directly.
class MenuServiceTest : public ::testing::Test {
 protected:
  MenuServiceTest() : app_(app::productContext(), makeCoreServices()) {}

  // Adds the menu plugin's prefix, so commands of other plugins, such as resources or image, have
  // to go through app_.call instead.
  std::string call(std::string_view command, const json& args) {
    return app_.call(fmt::format("plugin:menu|{}", command), args);
  }

  // The answer's JSON; fails the test for an error.
  json value(std::string_view command, const json& args) {
    // The expectation does not stop the test. After an error the caller goes on with a null value,
    // so look at the first failure reported; later ones may only follow from it. The 3 skips the
    // three characters of the "ok " prefix.
    const std::string answer = call(command, args);
    EXPECT_TRUE(answer.starts_with("ok ")) << command << ": " << answer;
    return answer.starts_with("ok ") ? json::parse(answer.substr(3)) : json();
  }

  // A new object; its [rid, id].
  json create(std::string_view kind, const json& options, int channel = 1) {
    // The handler is text that names a channel by number. Most tests leave it at 1, and one that
    // reads channelMessages normally passes a number of its own to tell its objects apart.
    return value("new", {{"kind", kind},
                         {"options", options},
                         {"handler", fmt::format("__CHANNEL__:{}", channel)}});
  }

  // Takes the pair from create, or any array with the rid first, such as a triple from items. A
  // null left by a failed value call has no such element.
  std::uint32_t rid(const json& pair) { return pair[0].get<std::uint32_t>(); }

  platform::headless::HeadlessMenus& menus() { return app_.platform().menus(); }

  // Plays a click on the main thread, where the menus are used. True does not mean that a handler
  // heard it: a disabled item also gives true.
  bool choose(const std::string& id) {
    return app_.onMain([&] { return menus().choose(id); });
  }

  // The ids of the menu's items, as "items" lists them.
  std::vector<std::string> itemIds(const json& menu, std::string_view kind = "Menu") {
    // Each entry is a triple of rid, id and kind. The call has a side effect: it registers every
    // child under a new rid. The kind argument must fit the object, so a submenu needs Submenu
    // here.
    std::vector<std::string> ids;
    for (const json& triple : value("items", {{"rid", rid(menu)}, {"kind", kind}})) {
      ids.push_back(triple[1].get<std::string>());
    }
    return ids;
  }

  RunningApp app_;
};

TEST_F(MenuServiceTest, AClickOnAnItemDeliversItsIdToItsHandler) {
  const json item = create("MenuItem", {{"id", "save"}, {"text", "Save"}}, 41);
  EXPECT_EQ(item[1], "save");
  // A finished item is passed by reference, as a pair of its rid and its kind. Options objects can
  // stand in the same list and build the item on the spot.
  const json menu =
      create("Menu", {{"items", json::array({json::array({rid(item), "MenuItem"})})}});
  // The answer is the menu that was replaced, and null says there was none.
  EXPECT_EQ(value("set_as_window_menu", {{"rid", rid(menu)}}), nullptr);
  EXPECT_TRUE(choose("save"));
  EXPECT_EQ(app_.channelMessages(41), std::vector<std::string>{R"(ok "save")"});
}

TEST_F(MenuServiceTest, OptionsBuildEveryKindRecursivelyWithTheirOwnHandlers) {
  // Inline items name no kind; it follows from their keys. Here checked makes a Check, item a
  // Predefined, items a Submenu and icon an Icon, and an entry with none of these is a MenuItem.
  const json menu = create(
      "Menu",
      {{"id", "root"},
       {"items",
        json::array({{{"id", "plain"}, {"text", "Plain"}, {"handler", "__CHANNEL__:7"}},
                     {{"id", "check"}, {"text", "Check"}, {"checked", true}},
                     {{"item", "Separator"}},
                     {{"id", "sub"},
                      {"text", "Sub"},
                      {"items", json::array({{{"id", "deep"}, {"handler", "__CHANNEL__:8"}}})}},
                     {{"id", "icon"}, {"text", "Icon"}, {"icon", "Add"}}})}});
  EXPECT_EQ(menu[1], "root");
  std::vector<std::string> kinds;
  for (const json& triple : value("items", {{"rid", rid(menu)}, {"kind", "Menu"}})) {
    kinds.push_back(triple[2].get<std::string>());
  }
  // Five kinds for five direct children. The item deep sits inside the submenu and is not listed,
  // yet choosing it below still finds it and uses its own channel.
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"MenuItem", "Check", "Predefined", "Submenu", "Icon"}));
  EXPECT_EQ(value("set_as_app_menu", {{"rid", rid(menu)}}), nullptr);
  EXPECT_TRUE(choose("plain"));
  EXPECT_TRUE(choose("deep"));
  EXPECT_EQ(app_.channelMessages(7), std::vector<std::string>{R"(ok "plain")"});
  EXPECT_EQ(app_.channelMessages(8), std::vector<std::string>{R"(ok "deep")"});
  // The menu's own handler hears nothing of its items.
  EXPECT_TRUE(app_.channelMessages(1).empty());
}

// The channel is looked up by id, and an id has one entry. Creating the second item replaces
// channel 10 with 11, so whichever of the two is clicked, channel 11 hears it.
TEST_F(MenuServiceTest, ALaterObjectWithTheSameIdTakesOverTheChannel) {
  const json first = create("MenuItem", {{"id", "dup"}}, 10);
  const json second = create("MenuItem", {{"id", "dup"}}, 11);
  const json menu =
      create("Menu", {{"items", json::array({json::array({rid(first), "MenuItem"}),
                                             json::array({rid(second), "MenuItem"})})}});
  value("set_as_app_menu", {{"rid", rid(menu)}});
  EXPECT_TRUE(choose("dup"));
  EXPECT_TRUE(app_.channelMessages(10).empty());
  EXPECT_EQ(app_.channelMessages(11), std::vector<std::string>{R"(ok "dup")"});
}

// Empty options and null options are both accepted. The generated ids must differ across kinds
// too, since ids lead to the channels: two objects sharing one would share a handler.
TEST_F(MenuServiceTest, WithoutAnIdTheMenuSystemGivesOne) {
  const json a = create("MenuItem", json::object());
  const json b = create("Submenu", nullptr);
  EXPECT_FALSE(a[1].get<std::string>().empty());
  EXPECT_NE(a[1], b[1]);
}

TEST_F(MenuServiceTest, KindsTheCommandDoesNotTakeAreUnexpected) {
  const json menu = create("Menu", json::object());
  const json item = create("MenuItem", {{"text", "x"}});
  // The kind is judged before the rid is looked up. The set_accelerator case shows it: its rid
  // belongs to a Menu while the kind says Submenu, which would otherwise be reported as an invalid
  // resource id. In the last case the command's own kind is fine, and it is the Menu among the
  // items that is refused.
  const struct {
    std::string command;
    json args;
  } cases[] = {
      {"text", {{"rid", rid(menu)}, {"kind", "Menu"}}},
      {"set_text", {{"rid", rid(menu)}, {"kind", "Menu"}, {"text", "t"}}},
      {"is_enabled", {{"rid", rid(item)}, {"kind", "Predefined"}}},
      {"set_accelerator", {{"rid", rid(menu)}, {"kind", "Submenu"}}},
      {"append", {{"rid", rid(item)}, {"kind", "MenuItem"}, {"items", json::array()}}},
      {"items", {{"rid", rid(item)}, {"kind", "Check"}}},
      {"popup", {{"rid", rid(item)}, {"kind", "MenuItem"}}},
      {"append",
       {{"rid", rid(menu)}, {"kind", "Menu"}, {"items", {json::array({rid(menu), "Menu"})}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command, c.args), kUnexpected) << c.command;
}

TEST_F(MenuServiceTest, ARidOfAnotherKindOrOfNothingIsInvalid) {
  const json item = create("MenuItem", {{"text", "x"}});
  // The number after the only object made here, so nothing should hold it. Creating another object
  // in this test could take it.
  const std::uint32_t missing = rid(item) + 1;
  const std::string invalid = fmt::format(R"(error "The resource id {} is invalid.")", rid(item));
  // A rid that exists but holds another kind gets the same message as one that does not exist, so
  // the caller cannot tell the two apart.
  EXPECT_EQ(call("text", {{"rid", rid(item)}, {"kind", "Check"}}), invalid);
  EXPECT_EQ(call("is_checked", {{"rid", rid(item)}}), invalid);
  EXPECT_EQ(call("set_as_app_menu", {{"rid", rid(item)}}), invalid);
  EXPECT_EQ(call("set_as_help_menu_for_nsapp", {{"rid", rid(item)}}), invalid);
  EXPECT_EQ(call("text", {{"rid", missing}, {"kind", "MenuItem"}}),
            fmt::format(R"(error "The resource id {} is invalid.")", missing));
  // This fails while the arguments are being read, so the answer names the argument and the
  // command instead of a resource.
  EXPECT_EQ(call("new", {{"kind", "Bogus"}, {"handler", "__CHANNEL__:1"}}),
            "error \"invalid args `kind` for command `new`: unknown variant `Bogus`, expected one "
            "of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`\"");
}

// Two listings give the same ids under different rids, so one item can be held through several
// rids at once. A caller that lists often has to close what it gets.
TEST_F(MenuServiceTest, ItemsRegistersTheChildrenAnewEachTime) {
  const json menu = create("Menu", {{"items", json::array({{{"id", "a"}}, {{"id", "b"}}})}});
  const json first = value("items", {{"rid", rid(menu)}, {"kind", "Menu"}});
  const json second = value("items", {{"rid", rid(menu)}, {"kind", "Menu"}});
  ASSERT_EQ(first.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NE(first[i][0], second[i][0]);
    EXPECT_EQ(first[i][1], second[i][1]);
  }
  // Closes one rid of a and one of b. Both items stay in the menu, and the other rid of a still
  // works: its text is empty because none was given. A rid is a handle, and closing it does not
  // remove the item.
  EXPECT_EQ(app_.call("plugin:resources|close", {{"rid", first[0][0]}}), "ok null");
  EXPECT_EQ(app_.call("plugin:resources|close", {{"rid", second[1][0]}}), "ok null");
  EXPECT_EQ(itemIds(menu), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(value("text", {{"rid", second[0][0]}, {"kind", "MenuItem"}}), "");
}

TEST_F(MenuServiceTest, AppendPrependInsertRemoveAndGet) {
  // The order can be followed by hand: m at first; m, ref, z after append; a, m, ref, z after
  // prepend; and inserting at position 2 puts i1 and i2, in their given order, before ref.
  const json menu = create("Submenu", {{"text", "Edit"}, {"items", json::array({{{"id", "m"}}})}});
  const json ref = create("MenuItem", {{"id", "ref"}});
  const json self = json::array({rid(menu), "Submenu"});
  EXPECT_EQ(value("append",
                  {{"rid", rid(menu)},
                   {"kind", "Submenu"},
                   {"items", json::array({json::array({rid(ref), "MenuItem"}), {{"id", "z"}}})}}),
            nullptr);
  value("prepend",
        {{"rid", rid(menu)}, {"kind", "Submenu"}, {"items", json::array({{{"id", "a"}}})}});
  value("insert", {{"rid", rid(menu)},
                   {"kind", "Submenu"},
                   {"position", 2},
                   {"items", json::array({{{"id", "i1"}}, {{"id", "i2"}}})}});
  EXPECT_EQ(itemIds(menu, "Submenu"), (std::vector<std::string>{"a", "m", "i1", "i2", "ref", "z"}));
  // The menu has six items, so position 7 lies beyond its end and the call is refused. The later
  // counts rely on nothing having been added.
  EXPECT_EQ(call("insert", {{"rid", rid(menu)},
                            {"kind", "Submenu"},
                            {"position", 7},
                            {"items", json::array({{{"id", "late"}}})}}),
            R"(error "position 7 is past the end of a menu of 6 items")");
  EXPECT_EQ(
      call("append", {{"rid", rid(menu)}, {"kind", "Submenu"}, {"items", json::array({self})}}),
      R"(error "a submenu cannot be an item of itself")");

  // Removing an item does not close its rid. The second attempt still resolves ref and fails only
  // because the item is no longer in this menu, not because the resource is invalid.
  EXPECT_EQ(value("remove", {{"rid", rid(menu)},
                             {"kind", "Submenu"},
                             {"item", json::array({rid(ref), "MenuItem"})}}),
            nullptr);
  EXPECT_EQ(call("remove", {{"rid", rid(menu)},
                            {"kind", "Submenu"},
                            {"item", json::array({rid(ref), "MenuItem"})}}),
            R"(error "the item is not in this menu")");
  const json removed =
      value("remove_at", {{"rid", rid(menu)}, {"kind", "Submenu"}, {"position", 0}});
  EXPECT_EQ(removed[1], "a");
  EXPECT_EQ(removed[2], "MenuItem");
  // Four items are left after a is taken out, at positions 0 to 3. Unlike insert, which reports an
  // error, remove_at answers null for a position with no item.
  EXPECT_EQ(value("remove_at", {{"rid", rid(menu)}, {"kind", "Submenu"}, {"position", 4}}),
            nullptr);
  EXPECT_EQ(itemIds(menu, "Submenu"), (std::vector<std::string>{"m", "i1", "i2", "z"}));

  const json got = value("get", {{"rid", rid(menu)}, {"kind", "Submenu"}, {"id", "i2"}});
  EXPECT_EQ(got[1], "i2");
  EXPECT_EQ(got[2], "MenuItem");
  // An unknown id gives null, not an error, so a caller has to check the answer before using it as
  // a triple.
  EXPECT_EQ(value("get", {{"rid", rid(menu)}, {"kind", "Submenu"}, {"id", "none"}}), nullptr);
}

TEST_F(MenuServiceTest, TextEnabledAcceleratorCheckedAndIcon) {
  const json check =
      create("Check", {{"text", "Wrap"}, {"checked", true}, {"accelerator", "Ctrl+W"}});
  const json sub = create("Submenu", {{"text", "More"}, {"enabled", false}});
  // Created without a text, so the first reading shows the standard item's default, which includes
  // the application's name. A later set_text replaces the whole of it.
  const json quit = create("Predefined", {{"item", "Quit"}});
  const json icon = create("Icon", {{"text", "Trash"}, {"icon", "TrashFull"}});
  EXPECT_EQ(value("text", {{"rid", rid(check)}, {"kind", "Check"}}), "Wrap");
  EXPECT_EQ(value("text", {{"rid", rid(quit)}, {"kind", "Predefined"}}), "Quit Zoraradod");
  value("set_text", {{"rid", rid(quit)}, {"kind", "Predefined"}, {"text", "Leave"}});
  EXPECT_EQ(value("text", {{"rid", rid(quit)}, {"kind", "Predefined"}}), "Leave");
  EXPECT_EQ(value("is_enabled", {{"rid", rid(sub)}, {"kind", "Submenu"}}), false);
  value("set_enabled", {{"rid", rid(sub)}, {"kind", "Submenu"}, {"enabled", true}});
  EXPECT_EQ(value("is_enabled", {{"rid", rid(sub)}, {"kind", "Submenu"}}), true);
  EXPECT_EQ(value("is_checked", {{"rid", rid(check)}}), true);
  value("set_checked", {{"rid", rid(check)}, {"checked", false}});
  EXPECT_EQ(value("is_checked", {{"rid", rid(check)}}), false);

  EXPECT_EQ(value("set_accelerator",
                  {{"rid", rid(check)}, {"kind", "Check"}, {"accelerator", "CmdOrCtrl+Shift+S"}}),
            nullptr);
  // The accelerator may be left out: the call succeeds and is not answered as a missing argument.
  EXPECT_EQ(value("set_accelerator", {{"rid", rid(check)}, {"kind", "Check"}}), nullptr);
  EXPECT_EQ(call("set_accelerator",
                 {{"rid", rid(check)}, {"kind", "Check"}, {"accelerator", "Ctrl+Nope"}}),
            R"(error "invalid accelerator `Ctrl+Nope`: unknown key `Nope`")");
  // Accelerators are checked on creation as well as in set_accelerator. The message tells an
  // unknown modifier from an unknown key.
  EXPECT_EQ(call("new", {{"kind", "MenuItem"},
                         {"options", {{"accelerator", "Hyper+X"}}},
                         {"handler", "__CHANNEL__:1"}}),
            R"(error "invalid accelerator `Hyper+X`: unknown modifier `Hyper`")");

  // Makes an image resource from one RGBA pixel, four bytes for 1x1. What the image command
  // answers is handed on unchanged as the icon. The calls below give an icon as raw pixels and
  // then leave it out, and both are accepted.
  const json image =
      json::parse(app_.call("plugin:image|new",
                            {{"rgba", json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}})
                      .substr(3));
  EXPECT_EQ(value("set_icon", {{"rid", rid(icon)}, {"icon", image}}), nullptr);
  EXPECT_EQ(value("set_icon", {{"rid", rid(icon)},
                               {"icon", {{"rgba", {0, 0, 0, 0}}, {"width", 1}, {"height", 1}}}}),
            nullptr);
  EXPECT_EQ(value("set_icon", {{"rid", rid(icon)}}), nullptr);
  // A 2x2 image needs 2 * 2 * 4 = 16 bytes, and two are given.
  EXPECT_EQ(call("set_icon",
                 {{"rid", rid(icon)}, {"icon", {{"rgba", {0, 0}}, {"width", 2}, {"height", 2}}}}),
            R"(error "the image's 2 bytes do not fill its 2x2 RGBA pixels")");
  EXPECT_EQ(call("set_icon", {{"rid", rid(icon)}, {"icon", "/tmp/icon.png"}}),
            R"(error "Cannot decode an image from a path: this build has no ICO or PNG support.")");
}

TEST_F(MenuServiceTest, ChoosingCheckAndDisabledItems) {
  const json check = create("Check", {{"id", "wrap"}}, 20);
  const json off = create("MenuItem", {{"id", "off"}, {"enabled", false}}, 21);
  const json menu = create("Menu", {{"items", json::array({json::array({rid(check), "Check"}),
                                                           json::array({rid(off), "MenuItem"})})}});
  value("set_as_app_menu", {{"rid", rid(menu)}});
  // The check item was created without checked and reads as checked afterwards, so the choice
  // itself changes the state and the page does not have to.
  EXPECT_TRUE(choose("wrap"));
  // The item is found, hence true, but being disabled it sends nothing to channel 21.
  EXPECT_TRUE(choose("off"));
  EXPECT_EQ(value("is_checked", {{"rid", rid(check)}}), true);
  EXPECT_EQ(app_.channelMessages(20), std::vector<std::string>{R"(ok "wrap")"});
  EXPECT_TRUE(app_.channelMessages(21).empty());
}

// The application menu and a window's menu are separate places, and one menu may be in both.
// Installing first as the window menu therefore answers null, although second had just replaced it
// as the application menu.
TEST_F(MenuServiceTest, InstallingReturnsTheMenuItReplaces) {
  const json first = create("Menu", {{"id", "first"}});
  const json second = create("Menu", {{"id", "second"}});
  EXPECT_EQ(value("set_as_app_menu", {{"rid", rid(first)}}), nullptr);
  const json replaced = value("set_as_app_menu", {{"rid", rid(second)}});
  EXPECT_EQ(replaced[1], "first");
  EXPECT_NE(replaced[0], first[0]);  // registered anew
  EXPECT_EQ(value("set_as_window_menu", {{"rid", rid(first)}, {"window", "main"}}), nullptr);
  // Without a window the command means the calling page's window, which is main here: the answer
  // is the menu that the call before installed there by name.
  EXPECT_EQ(value("set_as_window_menu", {{"rid", rid(second)}})[1], "first");
  EXPECT_EQ(call("set_as_window_menu", {{"rid", rid(second)}, {"window", "nowhere"}}),
            R"(error "window not found")");
  // Also shows that the refused call for an unknown window changed nothing.
  EXPECT_EQ(app_.onMain([&] { return menus().windowMenu("main")->id(); }), "second");
  EXPECT_EQ(app_.onMain([&] { return menus().applicationMenu()->id(); }), "second");
}

// Both commands are accepted on this backend and answer null. The submenu must keep its items, so
// that a page can make these calls without asking which platform it runs on.
TEST_F(MenuServiceTest, TheMacOnlyRolesLeaveTheSubmenuAsItIs) {
  const json sub = create("Submenu", {{"text", "Window"}, {"items", json::array({{{"id", "w"}}})}});
  for (const char* command : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
    EXPECT_EQ(value(command, {{"rid", rid(sub)}}), nullptr);
  }
  EXPECT_EQ(itemIds(sub, "Submenu"), std::vector<std::string>{"w"});
}

TEST_F(MenuServiceTest, PopupShowsTheMenuInTheWindowAtThePosition) {
  const json menu =
      create("Menu", {{"items", json::array({{{"id", "ctx"}, {"handler", "__CHANNEL__:30"}}})}});
  // The three accepted popups differ in position: logical with a fraction, physical, which is
  // converted by the window's scale, and none at all. The backend records them in this order.
  value("popup",
        {{"rid", rid(menu)}, {"kind", "Menu"}, {"at", {{"Logical", {{"x", 10}, {"y", 20.5}}}}}});
  value("popup", {{"rid", rid(menu)},
                  {"kind", "Menu"},
                  {"window", "main"},
                  {"at", {{"Physical", {{"x", 30}, {"y", 40}}}}}});
  value("popup", {{"rid", rid(menu)}, {"kind", "Menu"}});
  EXPECT_EQ(call("popup", {{"rid", rid(menu)}, {"kind", "Menu"}, {"window", "nowhere"}}),
            R"(error "window not found")");
  EXPECT_EQ(
      call("popup",
           {{"rid", rid(menu)}, {"kind", "Menu"}, {"at", {{"Inches", {{"x", 1}, {"y", 2}}}}}}),
      "error \"invalid args `at` for command `popup`: unknown variant `Inches`, expected one "
      "of `Physical`, `Logical`\"");
  auto popups = app_.onMain([&] { return menus().popups(); });
  // Only the accepted calls count. The unknown window and the unknown unit were refused before
  // anything was shown.
  ASSERT_EQ(popups.size(), 3u);
  EXPECT_EQ(popups[0].windowLabel, "main");
  EXPECT_EQ(popups[0].at, (platform::LogicalPoint{10, 20.5}));
  EXPECT_EQ(popups[1].at, (platform::LogicalPoint{30, 40}));  // at scale 1
  EXPECT_EQ(popups[2].at, std::nullopt);                      // where the pointer is
  // The menu was never installed, so the item is found through the popup, and its inline handler
  // still gets the click.
  EXPECT_TRUE(choose("ctx"));
  EXPECT_EQ(app_.channelMessages(30), std::vector<std::string>{R"(ok "ctx")"});
}

TEST_F(MenuServiceTest, PredefinedItemsDoTheSystemsActionWithoutThePage) {
  // Pairs the name a page uses with the platform's action. They match except for Maximize, which
  // is Zoom. Quit is left out because it would end the application, and it has a test of its own.
  const struct {
    const char* name;
    StandardItem item;
  } cases[] = {
      {"Copy", StandardItem::Copy},
      {"Cut", StandardItem::Cut},
      {"Paste", StandardItem::Paste},
      {"SelectAll", StandardItem::SelectAll},
      {"Undo", StandardItem::Undo},
      {"Redo", StandardItem::Redo},
      {"Minimize", StandardItem::Minimize},
      {"Maximize", StandardItem::Zoom},
      {"Fullscreen", StandardItem::Fullscreen},
      {"Hide", StandardItem::Hide},
      {"HideOthers", StandardItem::HideOthers},
      {"ShowAll", StandardItem::ShowAll},
      {"CloseWindow", StandardItem::CloseWindow},
      {"Services", StandardItem::Services},
  };
  json items = json::array();
  for (const auto& c : cases) items.push_back({{"item", c.name}});
  // About takes an object in place of a plain name. It is added last because the check below
  // fetches it as the menu's last item.
  items.push_back(
      {{"item", {{"About", {{"name", "Z"}, {"version", "9"}, {"authors", {"A", "B"}}}}}}});
  const json menu = create("Menu", {{"items", items}}, 50);
  value("set_as_app_menu", {{"rid", rid(menu)}});
  std::vector<StandardItem> expected;
  for (const auto& c : cases) {
    EXPECT_TRUE(app_.onMain([&] { return menus().choose(c.item); })) << c.name;
    expected.push_back(c.item);
  }
  // The backend lists what it performed in the order of the choices, so the expected list is built
  // in the same loop that makes them.
  EXPECT_EQ(app_.onMain([&] { return menus().performed(); }), expected);
  EXPECT_TRUE(app_.channelMessages(50).empty());
  // The list of authors arrives as one string, joined with a comma and a space.
  const auto about =
      app_.onMain([&] { return menus().applicationMenu()->items().back()->about(); });
  ASSERT_TRUE(about);
  EXPECT_EQ(about->name, "Z");
  EXPECT_EQ(about->version, "9");
  EXPECT_EQ(about->authors, "A, B");
  // An unknown item name is reported without the words about invalid args that an unknown kind
  // gets, so the two error texts are not interchangeable.
  EXPECT_EQ(call("new", {{"kind", "Predefined"},
                         {"options", {{"item", "Teleport"}}},
                         {"handler", "__CHANNEL__:1"}}),
            "error \"unknown variant `Teleport`, expected one of `Separator`, `Copy`, `Cut`, "
            "`Paste`, `SelectAll`, `Undo`, `Redo`, `Minimize`, `Maximize`, `Fullscreen`, `Hide`, "
            "`HideOthers`, `ShowAll`, `CloseWindow`, `Quit`, `Services`, `About`\"");
}

TEST_F(MenuServiceTest, QuitEndsTheApplication) {
  const json menu = create("Menu", {{"items", json::array({{{"item", "Quit"}}})}});
  // The menu has to be shown or installed before the item in it can be chosen, and a popup does
  // for that.
  value("popup", {{"rid", rid(menu)}, {"kind", "Menu"}});
  EXPECT_TRUE(app_.onMain([&] { return menus().choose(StandardItem::Quit); }));
  // Quitting does not finish within the choose call, so the test polls until the loop refuses an
  // empty job. The limit turns an application that never ends into a failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + zora::testing::kAnswerLimit;
  // Once the loop has ended it takes no more jobs.
  while (app_.application().loop().post([] {})) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the application did not end";
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Reads the title of every top-level entry by the rid just listed, asking for it as a Submenu. An
// entry of another kind would make value fail, so the test checks the kinds along with the titles
// and their order.
TEST_F(MenuServiceTest, CreateDefaultIsThePlatformsApplicationMenu) {
  const json menu = value("create_default", json::object());
  std::vector<std::string> titles;
  for (const json& triple : value("items", {{"rid", rid(menu)}, {"kind", "Menu"}})) {
    titles.push_back(value("text", {{"rid", triple[0]}, {"kind", "Submenu"}}).get<std::string>());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Zoraradod", "File", "Edit", "View", "Window"}));
}

}  // namespace
}  // namespace zora::services::core
