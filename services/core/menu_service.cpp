/*
 * Answers the page's menu commands by looking up a node in the caller's registry, working on it
 * and returning JSON. nodeCommand and nodeOfKindCommand do the shared part, reading the arguments
 * and fetching the node, so the lambdas in makeCommands hold only what differs. Every command is
 * declared for CommandThread::Main. The state that commands change in the service itself is the
 * stored channels: create and the inserting commands fill them, and the click listener set in
 * initialize delivers through them until the Exit event removes it. Failures are returned as text,
 * and a setter's success as null.
 */
#include "services/core/menu_service.h"

#include <array>

#include "bridge/arguments.h"
#include "platform/standard_items.h"
#include "services/core/command_target.h"
#include "services/core/menu_channels.h"
#include "services/core/menu_items.h"
#include "services/core/menu_options.h"
#include "services/core/resource_registries.h"
#include "services/core/window_shapes.h"

namespace zora::services::core {
namespace {

using menu::MenuChannels;
using platform::MenuKind;
using platform::MenuNode;
using Result = std::expected<nlohmann::ordered_json, std::string>;
using Kinds = std::span<const MenuKind>;

constexpr std::array kContainers = {MenuKind::Menu, MenuKind::Submenu};
constexpr std::array kLabelled = {MenuKind::Submenu, MenuKind::Item, MenuKind::Predefined,
                                  MenuKind::Check, MenuKind::Icon};
// A Predefined item can have its text read and changed but not its enabled state, so it is in
// kLabelled and missing here.
constexpr std::array kEnableable = {MenuKind::Submenu, MenuKind::Item, MenuKind::Check,
                                    MenuKind::Icon};
constexpr std::array kWithShortcut = {MenuKind::Item, MenuKind::Check, MenuKind::Icon};

// The node the call names by `rid` and `kind`, fetched from the caller's registry when the kind
// is one the command accepts; `fn(call, node, registry)` gives the answer.
template <class Fn>
CommandSpec nodeCommand(Kinds accepted, Fn fn) {
  // The lambda keeps a span, not a copy of the kinds, so the array passed in must outlive the
  // command table; the constants above do. The steps stop at the first failure: a call lacking
  // both "rid" and "kind" is told about "rid" only, and fn runs only with a fetched node.
  return valueCommand(CommandThread::Main, [accepted, fn](Invocation& call) -> Result {
    Arguments args(call);
    auto rid = args.required<ResourceId>("rid");
    if (!rid) return std::unexpected(rid.error());
    auto kind = args.required<MenuKind>("kind");
    if (!kind) return std::unexpected(kind.error());
    auto registry = callerRegistry(call);
    if (!registry) return std::unexpected(registry.error());
    auto node = menu::fetchNode(**registry, *rid, *kind, accepted);
    if (!node) return std::unexpected(node.error());
    return fn(call, *node, **registry);
  });
}

// The same for a command whose target has one kind and takes no `kind` argument.
template <class Fn>
CommandSpec nodeOfKindCommand(MenuKind kind, Fn fn) {
  // The kind is fixed when the table is built, so a "kind" the page sends along is ignored. It is
  // captured by value and carries no lifetime rule, unlike the span in nodeCommand.
  return valueCommand(CommandThread::Main, [kind, fn](Invocation& call) -> Result {
    auto rid = Arguments(call).required<ResourceId>("rid");
    if (!rid) return std::unexpected(rid.error());
    auto registry = callerRegistry(call);
    if (!registry) return std::unexpected(registry.error());
    auto node = menu::fetchNode(**registry, *rid, kind);
    if (!node) return std::unexpected(node.error());
    return fn(call, *node, **registry);
  });
}

// A setter reading the argument `key` as T.
template <class T, class Set>
auto setting(const char* key, Set set) {
  // The lambda has the parameters both command helpers pass to fn, so set_text and set_checked can
  // share it. The key is kept as a bare pointer and must live as long as the command, as a string
  // literal does. The argument is required here, which is why set_accelerator and set_icon, where
  // leaving it out clears the value, are written out separately.
  return [key, set](Invocation& call, const std::shared_ptr<MenuNode>& node,
                    ResourceRegistry&) -> Result {
    auto value = Arguments(call).required<T>(key);
    if (!value) return std::unexpected(value.error());
    set(*node, std::move(*value));
    return nullptr;
  };
}

// The replaced menu, registered anew for the page, or null.
nlohmann::ordered_json replaced(ResourceRegistry& registry, const std::shared_ptr<MenuNode>& menu) {
  return menu ? menu::registeredPair(registry, menu) : nlohmann::ordered_json(nullptr);
}

std::string appName(const Invocation& call) {
  return call.app.identity().name;
}

// The service must stay at one address, because the click listener and several commands capture
// this. makeMenuService meets the rule by building it on the heap and handing out the pointer.
class MenuService final : public ServicePlugin {
 public:
  MenuService() : ServicePlugin("menu") {}

