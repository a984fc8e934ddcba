#pragma once
// How the page names menu objects: the kind names, item references [rid, kind], item triples
// [rid, id, kind], and the registry entry that holds a menu node for the page.

#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "bridge/json_read.h"
#include "platform/menu_model.h"
#include "services/core/resource_registry.h"

namespace zora::services::menu {

inline constexpr const char* kUnexpectedKind = "unexpected menu item kind";

// A menu node the page holds by rid. Each rid is its own handle: closing it leaves the node and
// every menu that holds it alone.
class MenuResource final : public Resource {
 public:
  explicit MenuResource(std::shared_ptr<platform::MenuNode> node) : node_(std::move(node)) {}
  const std::shared_ptr<platform::MenuNode>& node() const { return node_; }

 private:
  std::shared_ptr<platform::MenuNode> node_;
};

// "Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon".
std::string_view kindName(platform::MenuKind kind);

// The node under `rid` when it is of `kind`; the invalid-resource text otherwise.
std::expected<std::shared_ptr<platform::MenuNode>, std::string> fetchNode(
    const ResourceRegistry& registry, ResourceId rid, platform::MenuKind kind);

// The same, once `kind` is one of `accepted` ("unexpected menu item kind" otherwise).
std::expected<std::shared_ptr<platform::MenuNode>, std::string> fetchNode(
    const ResourceRegistry& registry, ResourceId rid, platform::MenuKind kind,
    std::span<const platform::MenuKind> accepted);

// An item reference [rid, kind] resolved in the registry.
std::expected<std::shared_ptr<platform::MenuNode>, std::string> resolveReference(
    const PageJson& reference, const ResourceRegistry& registry);

// Registers the node anew and names it as [rid, id] or [rid, id, kind].
nlohmann::ordered_json registeredPair(ResourceRegistry& registry,
                                      const std::shared_ptr<platform::MenuNode>& node);
nlohmann::ordered_json registeredTriple(ResourceRegistry& registry,
                                        const std::shared_ptr<platform::MenuNode>& node);

}  // namespace zora::services::menu

namespace zora {

template <>
struct JsonReader<platform::MenuKind> {
  static std::expected<platform::MenuKind, std::string> read(const PageJson& value);
};

}  // namespace zora
