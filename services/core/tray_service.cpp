/*
 * Creates status area icons for the page and runs its commands on them. The service's table maps a
 * tray id to a shared entry that owns the icon, and the page holds the same entry through a
 * TrayResource in its web view's registry. A command therefore goes from rid to resource to entry
 * to icon. Removal and exit destroy the icon inside the entry, so rids that still exist find an
 * entry without an icon and get an error.
 */
#include "services/core/tray_service.h"

#include <fmt/format.h>

#include <map>

#include "bridge/arguments.h"
#include "services/core/menu_items.h"
#include "services/core/menu_options.h"
#include "services/core/resource_registries.h"
#include "services/core/tray_events.h"

namespace zora::services::core {
namespace {

using platform::MenuKind;
using Result = std::expected<nlohmann::ordered_json, std::string>;

// Used both for an id missing from the table and for a rid whose icon has been removed, so the
// page sees the same text.
std::string notFound(const std::string& id) {
  return fmt::format("Can't find a tray associated with this id: {}", id);
}

// An icon in the status area while the service holds it (until "remove_by_id" or exit); the
// page's rids share it and fail once it is removed.
struct TrayEntry {
  // Stays after the icon is gone, so the error can still name the tray.
  std::string id;
  // Null once the icon has been removed; check it before use.
  std::unique_ptr<platform::TrayIcon> icon;
};

// Its own type lets the registry's typed lookup refuse a rid that belongs to another kind of
// object. Closing such a rid drops one reference to the entry, while the service's table still
// keeps the icon.
class TrayResource final : public Resource {
 public:
  explicit TrayResource(std::shared_ptr<TrayEntry> entry) : entry_(std::move(entry)) {}
  const std::shared_ptr<TrayEntry>& entry() const { return entry_; }

 private:
  std::shared_ptr<TrayEntry> entry_;
};

// A menu reference [rid, kind] of a Menu or Submenu.
std::expected<std::shared_ptr<platform::MenuNode>, std::string> readMenu(
    const PageJson& reference, const ResourceRegistry& registry) {
  auto menu = menu::resolveReference(reference, registry);
  if (!menu) return std::unexpected(menu.error());
  // A reference can resolve to a node that holds no items; it is refused here, so callers only get
  // nodes usable as a menu.
  if (!(*menu)->holdsItems()) return std::unexpected(menu::kUnexpectedKind);
  return menu;
}

// An optional argument turned into what the icon takes by `convert`.
template <class T, class Convert>
auto optionalSetting(const char* key, Convert convert) {
  // Gives a function of the shape iconCommand() calls. An empty optional is passed on to `convert`
  // and not skipped, so leaving out the argument still reaches the icon. `key` is kept as a
  // pointer and must outlive the command, as the string literals used here do.
  return [key, convert](Invocation& call, platform::TrayIcon& icon,
                        const ResourceRegistry& registry) -> Result {
    auto value = Arguments(call).optional<T>(key);
    if (!value) return std::unexpected(value.error());
    return convert(icon, *value, registry);
  };
}

// Like optionalSetting(), but the argument is required and `set` cannot fail: a missing or
// unreadable value is refused before the icon is touched, and success answers null.
template <class T, class Set>
auto setting(const char* key, Set set) {
  return [key, set](Invocation& call, platform::TrayIcon& icon, const ResourceRegistry&) -> Result {
    auto value = Arguments(call).required<T>(key);
    if (!value) return std::unexpected(value.error());
    set(icon, std::move(*value));
    return nullptr;
  };
}

// Builds the spec from the page's options, stopping at the first field that cannot be read.
// Nothing native is created here, so a refusal leaves nothing to undo.
std::expected<platform::TraySpec, std::string> readOptions(const PageJson& options,
                                                           const ResourceRegistry& registry) {
  platform::TraySpec spec;
  if (options.is_null()) return spec;
  if (!options.is_object()) return std::unexpected(invalidType(options, "tray icon options"));
  // Treats a null member like a missing one, so either leaves the field at its default.
  auto field = [&](const char* key) -> const PageJson* {
    auto found = options.find(key);
    return found == options.end() || found->is_null() ? nullptr : &*found;
  };
  // Writes `out` only after a successful read, and puts the option's name in front of the error.
  auto text = [&](const char* key,
                  std::optional<std::string>& out) -> std::expected<void, std::string> {
    if (const PageJson* value = field(key)) {
      auto read = readJson<std::string>(*value);
      if (!read) return std::unexpected("invalid `" + std::string(key) + "`: " + read.error());
      out = std::move(*read);
    }
    return {};
  };
  auto flag = [&](const char* key, bool& out) -> std::expected<void, std::string> {
    if (const PageJson* value = field(key)) {
      auto read = readJson<bool>(*value);
      if (!read) return std::unexpected("invalid `" + std::string(key) + "`: " + read.error());
      out = *read;
    }
    return {};
  };
  // Read apart from the spec because `id` may need a generated value and the directory is stored
  // only when given.
  std::optional<std::string> id, tempDir;
  for (auto [key, out] : {std::pair{"id", &id}, std::pair{"tooltip", &spec.tooltip},
                          std::pair{"title", &spec.title}, std::pair{"tempDirPath", &tempDir}}) {
    if (auto read = text(key, *out); !read) return std::unexpected(read.error());
  }
  // Two option names write the same field and the later one wins: with `menuOnLeftClick` true and
  // `showMenuOnLeftClick` false, the result is false.
  for (auto [key, out] : {std::pair{"iconAsTemplate", &spec.iconAsTemplate},
                          std::pair{"menuOnLeftClick", &spec.menuOnLeftClick},
                          std::pair{"showMenuOnLeftClick", &spec.menuOnLeftClick}}) {
    if (auto read = flag(key, *out); !read) return std::unexpected(read.error());
  }
  spec.id = id.value_or(platform::generatedMenuId());
  if (tempDir) spec.tempDirPath = *tempDir;
  // The rids in a menu or icon reference are looked up in the registry passed in, which is the
  // calling web view's.
  if (const PageJson* menu = field("menu")) {
    auto read = readMenu(*menu, registry);
    if (!read) return std::unexpected(read.error());
    spec.menu = std::move(*read);
  }
  if (const PageJson* icon = field("icon")) {
    auto read = menu::readDrawableImage(*icon, registry);
    if (!read) return std::unexpected(read.error());
    spec.icon = std::move(*read);
  }
  return spec;
}

class TrayService final : public ServicePlugin {
 public:
  TrayService() : ServicePlugin("tray") {}

