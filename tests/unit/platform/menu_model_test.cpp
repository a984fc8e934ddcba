// The live menu model: accelerators in the menu system's syntax, item lists that refuse what
// would break a tree, watchers that hear every change, and what choosing an item does.

#include "platform/menu_model.h"

#include <gtest/gtest.h>

#include "platform/menu_choice.h"
#include "platform/native_icons.h"
#include "platform/standard_items.h"

namespace zora::platform {
namespace {

TEST(Accelerator, ReadsModifiersAndKeys) {
  // Different spellings end in one form: Command, Ctrl and CmdOrCtrl all set control, letters
  // become lower case, and other keys take keysym names such as Page_Up. In "Ctrl++" the first
  // plus separates and the second is the key.
  const struct {
    const char* text;
    Accelerator expected;
  } cases[] = {
      {"CmdOrCtrl+Shift+S", {.control = true, .shift = true, .key = "s"}},
      {"CommandOrControl+Q", {.control = true, .key = "q"}},
      {"Command+Q", {.control = true, .key = "q"}},
      {"Option+Command+H", {.control = true, .alt = true, .key = "h"}},
      {"alt+F4", {.alt = true, .key = "F4"}},
      {"Super+Space", {.super = true, .key = "space"}},
      {"Ctrl+PageUp", {.control = true, .key = "Page_Up"}},
      {"Ctrl++", {.control = true, .key = "plus"}},
      {"Shift+/", {.shift = true, .key = "slash"}},
      {"F12", {.key = "F12"}},
      {"7", {.key = "7"}},
  };
  for (const auto& c : cases) {
    auto parsed = parseAccelerator(c.text);
    // Stops the test here, since reading *parsed without a value would be undefined.
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST(Accelerator, AMalformedOneSaysWhatIsWrong) {
  // Whatever stands before a separating plus is read as a modifier, so "A+B" complains about A,
  // not B. In "Ctrl++A" the text left after "Ctrl+" is "+A", which is no key.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "invalid accelerator ``: no key"},
      {"Ctrl+", "invalid accelerator `Ctrl+`: no key"},
      {"Hyper+A", "invalid accelerator `Hyper+A`: unknown modifier `Hyper`"},
      {"Ctrl+Banana", "invalid accelerator `Ctrl+Banana`: unknown key `Banana`"},
      {"A+B", "invalid accelerator `A+B`: unknown modifier `A`"},
      {"Ctrl+F25", "invalid accelerator `Ctrl+F25`: unknown key `F25`"},
      {"Ctrl++A", "invalid accelerator `Ctrl++A`: unknown key `+A`"},
  };
  for (const auto& c : cases) {
    auto parsed = parseAccelerator(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST(MenuNode, InsertsInOrderAndRefusesWhatBreaksTheTree) {
  auto menu = MenuNode::create(MenuKind::Menu, "root");
  auto sub = MenuNode::create(MenuKind::Submenu, "sub");
  auto a = MenuNode::create(MenuKind::Item, "a");
  auto b = MenuNode::create(MenuKind::Item, "b");
  ASSERT_TRUE(menu->insert(0, {a, b}));
  // Inserting at 1 pushes b back, giving a, sub, b.
  ASSERT_TRUE(menu->insert(1, {sub}));
  ASSERT_EQ(menu->items().size(), 3u);
  EXPECT_EQ(menu->items()[1]->id(), "sub");

  ASSERT_TRUE(sub->insert(0, {a}));  // an item may sit in two menus
  // A position equal to the item count is still accepted, as the inserts at 0 into empty menus
  // show; 4 in a menu of 3 is beyond that.
  EXPECT_EQ(menu->insert(4, {b}).error(), "position 4 is past the end of a menu of 3 items");
  EXPECT_EQ(sub->insert(0, {sub}).error(), "a submenu cannot be an item of itself");
  auto inner = MenuNode::create(MenuKind::Submenu, "inner");
  ASSERT_TRUE(sub->insert(0, {inner}));
  // The loop is indirect here: sub already holds inner, so placing sub inside inner would make the
  // tree endless. The check therefore has to look below the direct items.
  EXPECT_EQ(inner->insert(0, {sub}).error(), "a submenu cannot be an item of itself");
  EXPECT_EQ(sub->insert(0, {menu}).error(), "a menu cannot be an item of a menu");
  EXPECT_EQ(sub->items().size(), 2u);  // refused inserts change nothing

  EXPECT_EQ(menu->item("b"), b);
  EXPECT_EQ(menu->item("none"), nullptr);
  // With a, sub and b in the menu, the last valid index is 2. Removing past it yields null, while
  // a valid removal hands back the node.
  EXPECT_EQ(menu->removeAt(3), nullptr);
  EXPECT_EQ(menu->removeAt(0), a);
  EXPECT_TRUE(menu->remove(*b));
  EXPECT_EQ(menu->remove(*b).error(), "the item is not in this menu");
  // Only sub is left after a and b have gone.
  EXPECT_EQ(menu->items().size(), 1u);
}

TEST(MenuNode, WatchersHearEveryChangeUntilTheyGo) {
  auto item = MenuNode::create(MenuKind::Check, "c");
  auto menu = MenuNode::create(MenuKind::Submenu, "s");
  int heard = 0;
  {
    // The returned handle keeps the subscription alive, so it must be held; dropping it ends the
    // watching.
    auto itemWatch = item->watch([&] { ++heard; });
    auto menuWatch = menu->watch([&] { ++heard; });
    item->setText("Check");
    item->setEnabled(false);
    item->setChecked(true);
    item->setAccelerator(parseAccelerator("Ctrl+K").value());
    item->setIcon(NativeIcon{"Add"});
    EXPECT_TRUE(menu->insert(0, {item}));
    menu->removeAt(0);
    // Five setters on the item plus one insert and one removal on the menu, each heard once: 5 + 2
    // = 7.
    EXPECT_EQ(heard, 7);
  }
  // Both handles died with the block above, so this change must leave the count at 7.
  item->setText("unwatched");
  EXPECT_EQ(heard, 7);
}

TEST(MenuChoice, PredefinedActChecksFlipOthersReport) {
  std::vector<std::string> reported;
  std::vector<StandardItem> performed;
  // Records the two outcomes separately: predefined items arrive at `standard`, ordinary ones at
  // `clicked` with their id.
  MenuChoice choice{
      .standard = [&](StandardItem item, const MenuNode&) { performed.push_back(item); },
      .clicked = [&](const std::string& id) { reported.push_back(id); },
  };
  auto plain = MenuNode::create(MenuKind::Item, "plain");
  auto check = MenuNode::create(MenuKind::Check, "check");
  auto disabled = MenuNode::create(MenuKind::Icon, "disabled");
  disabled->setEnabled(false);
  auto quit = MenuNode::predefined("q", StandardItem::Quit, "Quit", std::nullopt, std::nullopt);
  auto separator =
      MenuNode::predefined("s", StandardItem::Separator, "", std::nullopt, std::nullopt);
  auto submenu = MenuNode::create(MenuKind::Submenu, "sub");
  // Of the six nodes, plain and check report their ids and quit is performed. The disabled item,
  // the separator and the submenu must do nothing, which the exact list comparisons below prove.
  for (const auto& node : {plain, check, disabled, quit, separator, submenu}) {
    chooseItem(*node, choice);
  }
  EXPECT_EQ(reported, (std::vector<std::string>{"plain", "check"}));
  EXPECT_EQ(performed, std::vector<StandardItem>{StandardItem::Quit});
  EXPECT_TRUE(check->isChecked());
  // The first choice turned the check on, so a second one must turn it off again.
  chooseItem(*check, choice);
  EXPECT_FALSE(check->isChecked());
}

TEST(MenuNode, AMenuBarBecomesSubmenusOfPredefinedItems) {
  auto menu = MenuNode::fromMenuBar(defaultMenuBar("App", {.name = "App"}));
  std::vector<std::string> titles;
  for (const auto& submenu : menu->items()) {
    EXPECT_EQ(submenu->kind(), MenuKind::Submenu);
    titles.push_back(submenu->text());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"App", "File", "Edit", "View", "Window"}));
  // Quit is expected last in the first menu, and About first, so reordering the default App menu
  // breaks these checks.
  const auto& quit = menu->items()[0]->items().back();
  EXPECT_EQ(quit->kind(), MenuKind::Predefined);
  EXPECT_EQ(quit->standardItem(), StandardItem::Quit);
  EXPECT_EQ(quit->text(), "Quit App");
  // The shortcut is stored in the same normalised form that parseAccelerator gives for
  // "CommandOrControl+Q".
  EXPECT_EQ(quit->accelerator(), (Accelerator{.control = true, .key = "q"}));
  // The details passed to defaultMenuBar must travel with the About item, as the model is where
  // they are read from later.
  EXPECT_EQ(menu->items()[0]->items().front()->about()->name, "App");
}

// Names are matched with exact case, so "trashfull" is refused. freedesktopIconName gives nullopt
// both for a name with no theme counterpart and for an unknown one, so that result alone does not
// tell a caller which it was.
TEST(NativeIcons, TheMacNamesMapToThemeNamesWhereThereAreAny) {
  EXPECT_TRUE(isNativeIconName("TrashFull"));
  EXPECT_FALSE(isNativeIconName("trashfull"));
  EXPECT_EQ(freedesktopIconName("TrashFull"), "user-trash-full");
  EXPECT_EQ(freedesktopIconName("Add"), "list-add");
  EXPECT_EQ(freedesktopIconName("IChatTheater"), std::nullopt);
  EXPECT_EQ(freedesktopIconName("NoSuchIcon"), std::nullopt);
}

}  // namespace
}  // namespace zora::platform
