#pragma once
// Native objects handed to the page by number. A registry maps random resource ids ("rid") to
// shared objects; there is one per web view, one per window and one for the application.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zora {

// Every object the page can hold by rid derives from this.
class Resource {
 public:
  virtual ~Resource() = default;
};

using ResourceId = std::uint32_t;

// "The resource id {rid} is invalid."
std::string invalidResourceText(ResourceId rid);

class ResourceRegistry {
 public:
  using IdSource = std::function<ResourceId()>;

  // Ids from the operating system's random source; a failing source is fatal.
  ResourceRegistry();
  // Ids from `source`, for tests that need collisions.
  explicit ResourceRegistry(IdSource source);
  ~ResourceRegistry();
  ResourceRegistry(const ResourceRegistry&) = delete;
  ResourceRegistry& operator=(const ResourceRegistry&) = delete;

  // Adds the object under a fresh id, redrawn while the table already holds it.
  ResourceId add(std::shared_ptr<Resource> resource);

  // The object under `rid` when it is a T.
  template <class T>
  std::expected<std::shared_ptr<T>, std::string> get(ResourceId rid) const {
    auto typed = std::dynamic_pointer_cast<T>(find(rid));
    if (!typed) return std::unexpected(invalidResourceText(rid));
    return typed;
  }

  // Removes the object; the registry's reference is released at once.
  std::expected<void, std::string> close(ResourceId rid);
  // Releases every object.
  void clear();
  // How many objects it holds.
  std::size_t size() const;

 private:
  std::shared_ptr<Resource> find(ResourceId rid) const;

  IdSource source_;
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> table_;
};

}  // namespace zora