  void onRunEvent(AppHandle&, RunEvent& event) override {
    // The icons leave the status area with the application.
    if (!std::holds_alternative<run_event::Exit>(event)) return;
    // The table is emptied before the icons are destroyed. Resetting each icon matters because the
    // page's resources may still share the entries and would otherwise keep the icons alive.
    for (auto& [id, entry] : std::exchange(trays_, {})) entry->icon.reset();
  }

  const CommandTable& commands() const override { return commands_; }

 private:
  // Everything that can be refused cheaply, from the arguments to a taken id, is checked before
  // createTray(), so those errors leave no icon behind. The table and the registry change only
  // once the icon exists.
  Result create(Invocation& call) {
    Arguments args(call);
    auto options = args.optional<PageJson>("options");
    if (!options) return std::unexpected(options.error());
    auto handler = args.channel("handler");
    if (!handler) return std::unexpected(handler.error());
    auto registry = callerRegistry(call);
    if (!registry) return std::unexpected(registry.error());
    // Missing options are passed as JSON null, which readOptions() accepts.
    auto spec = readOptions(options->value_or(PageJson(nullptr)), **registry);
    if (!spec) return std::unexpected(spec.error());
    // Copied out because the spec is moved away below, while the id is still needed for the event
    // handler, the entry and the answer.
    const std::string id = spec->id;
    // One icon per id, so that the id finds it again.
    if (trays_.contains(id)) {
      return std::unexpected(fmt::format("a tray icon with the id {} exists already", id));
    }
    // The handler captures its own copies of the id and the channel, so it does not depend on the
    // entry, which is made afterwards.
    auto icon = call.app.menus().createTray(
        std::move(*spec), [id, channel = *handler](const platform::TrayEvent& event) {
          channel.send(tray::eventJson(id, event));
        });
    if (!icon) return std::unexpected(icon.error());
    auto entry = std::make_shared<TrayEntry>(TrayEntry{id, std::move(*icon)});
    // The check above rules out a duplicate, for which emplace would silently keep the old entry.
    trays_.emplace(id, entry);
    // A number followed by a string in braces makes a JSON array, so the answer is [rid, id].
    return nlohmann::ordered_json{(*registry)->add(std::make_shared<TrayResource>(entry)), id};
  }

  // A command on the icon the call's `rid` names: `fn(call, icon, registry)` gives the answer.
  template <class Fn>
  static CommandSpec iconCommand(Fn fn) {
    // Needs no service state: the rid alone leads to the entry. That is why the function is static
    // and captures only `fn`.
    return valueCommand(CommandThread::Main, [fn](Invocation& call) -> Result {
      auto rid = Arguments(call).required<ResourceId>("rid");
      if (!rid) return std::unexpected(rid.error());
      auto registry = callerRegistry(call);
      if (!registry) return std::unexpected(registry.error());
      // An unknown rid and a rid of some other type of object give the same error.
      auto resource = (*registry)->get<TrayResource>(*rid);
      if (!resource) return std::unexpected(resource.error());
      const auto& entry = (*resource)->entry();
      // The resource keeps the entry alive but not the icon, so this check must come before the
      // dereference below.
      if (!entry->icon) return std::unexpected(notFound(entry->id));
      // The registry goes along so that menu and image references are resolved in the same web
      // view's table as the rid.
      return fn(call, *entry->icon, **registry);
    });
  }

