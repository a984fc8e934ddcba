/*
 * Finds and chooses items in the in-memory menus and delivers tray events, playing the user's
 * part. Both choose() overloads build a predicate for chooseFirst(), which searches the menus
 * gathered by shownMenus() depth first and runs the first match inside the loop's upcall. A chosen
 * item acts before choose() returns, whereas a tray event waits in the loop's queue.
 */
#include "platform/headless/headless_menus.h"

#include "platform/menu_choice.h"

namespace zora::platform::headless {
namespace {

// The first node below `menu` (depth first) that matches.
std::shared_ptr<MenuNode> findIn(const std::shared_ptr<MenuNode>& menu,
                                 const std::function<bool(const MenuNode&)>& matches) {
  for (const auto& item : menu->items()) {
    // The item itself is tested before anything below it, so a matching submenu wins over its own
    // children.
    if (matches(*item)) return item;
    if (auto found = findIn(item, matches)) return found;
  }
  return nullptr;
}

}  // namespace

void HeadlessTray::feed(const TrayEvent& event) {
  // The job holds copies of the listener and event, so it can run after the tray is gone.
  if (listener_) loop_.post([listener = listener_, event] { listener(event); });
}

std::shared_ptr<MenuNode> HeadlessMenus::windowMenu(const std::string& label) const {
  auto found = windowMenus_.find(label);
  return found == windowMenus_.end() ? nullptr : found->second;
}

std::vector<std::shared_ptr<MenuNode>> HeadlessMenus::shownMenus() const {
  std::vector<std::shared_ptr<MenuNode>> menus;
  if (appMenu_) menus.push_back(appMenu_);
  for (const auto& [label, menu] : windowMenus_) {
    // A window whose menu was removed keeps its entry with a null menu.
    if (menu) menus.push_back(menu);
  }
  for (const HeadlessPopup& popup : popups_) menus.push_back(popup.menu);
  for (const HeadlessTray* tray : trays_) {
    if (tray->state().menu) menus.push_back(tray->state().menu);
  }
  return menus;
}

bool HeadlessMenus::chooseFirst(const std::function<bool(const MenuNode&)>& matches) {
  for (const auto& menu : shownMenus()) {
    auto item = findIn(menu, matches);
    if (!item) continue;
    MenuChoice choice{
        .standard =
            [this](StandardItem kind, const MenuNode&) {
              // Recorded before quitting, so performed() lists Quit even without a quit action.
              performed_.push_back(kind);
              if (kind == StandardItem::Quit && actions_.quit) actions_.quit();
            },
        .clicked = clicked_,
    };
    loop_.upcall([&] { chooseItem(*item, choice); });
    return true;
  }
  return false;
}

bool HeadlessMenus::choose(const std::string& id) {
  return chooseFirst([&](const MenuNode& node) { return node.id() == id; });
}

bool HeadlessMenus::choose(StandardItem kind) {
  return chooseFirst([&](const MenuNode& node) {
    return node.kind() == MenuKind::Predefined && node.standardItem() == kind;
  });
}

}  // namespace zora::platform::headless
