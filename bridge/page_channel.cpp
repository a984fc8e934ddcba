/*
 * Delivers a message to the page in two steps: the body is parked under a fresh data id, then a
 * short script carrying that id runs in the page and calls back for the body. PageChannel::send
 * parks the body and fetchChannelData removes it, so a body can be fetched once. One mutex guards
 * both maps of the queue, and the message numbering lives in the ChannelState shared by the
 * channels with the same web view label and callback id.
 */
#include "bridge/page_channel.h"

#include <fmt/format.h>

#include <charconv>

namespace zora {
namespace {

// Shared by all queues and channels, so an id repeats only once the 32-bit counter wraps.
std::atomic<std::uint32_t> gNextDataId{0};

// The whole text must be decimal digits: "12" gives 12, while "", "+1", "12a" and "4294967296"
// (one past the range) give nullopt.
std::optional<std::uint32_t> parseId(std::string_view text) {
  std::uint32_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

}  // namespace

std::optional<std::uint32_t> ChannelDataQueue::push(CommandResponse body,
                                                    const std::shared_ptr<ChannelState>& channel) {
  std::lock_guard lock(mutex_);
  // Checked under the lock that forgetChannelsOf takes: nothing stays behind for a page gone.
  if (channel->closed.load(std::memory_order_relaxed)) return std::nullopt;
  std::uint32_t id = gNextDataId.fetch_add(1, std::memory_order_relaxed);
  pending_.insert_or_assign(id, Pending{std::move(body), channel});
  return id;
}

std::optional<CommandResponse> ChannelDataQueue::take(std::uint32_t id) {
  std::lock_guard lock(mutex_);
  auto found = pending_.find(id);
  if (found == pending_.end()) return std::nullopt;
  CommandResponse body = std::move(found->second.body);
  pending_.erase(found);
  return body;
}

std::shared_ptr<ChannelState> ChannelDataQueue::channelState(const std::string& webviewLabel,
                                                             std::uint32_t callbackId) {
  std::lock_guard lock(mutex_);
  // A new key starts with a null pointer, filled below; a known one continues its numbering.
  auto& state = channels_[{webviewLabel, callbackId}];
  if (!state) state = std::make_shared<ChannelState>();
  return state;
}

void ChannelDataQueue::forgetChannelsOf(const std::string& webviewLabel) {
  std::lock_guard lock(mutex_);
  std::erase_if(channels_, [&](const auto& entry) {
    if (entry.first.first != webviewLabel) return false;
    // The flag must be set before the sweep below, which finds the messages to drop by it.
    // PageChannel objects still holding this state see it too, in push.
    entry.second->closed.store(true, std::memory_order_relaxed);
    return true;
  });
  std::erase_if(pending_, [](const auto& entry) {
    return entry.second.channel->closed.load(std::memory_order_relaxed);
  });
}

std::expected<PageChannel, std::string> PageChannel::fromArgument(const PageJson& value,
                                                                  std::string webviewLabel,
                                                                  ScriptRunner& scripts,
                                                                  ChannelDataQueue& queue) {
  std::optional<std::uint32_t> id;
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    if (text.starts_with(kChannelPrefix)) id = parseId(text.substr(kChannelPrefix.size()));
  }
  if (!id) {
    std::string shown = value.is_string() ? value.get<std::string>() : jsonText(value);
    return std::unexpected(
        fmt::format("invalid channel value `{}`, expected a string in the `{}ID` format", shown,
                    kChannelPrefix));
  }
  return PageChannel(*id, std::move(webviewLabel), scripts, queue);
}

void PageChannel::send(CommandResponse body) const {
  std::uint32_t index = state_->nextIndex.fetch_add(1, std::memory_order_relaxed);
  std::optional<std::uint32_t> dataId = queue_->push(std::move(body), state_);
  // Without a stored body there is nothing to announce.
  if (!dataId) return;
  scripts_->evaluate(
      webviewLabel_,
      fmt::format("window.__NATIVE_INTERNALS__.invoke(\"{}\", null, {{ headers: {{ \"{}\": "
                  "\"{}\" }} }}).then(function (response) {{ window[\"_{}\"]({{ message: "
                  "response, id: {} }}); }}).catch(console.error);",
                  kChannelFetchCommand, kChannelIdHeader, *dataId, callbackId_, index));
}

CommandResponse fetchChannelData(ChannelDataQueue& queue, const HttpHeaderMap& headers) {
  auto header = headers.get(kChannelIdHeader);
  std::optional<std::uint32_t> id = header ? parseId(*header) : std::nullopt;
  if (!id) return CommandResponse::error("missing channel id header");
  // The body leaves the queue here, so a second fetch with the same id gets "data not found".
  auto body = queue.take(*id);
  if (!body) return CommandResponse::error("data not found");
  return std::move(*body);
}

}  // namespace zora