  CommandTable makeCommands() {
    CommandTable table;
    table.emplace("new", valueCommand(CommandThread::Main,
                                      [this](Invocation& call) { return create(call); }));
    table.emplace("get_by_id",
                  valueCommand(CommandThread::Main, [this](Invocation& call) -> Result {
                    auto id = Arguments(call).required<std::string>("id");
                    if (!id) return std::unexpected(id.error());
                    auto found = trays_.find(*id);
                    // An unknown id is an answer of null here, whereas `remove_by_id` treats it as
                    // an error.
                    if (found == trays_.end()) return nullptr;
                    auto registry = callerRegistry(call);
                    if (!registry) return std::unexpected(registry.error());
                    // Each call adds a new resource, so asking twice for one tray gives two rids
                    // that share one entry, and closing one leaves the other usable.
                    return (*registry)->add(std::make_shared<TrayResource>(found->second));
                  }));
    table.emplace("remove_by_id",
                  valueCommand(CommandThread::Main, [this](Invocation& call) -> Result {
                    auto id = Arguments(call).required<std::string>("id");
                    if (!id) return std::unexpected(id.error());
                    auto found = trays_.find(*id);
                    if (found == trays_.end()) return std::unexpected(notFound(*id));
                    // Erasing the entry alone would not be enough, since rids may still share it.
                    // Once it is erased the id can be used again, but old rids stay tied to the
                    // old entry and never reach a new icon.
                    found->second->icon.reset();
                    trays_.erase(found);
                    return nullptr;
                  }));
    table.emplace("set_icon", iconCommand(optionalSetting<PageJson>(
                                  "icon",
                                  [](platform::TrayIcon& icon, const std::optional<PageJson>& value,
                                     const ResourceRegistry& registry) -> Result {
                                    // Stays empty when no icon is given, and setIcon() is then
                                    // called with no image. A failed read returns earlier and
                                    // leaves the current icon as it was.
                                    std::optional<platform::RgbaImage> image;
                                    if (value) {
                                      auto read = menu::readDrawableImage(*value, registry);
                                      if (!read) return std::unexpected(read.error());
                                      image = std::move(*read);
                                    }
                                    icon.setIcon(std::move(image));
                                    return nullptr;
                                  })));
    table.emplace("set_menu", iconCommand(optionalSetting<PageJson>(
                                  "menu",
                                  [](platform::TrayIcon& icon, const std::optional<PageJson>& value,
                                     const ResourceRegistry& registry) -> Result {
                                    // Stays null when no menu is given, and that null is passed to
                                    // setMenu(); a bad reference returns before the icon is
                                    // changed.
                                    std::shared_ptr<platform::MenuNode> menu;
                                    if (value) {
                                      auto read = readMenu(*value, registry);
                                      if (!read) return std::unexpected(read.error());
                                      menu = std::move(*read);
                                    }
                                    icon.setMenu(std::move(menu));
                                    return nullptr;
                                  })));
    // Wraps a setter that takes optional text, given as a member pointer, so tooltip and title
    // share one converter.
    auto text = [](void (platform::TrayIcon::*set)(std::optional<std::string>)) {
      return [set](platform::TrayIcon& icon, const std::optional<std::string>& value,
                   const ResourceRegistry&) -> Result {
        (icon.*set)(value);
        return nullptr;
      };
    };
    table.emplace("set_tooltip", iconCommand(optionalSetting<std::string>(
                                     "tooltip", text(&platform::TrayIcon::setTooltip))));
    table.emplace("set_title", iconCommand(optionalSetting<std::string>(
                                   "title", text(&platform::TrayIcon::setTitle))));
    table.emplace("set_temp_dir_path",
                  iconCommand(optionalSetting<std::string>(
                      "path",
                      [](platform::TrayIcon& icon, const std::optional<std::string>& value,
                         const ResourceRegistry&) -> Result {
                        // A present string becomes a path, and a missing one stays an empty
                        // optional instead of turning into an empty path.
                        icon.setTempDirPath(value ? std::optional<std::filesystem::path>(*value)
                                                  : std::nullopt);
                        return nullptr;
                      })));
    table.emplace("set_visible",
                  iconCommand(setting<bool>(
                      "visible", [](platform::TrayIcon& icon, bool on) { icon.setVisible(on); })));
    // The argument names here and in the next command, `asTemplate` and `onLeft`, differ from the
    // option names that `new` reads for the same settings.
    table.emplace("set_icon_as_template",
                  iconCommand(setting<bool>("asTemplate", [](platform::TrayIcon& icon, bool on) {
                    icon.setIconAsTemplate(on);
                  })));
    table.emplace("set_show_menu_on_left_click",
                  iconCommand(setting<bool>("onLeft", [](platform::TrayIcon& icon, bool on) {
                    icon.setShowMenuOnLeftClick(on);
                  })));
    return table;
  }

  // Keyed by tray id. These references keep the icons in place even after the page has closed all
  // its rids.
  std::map<std::string, std::shared_ptr<TrayEntry>> trays_;  // main thread only
  // Built per instance because three commands capture `this` to reach `trays_`, so the service
  // must stay at one address while the table is in use.
  CommandTable commands_ = makeCommands();
};

}  // namespace

std::unique_ptr<ServicePlugin> makeTrayService() {
  return std::make_unique<TrayService>();
}

}  // namespace zora::services::core
