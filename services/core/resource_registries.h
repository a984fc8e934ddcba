#pragma once
// The application's resource registries: its own, and one per window and per web view for as
// long as that window or web view lives.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "bridge/invocation.h"
#include "services/core/resource_registry.h"

namespace zora {

class ResourceRegistries {
 public:
  enum class Owner { Window, Webview };

  ResourceRegistry& app() { return app_; }
  // The registry of a living window or web view; null when there is none by that label.
  std::shared_ptr<ResourceRegistry> find(Owner owner, std::string_view label) const;

  // A window or web view came: it gets an empty registry.
  void open(Owner owner, const std::string& label);
  // It went: its objects are released.
  void release(Owner owner, std::string_view label);
  // Exit: every object of every registry is released.
  void releaseAll();

 private:
  using Table = std::map<std::string, std::shared_ptr<ResourceRegistry>, std::less<>>;
  Table& table(Owner owner) { return owner == Owner::Window ? windows_ : webviews_; }
  const Table& table(Owner owner) const { return owner == Owner::Window ? windows_ : webviews_; }

  ResourceRegistry app_;
  mutable std::mutex mutex_;  // guards the two tables, not the registries in them
  Table windows_;
  Table webviews_;
};

// The calling web view's registry, where every object a command makes for the page goes.
std::expected<std::shared_ptr<ResourceRegistry>, std::string> callerRegistry(
    const Invocation& call);

}  // namespace zora
