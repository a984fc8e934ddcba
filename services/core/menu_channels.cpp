/*
 * Maps menu item ids to page channels under one lock and sends a clicked item's id through its
 * channel.
 */
#include "services/core/menu_channels.h"

#include <optional>

namespace zora::services::menu {

void MenuChannels::store(const std::string& id, PageChannel channel) {
  std::scoped_lock lock(mutex_);
  channels_.insert_or_assign(id, std::move(channel));
}

void MenuChannels::deliver(const std::string& id) const {
  std::optional<PageChannel> channel;
  {
    std::scoped_lock lock(mutex_);
    auto found = channels_.find(id);
    if (found == channels_.end()) return;
    // Copied so that the send runs without holding the lock.
    channel = found->second;
  }
  channel->send(nlohmann::json(id));
}

}  // namespace zora::services::menu
