/*
 * Keeps the per-window and per-web-view registries in two tables keyed by label, and hands them
 * out as shared pointers. Lookups and table changes hold the mutex, while registries are cleared
 * after it is let go, because clearing can run destructors of unshown length or ones that come
 * back here.
 */
#include "services/core/resource_registries.h"

#include "bridge/service_plugin.h"

namespace zora {

std::shared_ptr<ResourceRegistry> ResourceRegistries::find(Owner owner,
                                                           std::string_view label) const {
  std::lock_guard lock(mutex_);
  const Table& owners = table(owner);
  auto found = owners.find(label);
  return found == owners.end() ? nullptr : found->second;
}

void ResourceRegistries::open(Owner owner, const std::string& label) {
  std::lock_guard lock(mutex_);
  table(owner).insert_or_assign(label, std::make_shared<ResourceRegistry>());
}

// A command that still holds the registry may finish with it; its objects are released now all
// the same.
void ResourceRegistries::release(Owner owner, std::string_view label) {
  // Declared outside the locked block so that the registry stays alive for clear() after its entry
  // is erased.
  std::shared_ptr<ResourceRegistry> gone;
  {
    std::lock_guard lock(mutex_);
    Table& owners = table(owner);
    auto found = owners.find(label);
    if (found == owners.end()) return;
    gone = std::move(found->second);
    owners.erase(found);
  }
  gone->clear();
}

void ResourceRegistries::releaseAll() {
  Table windows, webviews;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties both tables first, so find() already answers null while the objects are
    // being released.
    windows.swap(windows_);
    webviews.swap(webviews_);
  }
  // Web views go before windows, and the application's own registry last.
  for (auto* owners : {&webviews, &windows}) {
    for (auto& [label, registry] : *owners) registry->clear();
  }
  app_.clear();
}

std::expected<std::shared_ptr<ResourceRegistry>, std::string> callerRegistry(
    const Invocation& call) {
  auto registry = call.app.resources().find(ResourceRegistries::Owner::Webview, call.webviewLabel);
  if (!registry) return std::unexpected("failed to acquire webview reference");
  return registry;
}

}  // namespace zora