  std::expected<void, std::string> initialize(AppHandle& app, const nlohmann::json&) override {
    // The listener holds a bare this and must not run once the service is gone; onRunEvent clears
    // it at Exit. A click brings only the item's id, which is why channels are stored by id.
    app.menus().setClickListener([this](const std::string& id) { channels_.deliver(id); });
    return {};
  }

  void onRunEvent(AppHandle& app, RunEvent& event) override {
    if (std::holds_alternative<run_event::Exit>(event)) app.menus().setClickListener(nullptr);
  }

  const CommandTable& commands() const override { return commands_; }

 private:
  // Inserts the `items` of the call at the position `at` gives for the menu.
  template <class Position>
  CommandSpec inserting(Position at) {
    // The channels are stored last, after the insert has succeeded, so a refused list or position
    // leaves none behind for items that never reached the menu. The position is asked for before
    // the items are built, so an unreadable "position" is reported ahead of a bad option object.
    // The BuildContext in braces refers to the call and the registry and lives only for this one
    // call of buildItems.
    return nodeCommand(kContainers,
                       [this, at](Invocation& call, const std::shared_ptr<MenuNode>& menu,
                                  ResourceRegistry& registry) -> Result {
                         auto items = Arguments(call).required<PageJson>("items");
                         if (!items) return std::unexpected(items.error());
                         auto position = at(call, *menu);
                         if (!position) return std::unexpected(position.error());
                         auto built = menu::buildItems(*items, {call, registry, appName(call)});
                         if (!built) return std::unexpected(built.error());
                         auto inserted = menu->insert(*position, built->nodes);
                         if (!inserted) return std::unexpected(inserted.error());
                         storeHandlers(built->handlers);
                         return nullptr;
                       });
  }

  void storeHandlers(const std::vector<std::pair<std::string, PageChannel>>& handlers) {
    for (const auto& [id, channel] : handlers) channels_.store(id, channel);
  }

  Result create(Invocation& call) {
    Arguments args(call);
    auto kind = args.required<MenuKind>("kind");
    if (!kind) return std::unexpected(kind.error());
    auto options = args.optional<PageJson>("options");
    if (!options) return std::unexpected(options.error());
    auto handler = args.channel("handler");
    if (!handler) return std::unexpected(handler.error());
    auto registry = callerRegistry(call);
    if (!registry) return std::unexpected(registry.error());
    // Missing options become an empty object. That is enough for an Item, which ends up enabled
    // and with no text set from here, while a Predefined node still fails because it needs "item".
    auto built = menu::buildNode(*kind, options->value_or(PageJson::object()),
                                 {call, **registry, appName(call)});
    if (!built) return std::unexpected(built.error());
    storeHandlers(built->handlers);
    // The "handler" argument belongs to the outermost node. Its id is taken from the node and not
    // from the options, since it may have been generated. This store comes after those for the
    // channels found inside the options, and all of them wait for a successful build.
    channels_.store(built->node->id(), *handler);
    return menu::registeredPair(**registry, built->node);
  }

  static Result popup(Invocation& call, const std::shared_ptr<MenuNode>& menu, ResourceRegistry&) {
    Arguments args(call);
    auto label = args.optional<std::string>("window");
    if (!label) return std::unexpected(label.error());
    auto at = args.optional<PositionArgument>("at");
    if (!at) return std::unexpected(at.error());
    // Without "window" the calling window is used. It has to be found before the position is
    // worked out, because the conversion below needs its scale factor.
    platform::Window* window = call.app.window(label->value_or(call.windowLabel));
    if (!window) return std::unexpected("window not found");
    std::optional<platform::LogicalPoint> point;
    if (*at) {
      const PositionArgument& given = **at;
      // Logical coordinates pass unchanged and others are divided by the scale factor: at a scale
      // of 1.5, x 300 and y 150 become 200 and 100. When "at" is missing the point stays empty,
      // and popup is called without a position.
      const double scale = given.logical ? 1 : window->scaleFactor();
      point = platform::LogicalPoint{given.x / scale, given.y / scale};
    }
    call.app.menus().popup(*window, menu, point);
    return nullptr;
  }

