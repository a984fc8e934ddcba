/*
 * Stores shared objects under random ids and gives them back by id. The mutex guards the table
 * alone; close() and clear() move objects out under the lock and drop them after it, so that a
 * destructor may call back into a registry.
 */
#include "services/core/resource_registry.h"

#include <fmt/format.h>

#include <array>
#include <cstring>

#include "support/panic.h"
#include "support/random.h"

namespace zora {
namespace {

ResourceId randomResourceId() {
  std::array<std::uint8_t, sizeof(ResourceId)> bytes{};
  if (!random::fill(bytes)) panic("failed to get random bytes");
  ResourceId id = 0;
  std::memcpy(&id, bytes.data(), bytes.size());  // native byte order
  return id;
}

}  // namespace

std::string invalidResourceText(ResourceId rid) {
  return fmt::format("The resource id {} is invalid.", rid);
}

ResourceRegistry::ResourceRegistry() : ResourceRegistry(randomResourceId) {}

ResourceRegistry::ResourceRegistry(IdSource source) : source_(std::move(source)) {}

// Objects are released outside the lock, so one whose destructor uses a registry cannot
// deadlock.
ResourceRegistry::~ResourceRegistry() {
  clear();
}

ResourceId ResourceRegistry::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // The source runs under the lock, so it must not call this registry.
  ResourceId rid = source_();
  while (table_.contains(rid)) rid = source_();
  table_.emplace(rid, std::move(resource));
  return rid;
}

std::expected<void, std::string> ResourceRegistry::close(ResourceId rid) {
  // Outlives the locked block, so the last reference, if this is it, drops after unlocking.
  std::shared_ptr<Resource> released;
  {
    std::lock_guard lock(mutex_);
    auto found = table_.find(rid);
    if (found == table_.end()) return std::unexpected(invalidResourceText(rid));
    released = std::move(found->second);
    table_.erase(found);
  }
  return {};
}

void ResourceRegistry::clear() {
  std::map<ResourceId, std::shared_ptr<Resource>> released;
  {
    std::lock_guard lock(mutex_);
    // The objects die with `released` at the end of the function, when the table is already empty
    // and unlocked.
    released.swap(table_);
  }
}

std::size_t ResourceRegistry::size() const {
  std::lock_guard lock(mutex_);
  return table_.size();
}

std::shared_ptr<Resource> ResourceRegistry::find(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto found = table_.find(rid);
  // The returned copy keeps the object alive even if its id is closed meanwhile.
  return found == table_.end() ? nullptr : found->second;
}

}  // namespace zora
