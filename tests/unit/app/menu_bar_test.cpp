/*
 * Builds the application's menu bar and compares it with literal lists of titles, texts and
 * shortcuts. Two helpers flatten a submenu into one string per item, so a whole submenu is checked
 * in a single comparison. Further cases cover an empty application name and the removal of
 * mnemonic markers.
 */
#include "app/menu_bar.h"

#include <gtest/gtest.h>

namespace zora::app {
namespace {

using platform::StandardItem;

std::vector<std::string> texts(const platform::Submenu& submenu) {
  std::vector<std::string> out;
  for (const auto& item : submenu.items) {
    // A separator becomes "---", so its position takes part in the comparison.
    out.push_back(item.kind == StandardItem::Separator ? "---" : item.text);
  }
  return out;
}

std::vector<std::string> shortcuts(const platform::Submenu& submenu) {
  std::vector<std::string> out;
  // An item without a shortcut yields an empty string, which keeps this list aligned with texts():
  // index 8 is "Command+Q" here and "Quit Zoraradod" there.
  for (const auto& item : submenu.items) out.push_back(item.shortcut.value_or(""));
  return out;
}

TEST(MenuBar, ThreeSubmenusWithTheirItemsInOrder) {
  platform::AboutInfo about{.name = "Zoraradod", .version = "1.0.0"};
  platform::MenuBar bar = buildMenuBar("Zoraradod", "Zoraradod", about);
  // Ends the test on a wrong count, because the lines below index submenus 0 to 2.
  ASSERT_EQ(bar.submenus.size(), 3u);
  EXPECT_EQ(bar.submenus[0].title, "Zoraradod");
  EXPECT_EQ(bar.submenus[1].title, "编辑");
  EXPECT_EQ(bar.submenus[2].title, "窗口");
  EXPECT_EQ(texts(bar.submenus[0]),
            (std::vector<std::string>{"About Zoraradod", "---", "Services", "---", "Hide Zoraradod",
                                      "Hide Others", "Show All", "---", "Quit Zoraradod"}));
  EXPECT_EQ(shortcuts(bar.submenus[0]),
            (std::vector<std::string>{"", "", "", "", "Command+H", "Option+Command+H", "", "",
                                      "Command+Q"}));
  EXPECT_EQ(texts(bar.submenus[1]), (std::vector<std::string>{"Undo", "Redo", "---", "Cut", "Copy",
                                                              "Paste", "---", "Select All"}));
  EXPECT_EQ(shortcuts(bar.submenus[1]),
            (std::vector<std::string>{"Command+Z", "Shift+Command+Z", "", "Command+X", "Command+C",
                                      "Command+V", "", "Command+A"}));
  EXPECT_EQ(texts(bar.submenus[2]),
            (std::vector<std::string>{"Minimize", "Zoom", "---", "Hide Zoraradod", "Hide Others",
                                      "Show All"}));
  EXPECT_EQ(shortcuts(bar.submenus[2]),
            (std::vector<std::string>{"Command+M", "", "", "Command+H", "Option+Command+H", ""}));
  ASSERT_TRUE(bar.submenus[0].items[0].about);
  EXPECT_EQ(bar.submenus[0].items[0].about->version, "1.0.0");
  // No close-window item: Command+W has no binding.
  for (const auto& submenu : bar.submenus) {
    // An absent shortcut compares unequal to the string, so items without one pass.
    for (const auto& item : submenu.items) EXPECT_NE(item.shortcut, "Command+W");
  }
}

TEST(MenuBar, WithoutAnApplicationNameTheTextsEndAfterTheSpace) {
  // The first argument gives the submenu title and the second the name inside the item texts, so
  // emptying the second leaves the title intact.
  platform::MenuBar bar = buildMenuBar("Zoraradod", "", {});
  EXPECT_EQ(bar.submenus[0].items[0].text, "About ");
  EXPECT_EQ(bar.submenus[0].items[8].text, "Quit ");
  EXPECT_EQ(bar.submenus[0].title, "Zoraradod");
}

TEST(MenuBar, MnemonicMarkersAreRemoved) {
  EXPECT_EQ(withoutMnemonic("Cu&t"), "Cut");
  EXPECT_EQ(withoutMnemonic("Select &All"), "Select All");
  EXPECT_EQ(withoutMnemonic("Plain"), "Plain");
}

}  // namespace
}  // namespace zora::app
