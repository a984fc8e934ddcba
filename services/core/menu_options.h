#pragma once
// Menu nodes built from the page's options: the object of "new" and the option objects inside
// `items` lists, built recursively, with the handler channels they carry.

#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/invocation.h"
#include "bridge/page_channel.h"
#include "platform/menu_model.h"
#include "services/core/resource_registry.h"

namespace zora::services::menu {

// What building made: the node, and the channels its option objects carried, by item id.
struct BuiltNode {
  std::shared_ptr<platform::MenuNode> node;
  std::vector<std::pair<std::string, PageChannel>> handlers;
};

// The call's context for building: where references are resolved, where handler channels lead,
// and the application's name for the standard items' texts.
struct BuildContext {
  const Invocation& call;
  const ResourceRegistry& registry;
  std::string appName;
};

std::expected<BuiltNode, std::string> buildNode(platform::MenuKind kind, const PageJson& options,
                                                const BuildContext& context);

struct BuiltItems {
  std::vector<std::shared_ptr<platform::MenuNode>> nodes;
  std::vector<std::pair<std::string, PageChannel>> handlers;
};

// The elements of an `items` list: references resolved, option objects built (their kind told
// by their members).
std::expected<BuiltItems, std::string> buildItems(const PageJson& items,
                                                  const BuildContext& context);

// An icon argument: a native icon name or an image argument with complete pixels.
std::expected<platform::MenuIcon, std::string> readMenuIcon(const PageJson& value,
                                                            const ResourceRegistry& registry);

// An image argument whose pixels can be drawn.
std::expected<platform::RgbaImage, std::string> readDrawableImage(const PageJson& value,
                                                                  const ResourceRegistry& registry);

}  // namespace zora::services::menu
