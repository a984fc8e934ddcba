/*
 * Turns page JSON into menu nodes by mutual recursion: buildNode makes one node and hands its
 * "items" to buildItems, which resolves each array as a reference and sends the other elements
 * back to buildNode. Channels found on the way are collected beside the nodes, children before
 * their parent. Nothing here stores them, so the caller does that once the build has succeeded.
 * Failures travel up as text through std::expected, and the first one ends the whole build.
 * Predefined items take a path of their own that reads neither "id" nor "handler".
 */
#include "services/core/menu_options.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <array>
#include <ranges>

#include "bridge/unknown_variant.h"
#include "platform/native_icons.h"
#include "platform/standard_items.h"
#include "services/core/image.h"
#include "services/core/menu_items.h"

namespace zora::services::menu {
namespace {

using platform::MenuKind;
using platform::MenuNode;
using platform::StandardItem;

struct PredefinedName {
  std::string_view name;
  StandardItem item;
};

// Names are matched exactly, case included, and "Maximize" stands for StandardItem::Zoom. About is
// absent because it carries data and so arrives as an object, which buildPredefined handles. A new
// entry needs the array size raised with it.
constexpr std::array<PredefinedName, 16> kPredefined = {{
    {"Separator", StandardItem::Separator},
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
    {"Quit", StandardItem::Quit},
    {"Services", StandardItem::Services},
}};

// An absent key and an explicit null both give a null pointer, so callers treat them alike.
// Otherwise the pointer leads into the given object and holds only while that object stays alive
// and unchanged.
const PageJson* member(const PageJson& object, const char* key) {
  auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// An optional member read as T; an error names the member.
template <class T>
std::expected<std::optional<T>, std::string> optionalMember(const PageJson& object,
                                                            const char* key) {
  const PageJson* value = member(object, key);
  // An empty optional inside a successful result means the member was not given. Callers therefore
  // test twice: the outer value for an error, then the inner one for presence.
  if (!value) return std::optional<T>();
  auto read = readJson<T>(*value);
  if (!read) return std::unexpected("invalid `" + std::string(key) + "`: " + read.error());
  return std::optional<T>(std::move(*read));
}

std::expected<platform::AboutInfo, std::string> readAbout(const PageJson& value,
                                                          const ResourceRegistry& registry) {
  platform::AboutInfo about;
  if (value.is_null()) return about;
  if (!value.is_object()) return std::unexpected(invalidType(value, "the About panel's data"));
  std::pair<const char*, std::optional<std::string>*> texts[] = {
      {"name", &about.name},
      {"version", &about.version},
      {"shortVersion", &about.shortVersion},
      {"comments", &about.comments},
      {"copyright", &about.copyright},
      {"license", &about.license},
      {"website", &about.website},
      {"websiteLabel", &about.websiteLabel},
      {"credits", &about.credits},
  };
  for (auto& [key, field] : texts) {
    auto text = optionalMember<std::string>(value, key);
    if (!text) return std::unexpected(text.error());
    *field = std::move(*text);
  }
  // The authors come as a list of names (or one text), shown as one line.
  if (const PageJson* authors = member(value, "authors")) {
    // Both readings are tried before either is judged, since only the failure of both is an error,
    // and the message then comes from the list reading. The list ["A", "B"] becomes "A, B", and an
    // empty list becomes an empty text.
    auto one = readJson<std::string>(*authors);
    auto many = readJson<std::vector<std::string>>(*authors);
    if (!one && !many) return std::unexpected("invalid `authors`: " + many.error());
    about.authors = one ? *one : fmt::format("{}", fmt::join(*many, ", "));
  }
  if (const PageJson* icon = member(value, "icon")) {
    auto image = readDrawableImage(*icon, registry);
    if (!image) return std::unexpected(image.error());
    about.icon = std::move(*image);
  }
  return about;
}

std::expected<std::shared_ptr<MenuNode>, std::string> buildPredefined(const PageJson& options,
                                                                      const BuildContext& context) {
  const PageJson* item = member(options, "item");
  if (!item) return std::unexpected("a predefined item needs `item`");
  // About is the starting value because the object branch below leaves the kind alone. The string
  // branch overwrites it from the table, and every other shape returns an error.
  StandardItem kind = StandardItem::About;
  std::optional<platform::AboutInfo> about;
  if (item->is_object() && item->size() == 1 && item->contains("About")) {
    auto read = readAbout(item->at("About"), context.registry);
    if (!read) return std::unexpected(read.error());
    about = std::move(*read);
  } else if (item->is_string()) {
    const auto& name = item->get_ref<const std::string&>();
    auto found = std::ranges::find(kPredefined, name, &PredefinedName::name);
    if (found == kPredefined.end()) {
      auto names = kPredefined | std::views::transform(&PredefinedName::name);
      std::vector<std::string_view> all(names.begin(), names.end());
      all.push_back("About");
      return std::unexpected(unknownVariant(name, all));
    }
    kind = found->item;
  } else {
    return std::unexpected(invalidType(*item, "a predefined item"));
  }
  const platform::MenuItem standard = platform::standardItem(kind, context.appName);
  auto text = optionalMember<std::string>(options, "text");
  if (!text) return std::unexpected(text.error());
  std::optional<platform::Accelerator> accelerator;
  // value() throws when the text does not parse, so this relies on parseAccelerator reading each
  // shortcut that standardItem gives. The page has no say in it: of its options, only "item" and
  // "text" are read for a predefined item.
  if (standard.shortcut) accelerator = platform::parseAccelerator(*standard.shortcut).value();
  return MenuNode::predefined(platform::generatedMenuId(), kind, text->value_or(standard.text),
                              accelerator, std::move(about));
}

// The members every kind but Menu and Predefined may carry.
std::expected<void, std::string> applyItemOptions(MenuNode& node, const PageJson& options,
                                                  const BuildContext& context) {
  auto text = optionalMember<std::string>(options, "text");
  if (!text) return std::unexpected(text.error());
  if (*text) node.setText(**text);
  auto enabled = optionalMember<bool>(options, "enabled");
  if (!enabled) return std::unexpected(enabled.error());
  node.setEnabled(enabled->value_or(true));
  // A submenu takes only its text and enabled state here. Returning now means an "accelerator"
  // member on it is neither applied nor checked; its "items" are handled in buildNode.
  if (node.kind() == MenuKind::Submenu) return {};
  auto accelerator = optionalMember<std::string>(options, "accelerator");
  if (!accelerator) return std::unexpected(accelerator.error());
  if (*accelerator) {
    auto parsed = platform::parseAccelerator(**accelerator);
    if (!parsed) return std::unexpected(parsed.error());
    node.setAccelerator(std::move(*parsed));
  }
  if (node.kind() == MenuKind::Check) {
    auto checked = optionalMember<bool>(options, "checked");
    if (!checked) return std::unexpected(checked.error());
    node.setChecked(checked->value_or(false));
  }
  if (node.kind() == MenuKind::Icon) {
    if (const PageJson* icon = member(options, "icon")) {
      auto read = readMenuIcon(*icon, context.registry);
      if (!read) return std::unexpected(read.error());
      node.setIcon(std::move(*read));
    }
  }
  return {};
}

// The order decides when several members are present: {"checked": true, "icon": "x"} becomes a
// Check, and its icon is then never read. The tests ask only whether the key exists, so
// {"checked": null} is a Check too, which applyItemOptions leaves unchecked.
MenuKind kindOfOptions(const PageJson& options) {
  if (options.contains("checked")) return MenuKind::Check;
  if (options.contains("icon")) return MenuKind::Icon;
  if (options.contains("items")) return MenuKind::Submenu;
  if (options.contains("item")) return MenuKind::Predefined;
  return MenuKind::Item;
}

}  // namespace

std::expected<platform::RgbaImage, std::string> readDrawableImage(
    const PageJson& value, const ResourceRegistry& registry) {
  auto image = readImage(value, registry);
  if (!image) return std::unexpected(image.error());
  platform::RgbaImage pixels{(*image)->rgba(), (*image)->width(), (*image)->height()};
  // RGBA takes four bytes per pixel, so a 2x2 image needs 16. With 12 the message reads "the
  // image's 12 bytes do not fill its 2x2 RGBA pixels", and neither a menu item nor an About panel
  // receives the image.
  if (!pixels.isComplete()) {
    return std::unexpected(fmt::format("the image's {} bytes do not fill its {}x{} RGBA pixels",
                                       pixels.rgba.size(), pixels.width, pixels.height));
  }
  return pixels;
}

std::expected<platform::MenuIcon, std::string> readMenuIcon(const PageJson& value,
                                                            const ResourceRegistry& registry) {
  // The name test comes first, so a string that is a native icon name is never tried as an image
  // argument. Any other string goes on to readDrawableImage.
  if (value.is_string() && platform::isNativeIconName(value.get_ref<const std::string&>())) {
    return platform::NativeIcon{value.get<std::string>()};
  }
  auto image = readDrawableImage(value, registry);
  if (!image) return std::unexpected(image.error());
  return std::move(*image);
}

std::expected<BuiltNode, std::string> buildNode(MenuKind kind, const PageJson& options,
                                                const BuildContext& context) {
  if (!options.is_object()) return std::unexpected(invalidType(options, "menu item options"));
  if (kind == MenuKind::Predefined) {
    auto node = buildPredefined(options, context);
    if (!node) return std::unexpected(node.error());
    return BuiltNode{std::move(*node), {}};
  }
  auto id = optionalMember<std::string>(options, "id");
  if (!id) return std::unexpected(id.error());
  BuiltNode built{MenuNode::create(kind, id->value_or(platform::generatedMenuId())), {}};
  if (kind != MenuKind::Menu) {
    auto applied = applyItemOptions(*built.node, options, context);
    if (!applied) return std::unexpected(applied.error());
  }
  if (built.node->holdsItems()) {
    if (const PageJson* items = member(options, "items")) {
      auto children = buildItems(*items, context);
      if (!children) return std::unexpected(children.error());
      // The node was created just above, so position 0 puts the children in as its first items.
      // Their channels move up before this node's own is added, which lets one flat list carry
      // those of a whole tree.
      auto inserted = built.node->insert(0, children->nodes);
      if (!inserted) return std::unexpected(inserted.error());
      built.handlers = std::move(children->handlers);
    }
  }
  // A handler inside an options object: the page's serializer made it a channel text.
  if (const PageJson* handler = member(options, "handler")) {
    auto channel = PageChannel::fromArgument(*handler, context.call.webviewLabel,
                                             context.call.scripts, context.call.channelData);
    if (!channel) return std::unexpected(channel.error());
    built.handlers.emplace_back(built.node->id(), std::move(*channel));
  }
  return built;
}

std::expected<BuiltItems, std::string> buildItems(const PageJson& items,
                                                  const BuildContext& context) {
  if (!items.is_array()) return std::unexpected(invalidType(items, "a list of menu items"));
  BuiltItems built;
  for (const PageJson& element : items) {
    if (element.is_array()) {
      auto node = resolveReference(element, context.registry);
      if (!node) return std::unexpected(node.error());
      // A reference can resolve to a node of any kind, but a Menu may not be an item of another
      // menu. A resolved node adds no channels to the result, unlike one built from options.
      if ((*node)->kind() == MenuKind::Menu) return std::unexpected(kUnexpectedKind);
      built.nodes.push_back(std::move(*node));
      continue;
    }
    auto node = buildNode(kindOfOptions(element), element, context);
    if (!node) return std::unexpected(node.error());
    built.nodes.push_back(std::move(node->node));
    for (auto& handler : node->handlers) built.handlers.push_back(std::move(handler));
  }
  return built;
}

}  // namespace zora::services::menu
