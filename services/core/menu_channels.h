#pragma once
// Where clicks on menu items go: the page channel stored under each item's id. A later object
// with the same id replaces the entry; the map lives as long as the application. Any thread.

#include <map>
#include <mutex>
#include <string>

#include "bridge/page_channel.h"

namespace zora::services::menu {

class MenuChannels {
 public:
  void store(const std::string& id, PageChannel channel);
  // Sends the id through its channel; an id without one is ignored.
  void deliver(const std::string& id) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, PageChannel> channels_;
};

}  // namespace zora::services::menu
