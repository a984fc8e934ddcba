/*
 * Converts between the page's names for menu objects and the nodes behind them. An incoming
 * reference is checked in steps: its shape, the rid, the kind name, the registry entry, and last
 * whether the node really is of the stated kind. An outgoing node is registered and then described
 * by its rid, its id and, in a triple, its kind. One name table serves both directions, so the
 * kind in a triple can be sent back in a reference.
 */
#include "services/core/menu_items.h"

#include <algorithm>
#include <array>
#include <ranges>

#include "bridge/unknown_variant.h"

namespace zora::services::menu {
namespace {

using platform::MenuKind;

struct KindName {
  MenuKind kind;
  std::string_view name;
};

// Item is the one kind whose page name differs from its enumerator.
constexpr std::array<KindName, 6> kKinds = {{
    {MenuKind::Menu, "Menu"},
    {MenuKind::Item, "MenuItem"},
    {MenuKind::Predefined, "Predefined"},
    {MenuKind::Submenu, "Submenu"},
    {MenuKind::Check, "Check"},
    {MenuKind::Icon, "Icon"},
}};

}  // namespace

std::string_view kindName(MenuKind kind) {
  // There is no check for a failed search, so each MenuKind needs a row in the table.
  return std::ranges::find(kKinds, kind, &KindName::kind)->name;
}

std::expected<std::shared_ptr<platform::MenuNode>, std::string> fetchNode(
    const ResourceRegistry& registry, ResourceId rid, MenuKind kind) {
  auto resource = registry.get<MenuResource>(rid);
  if (!resource) return std::unexpected(resource.error());
  // The rid and the kind both come from the page and may disagree. After this check callers can
  // rely on the node being of the kind they asked for.
  if ((*resource)->node()->kind() != kind) return std::unexpected(invalidResourceText(rid));
  return (*resource)->node();
}

std::expected<std::shared_ptr<platform::MenuNode>, std::string> fetchNode(
    const ResourceRegistry& registry, ResourceId rid, MenuKind kind,
    std::span<const MenuKind> accepted) {
  // Tested before the lookup, so an unaccepted kind is reported even when the rid is unknown too.
  if (std::ranges::find(accepted, kind) == accepted.end()) return std::unexpected(kUnexpectedKind);
  return fetchNode(registry, rid, kind);
}

std::expected<std::shared_ptr<platform::MenuNode>, std::string> resolveReference(
    const PageJson& reference, const ResourceRegistry& registry) {
  // The size must be checked here because indexing a const JSON array does not check bounds.
  if (!reference.is_array() || reference.size() != 2) {
    return std::unexpected(invalidType(reference, "an item reference [rid, kind]"));
  }
  auto rid = readJson<ResourceId>(reference[0]);
  if (!rid) return std::unexpected(rid.error());
  auto kind = readJson<MenuKind>(reference[1]);
  if (!kind) return std::unexpected(kind.error());
  return fetchNode(registry, *rid, *kind);
}

nlohmann::ordered_json registeredPair(ResourceRegistry& registry,
                                      const std::shared_ptr<platform::MenuNode>& node) {
  // The braces make a JSON array, as the elements are not name and value pairs: rid 4 and id open
  // give [4,"open"].
  return {registry.add(std::make_shared<MenuResource>(node)), node->id()};
}

nlohmann::ordered_json registeredTriple(ResourceRegistry& registry,
                                        const std::shared_ptr<platform::MenuNode>& node) {
  auto triple = registeredPair(registry, node);
  // Extends the pair in place, so [4,"open"] becomes [4,"open","MenuItem"] for a plain item.
  triple.push_back(kindName(node->kind()));
  return triple;
}

}  // namespace zora::services::menu

namespace zora {

std::expected<platform::MenuKind, std::string> JsonReader<platform::MenuKind>::read(
    const PageJson& value) {
  using services::menu::kKinds;
  if (!value.is_string()) return std::unexpected(invalidType(value, "a menu item kind"));
  const auto& name = value.get_ref<const std::string&>();
  // Names must match exactly, case included, so menuitem is refused with an error built from the
  // known names.
  auto found = std::ranges::find(kKinds, name, &services::menu::KindName::name);
  if (found == kKinds.end()) {
    return std::unexpected(
        unknownVariant(name, kKinds | std::views::transform(&services::menu::KindName::name)));
  }
  return found->kind;
}

}  // namespace zora