  CommandTable makeCommands() {
    CommandTable table;
    table.emplace("new", valueCommand(CommandThread::Main,
                                      [this](Invocation& call) { return create(call); }));
    table.emplace(
        "create_default", valueCommand(CommandThread::Main, [](Invocation& call) -> Result {
          auto registry = callerRegistry(call);
          if (!registry) return std::unexpected(registry.error());
          // Only the name and version are filled in, and the other About fields keep their
          // defaults. The nodes come from the platform's menu bar and carry no page channels, so
          // nothing is stored in channels_.
          const platform::AboutInfo about{.name = appName(call),
                                          .version = call.app.identity().version};
          return menu::registeredPair(
              **registry, MenuNode::fromMenuBar(platform::defaultMenuBar(appName(call), about)));
        }));
    // append, prepend and insert differ only in the position they give: for a menu of 3 items
    // append gives 3, prepend gives 0, and insert gives the call's "position". append takes the
    // count before the new items are built, and the whole list then goes in with a single insert.
    table.emplace("append", inserting([](Invocation&, const MenuNode& menu) {
                    return std::expected<std::size_t, std::string>(menu.items().size());
                  }));
    table.emplace("prepend", inserting([](Invocation&, const MenuNode&) {
                    return std::expected<std::size_t, std::string>(0);
                  }));
    table.emplace("insert", inserting([](Invocation& call, const MenuNode&) {
                    return Arguments(call).required<std::size_t>("position");
                  }));
    table.emplace("remove", nodeCommand(kContainers,
                                        [](Invocation& call, const std::shared_ptr<MenuNode>& menu,
                                           ResourceRegistry& registry) -> Result {
                                          auto reference =
                                              Arguments(call).required<PageJson>("item");
                                          if (!reference) return std::unexpected(reference.error());
                                          // The item is named by a reference, as an array in an
                                          // "items" list is. A failed removal is an error here,
                                          // whereas remove_at answers null when nothing was
                                          // removed.
                                          auto item = menu::resolveReference(*reference, registry);
                                          if (!item) return std::unexpected(item.error());
                                          auto removed = menu->remove(**item);
                                          if (!removed) return std::unexpected(removed.error());
                                          return nullptr;
                                        }));
    table.emplace("remove_at",
                  nodeCommand(kContainers,
                              [](Invocation& call, const std::shared_ptr<MenuNode>& menu,
                                 ResourceRegistry& registry) -> Result {
                                auto position = Arguments(call).required<std::size_t>("position");
                                if (!position) return std::unexpected(position.error());
                                auto removed = menu->removeAt(*position);
                                // An empty result means no item was removed, and the page gets
                                // null instead of an error. A removed item is registered for the
                                // caller, so the page can still refer to it, for example to insert
                                // it in another menu.
                                if (!removed) return nullptr;
                                return menu::registeredTriple(registry, removed);
                              }));
    table.emplace("items", nodeCommand(kContainers,
                                       [](Invocation&, const std::shared_ptr<MenuNode>& menu,
                                          ResourceRegistry& registry) -> Result {
                                         // An empty menu answers with an empty array. The items
                                         // are registered on the way out because those built from
                                         // nested options were never registered by buildNode, and
                                         // the page needs a handle to address them.
                                         auto items = nlohmann::ordered_json::array();
                                         for (const auto& item : menu->items()) {
                                           items.push_back(menu::registeredTriple(registry, item));
                                         }
                                         return items;
                                       }));
    table.emplace("get", nodeCommand(kContainers,
                                     [](Invocation& call, const std::shared_ptr<MenuNode>& menu,
                                        ResourceRegistry& registry) -> Result {
                                       auto id = Arguments(call).required<std::string>("id");
                                       if (!id) return std::unexpected(id.error());
                                       auto item = menu->item(*id);
                                       // An id the menu does not find is answered with null, so
                                       // the page can tell a missing item from a failed call.
                                       if (!item) return nullptr;
                                       return menu::registeredTriple(registry, item);
                                     }));
    table.emplace("popup", nodeCommand(kContainers, popup));
    table.emplace("set_as_app_menu",
                  nodeOfKindCommand(MenuKind::Menu,
                                    [](Invocation& call, const std::shared_ptr<MenuNode>& menu,
                                       ResourceRegistry& registry) -> Result {
                                      // The page gets the earlier menu back in a form it can name,
                                      // so it can install it again later with this same command.
                                      return replaced(registry,
                                                      call.app.menus().setApplicationMenu(menu));
                                    }));
    table.emplace("set_as_window_menu",
                  nodeOfKindCommand(MenuKind::Menu,
                                    [](Invocation& call, const std::shared_ptr<MenuNode>& menu,
                                       ResourceRegistry& registry) -> Result {
                                      auto label = Arguments(call).optional<std::string>("window");
                                      if (!label) return std::unexpected(label.error());
                                      // The label falls back to the calling window, as in popup.
                                      // An unknown one ends the command before any window's menu
                                      // is changed.
                                      platform::Window* window =
                                          call.app.window(label->value_or(call.windowLabel));
                                      if (!window) return std::unexpected("window not found");
                                      return replaced(
                                          registry, call.app.menus().setWindowMenu(*window, menu));
                                    }));
    // The Window and Help menus of macOS have no counterpart here: the submenu stays as it is.
    for (const char* name : {"set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
      // The node is still fetched, so a call without a usable "rid" fails although a good one
      // changes nothing.
      table.emplace(name, nodeOfKindCommand(MenuKind::Submenu,
                                            [](Invocation&, const std::shared_ptr<MenuNode>&,
                                               ResourceRegistry&) -> Result { return nullptr; }));
    }
    table.emplace("text", nodeCommand(kLabelled,
                                      [](Invocation&, const std::shared_ptr<MenuNode>& node,
                                         ResourceRegistry&) -> Result { return node->text(); }));
    table.emplace(
        "set_text",
        nodeCommand(kLabelled, setting<std::string>("text", [](MenuNode& node, std::string text) {
                      node.setText(std::move(text));
                    })));
    table.emplace("is_enabled",
                  nodeCommand(kEnableable,
                              [](Invocation&, const std::shared_ptr<MenuNode>& node,
                                 ResourceRegistry&) -> Result { return node->isEnabled(); }));
    table.emplace(
        "set_enabled",
        nodeCommand(kEnableable, setting<bool>("enabled", [](MenuNode& node, bool enabled) {
                      node.setEnabled(enabled);
                    })));
    table.emplace("set_accelerator",
                  nodeCommand(kWithShortcut,
                              [](Invocation& call, const std::shared_ptr<MenuNode>& node,
                                 ResourceRegistry&) -> Result {
                                auto text = Arguments(call).optional<std::string>("accelerator");
                                if (!text) return std::unexpected(text.error());
                                std::optional<platform::Accelerator> accelerator;
                                // Without a text the empty optional is set below, which takes the
                                // shortcut off the item. A text that does not parse returns first,
                                // so the old shortcut stays.
                                if (*text) {
                                  auto parsed = platform::parseAccelerator(**text);
                                  if (!parsed) return std::unexpected(parsed.error());
                                  accelerator = std::move(*parsed);
                                }
                                node->setAccelerator(std::move(accelerator));
                                return nullptr;
                              }));
    table.emplace("is_checked",
                  nodeOfKindCommand(MenuKind::Check,
                                    [](Invocation&, const std::shared_ptr<MenuNode>& node,
                                       ResourceRegistry&) -> Result { return node->isChecked(); }));
    table.emplace("set_checked",
                  nodeOfKindCommand(MenuKind::Check,
                                    setting<bool>("checked", [](MenuNode& node, bool checked) {
                                      node.setChecked(checked);
                                    })));
    table.emplace("set_icon",
                  nodeOfKindCommand(MenuKind::Icon,
                                    [](Invocation& call, const std::shared_ptr<MenuNode>& node,
                                       ResourceRegistry& registry) -> Result {
                                      auto value = Arguments(call).optional<PageJson>("icon");
                                      if (!value) return std::unexpected(value.error());
                                      std::optional<platform::MenuIcon> icon;
                                      // As with the accelerator, leaving the argument out clears
                                      // the icon, and an unreadable one returns before the current
                                      // icon is touched.
                                      if (*value) {
                                        auto read = menu::readMenuIcon(**value, registry);
                                        if (!read) return std::unexpected(read.error());
                                        icon = std::move(*read);
                                      }
                                      node->setIcon(std::move(icon));
                                      return nullptr;
                                    }));
    return table;
  }

  // Must stay declared before commands_: members are initialised in declaration order, and
  // makeCommands already runs on this object while commands_ is being set up.
  MenuChannels channels_;
  CommandTable commands_ = makeCommands();
};

}  // namespace

std::unique_ptr<ServicePlugin> makeMenuService() {
  return std::make_unique<MenuService>();
}

}  // namespace zora::services::core
