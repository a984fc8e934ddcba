/*
 * Builds and edits the live menu trees and tells watchers about changes. Parents own their items
 * through shared pointers, while a node refers to itself only weakly, and that weak reference is
 * what each Watch carries to unregister itself. Every edit of a live node ends in changed(), which
 * calls the watchers of that node alone; a parent's watchers hear nothing of it, so showing a
 * whole tree means watching each node.
 */
#include "platform/menu_model.h"

#include <algorithm>
#include <atomic>

namespace zora::platform {

MenuNode::Watch& MenuNode::Watch::operator=(Watch&& other) noexcept {
  if (this != &other) {
    // Takes over the old registration, so its destructor unregisters the old callback when this
    // block ends; overwriting node_ directly would leave that callback in the old node's list.
    Watch dropped(std::move(*this));
    node_ = std::move(other.node_);
    token_ = other.token_;
  }
  return *this;
}

MenuNode::Watch::~Watch() {
  // The lock fails when the node is already gone or this Watch was moved from, and then there is
  // nothing to unregister.
  if (auto node = node_.lock())
    std::erase_if(node->watchers_, [this](const auto& watcher) { return watcher.first == token_; });
}

std::shared_ptr<MenuNode> MenuNode::create(MenuKind kind, std::string id) {
  std::shared_ptr<MenuNode> node(new MenuNode(kind, std::move(id)));
  // Weak, since an owning pointer to itself would keep the node alive forever.
  node->self_ = node;
  return node;
}

std::shared_ptr<MenuNode> MenuNode::predefined(std::string id, StandardItem item, std::string text,
                                               std::optional<Accelerator> accelerator,
                                               std::optional<AboutInfo> about) {
  auto node = create(MenuKind::Predefined, std::move(id));
  node->standard_ = item;
  node->text_ = std::move(text);
  node->accelerator_ = std::move(accelerator);
  node->about_ = std::move(about);
  return node;
}

std::shared_ptr<MenuNode> MenuNode::fromMenuBar(const MenuBar& menuBar) {
  auto bar = create(MenuKind::Menu, generatedMenuId());
  for (const Submenu& submenu : menuBar.submenus) {
    auto node = create(MenuKind::Submenu, generatedMenuId());
    node->text_ = submenu.title;
    for (const MenuItem& item : submenu.items) {
      std::optional<Accelerator> accelerator;
      if (item.shortcut) {
        // A shortcut that does not parse is dropped, and the item is still added without one.
        auto parsed = parseAccelerator(*item.shortcut);
        if (parsed) accelerator = std::move(*parsed);
      }
      node->items_.push_back(
          predefined(generatedMenuId(), item.kind, item.text, accelerator, item.about));
    }
    bar->items_.push_back(std::move(node));
  }
  return bar;
}

void MenuNode::changed() {
  // A copy: a watcher may start or stop watching.
  auto watchers = watchers_;
  // A watcher removed during this loop is still called this round; one added waits for the next
  // change.
  for (const auto& [token, callback] : watchers) callback();
}

void MenuNode::setText(std::string text) {
  text_ = std::move(text);
  changed();
}

void MenuNode::setEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void MenuNode::setAccelerator(std::optional<Accelerator> accelerator) {
  accelerator_ = std::move(accelerator);
  changed();
}

void MenuNode::setChecked(bool checked) {
  checked_ = checked;
  changed();
}

void MenuNode::setIcon(std::optional<MenuIcon> icon) {
  icon_ = std::move(icon);
  changed();
}

std::expected<void, std::string> MenuNode::insert(
    std::size_t position, const std::vector<std::shared_ptr<MenuNode>>& items) {
  if (position > items_.size()) {
    return std::unexpected("position " + std::to_string(position) +
                           " is past the end of a menu of " + std::to_string(items_.size()) +
                           " items");
  }
  for (const auto& item : items) {
    if (item->kind() == MenuKind::Menu)
      return std::unexpected("a menu cannot be an item of a menu");
    // Keeps the tree free of cycles, without which contains() would not terminate: if A holds B,
    // inserting A into B is refused because A contains B.
    if (item->contains(*this)) return std::unexpected("a submenu cannot be an item of itself");
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  changed();
  return {};
}

std::expected<void, std::string> MenuNode::remove(const MenuNode& item) {
  // Matches by address, not id, and takes out only the first occurrence if the item was inserted
  // twice.
  auto found = std::ranges::find_if(items_, [&](const auto& each) { return each.get() == &item; });
  if (found == items_.end()) return std::unexpected("the item is not in this menu");
  items_.erase(found);
  changed();
  return {};
}

std::shared_ptr<MenuNode> MenuNode::removeAt(std::size_t position) {
  if (position >= items_.size()) return nullptr;
  // This copy keeps the node alive past the erase.
  auto removed = items_[position];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  changed();
  return removed;
}

std::shared_ptr<MenuNode> MenuNode::item(std::string_view id) const {
  auto found = std::ranges::find_if(items_, [&](const auto& each) { return each->id() == id; });
  return found == items_.end() ? nullptr : *found;
}

bool MenuNode::contains(const MenuNode& other) const {
  if (this == &other) return true;
  return std::ranges::any_of(items_, [&](const auto& each) { return each->contains(other); });
}

MenuNode::Watch MenuNode::watch(std::function<void()> changed) {
  // Tokens are not reused within a node, so a Watch removes only its own entry. The caller must
  // keep the returned Watch, as discarding it unregisters at once.
  const std::uint64_t token = nextToken_++;
  watchers_.emplace_back(token, std::move(changed));
  return Watch(self_, token);
}

std::string generatedMenuId() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order suffices because only the uniqueness of the number matters.
  return std::to_string(next.fetch_add(1, std::memory_order_relaxed));
}

}  // namespace zora::platform
