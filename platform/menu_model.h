#pragma once
// Live menus: trees of nodes that the page or the application builds, shows in several places at
// once (an item may sit in more than one menu) and changes later. Whoever shows a tree watches
// its nodes and redraws when one changes. Main thread only.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/accelerator.h"
#include "platform/menu.h"

namespace zora::platform {

// Menu is the root of a menu bar or a context menu; the others are what menus hold.
enum class MenuKind { Menu, Submenu, Item, Check, Icon, Predefined };

// A named system icon (one of the macOS names, platform/native_icons.h) or pixels.
struct NativeIcon {
  std::string name;
  bool operator==(const NativeIcon&) const = default;
};
using MenuIcon = std::variant<NativeIcon, RgbaImage>;

class MenuNode {
 public:
  // Runs the watcher's callback until it is destroyed.
  class Watch {
   public:
    Watch(std::weak_ptr<MenuNode> node, std::uint64_t token)
        : node_(std::move(node)), token_(token) {}
    Watch(Watch&& other) noexcept = default;
    Watch& operator=(Watch&& other) noexcept;
    ~Watch();

   private:
    std::weak_ptr<MenuNode> node_;
    std::uint64_t token_ = 0;
  };

  // A node of the kind: Predefined nodes come from predefined() instead.
  static std::shared_ptr<MenuNode> create(MenuKind kind, std::string id);
  // A standard item doing the system's action; `about` is the About panel's data.
  static std::shared_ptr<MenuNode> predefined(std::string id, StandardItem item, std::string text,
                                              std::optional<Accelerator> accelerator,
                                              std::optional<AboutInfo> about);
  // The menu bar as a live tree: its submenus holding its standard items.
  static std::shared_ptr<MenuNode> fromMenuBar(const MenuBar& menuBar);

  MenuNode(const MenuNode&) = delete;
  MenuNode& operator=(const MenuNode&) = delete;

  MenuKind kind() const { return kind_; }
  const std::string& id() const { return id_; }
  bool holdsItems() const { return kind_ == MenuKind::Menu || kind_ == MenuKind::Submenu; }
  // Items that report a click by their id.
  bool isClickable() const {
    return kind_ == MenuKind::Item || kind_ == MenuKind::Check || kind_ == MenuKind::Icon;
  }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  const std::optional<Accelerator>& accelerator() const { return accelerator_; }
  void setAccelerator(std::optional<Accelerator> accelerator);
  bool isChecked() const { return checked_; }
  void setChecked(bool checked);
  const std::optional<MenuIcon>& icon() const { return icon_; }
  void setIcon(std::optional<MenuIcon> icon);
  StandardItem standardItem() const { return standard_; }
  const std::optional<AboutInfo>& about() const { return about_; }

  const std::vector<std::shared_ptr<MenuNode>>& items() const { return items_; }
  // Puts the items in at `position` (at most the count of items), in order. Refuses a Menu (it
  // roots a tree and is no item), an item that holds this node (a menu inside itself) and a
  // position past the end; on refusal nothing changes.
  std::expected<void, std::string> insert(std::size_t position,
                                          const std::vector<std::shared_ptr<MenuNode>>& items);
  // Takes the item out; fails when this menu does not hold it.
  std::expected<void, std::string> remove(const MenuNode& item);
  // The item taken from the position, or null when there is none there.
  std::shared_ptr<MenuNode> removeAt(std::size_t position);
  // The first item with that id, or null.
  std::shared_ptr<MenuNode> item(std::string_view id) const;
  // Whether `other` is this node or sits anywhere below it.
  bool contains(const MenuNode& other) const;

  // Calls `changed` whenever the node's state or its list of items changes.
  Watch watch(std::function<void()> changed);

 private:
  MenuNode(MenuKind kind, std::string id) : kind_(kind), id_(std::move(id)) {}
  void changed();

  MenuKind kind_;
  std::string id_;
  std::string text_;
  bool enabled_ = true;
  std::optional<Accelerator> accelerator_;
  bool checked_ = false;
  std::optional<MenuIcon> icon_;
  StandardItem standard_ = StandardItem::Separator;
  std::optional<AboutInfo> about_;
  std::vector<std::shared_ptr<MenuNode>> items_;
  std::weak_ptr<MenuNode> self_;
  std::uint64_t nextToken_ = 1;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> watchers_;
};

// A new id for a node the page names none for: "1", "2", ... over the process.
std::string generatedMenuId();

}  // namespace zora::platform
