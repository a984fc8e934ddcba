#pragma once
// Streams of messages from a command to the page. The page names a channel by a callback id;
// each message waits in the process-wide data queue until the page fetches it, so the script
// that announces it stays small whatever the message's size.

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "bridge/command.h"
#include "bridge/script_runner.h"

namespace zora {

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__NATIVE_CHANNEL__|fetch";
inline constexpr std::string_view kChannelIdHeader = "Native-Channel-Id";

using MessageCounter = std::shared_ptr<std::atomic<std::uint32_t>>;

// The messages waiting for their fetch, and each page channel's message numbering.
class ChannelDataQueue {
 public:
  std::uint32_t push(CommandResponse body);
  std::optional<CommandResponse> take(std::uint32_t id);

  // The one counter of a page's channel, whichever commands it was handed to: the page delivers
  // messages by their index, so two counters for one channel would lose messages.
  MessageCounter messageCounter(const std::string& webviewLabel, std::uint32_t callbackId);
  // A new document in the web view: the old document's channels are gone with it.
  void forgetChannelsOf(const std::string& webviewLabel);

 private:
  std::mutex mutex_;
  std::map<std::uint32_t, CommandResponse> pending_;
  std::map<std::pair<std::string, std::uint32_t>, MessageCounter> counters_;
};

class PageChannel {
 public:
  PageChannel(std::uint32_t callbackId, std::string webviewLabel, ScriptRunner& scripts,
              ChannelDataQueue& queue)
      : callbackId_(callbackId),
        webviewLabel_(std::move(webviewLabel)),
        scripts_(&scripts),
        queue_(&queue),
        nextIndex_(queue.messageCounter(webviewLabel_, callbackId)) {}

  // Reads a "__CHANNEL__:<id>" argument.
  static std::expected<PageChannel, std::string> fromArgument(const PageJson& value,
                                                              std::string webviewLabel,
                                                              ScriptRunner& scripts,
                                                              ChannelDataQueue& queue);

  std::uint32_t id() const { return callbackId_; }
  // Any thread; the page receives messages in send order.
  void send(CommandResponse body) const;
  void send(const nlohmann::json& message) const { send(CommandResponse::json(message)); }
  // An ordered_json message keeps its members in the order they were built.
  template <JsonValue J>
  void send(const J& message) const {
    send(CommandResponse::json(message));
  }

 private:
  std::uint32_t callbackId_;
  std::string webviewLabel_;
  ScriptRunner* scripts_;
  ChannelDataQueue* queue_;
  // Shared by every PageChannel of this page channel, so they number messages together.
  MessageCounter nextIndex_;
};

// The page's fetch of a queued message: its body, or the error text.
CommandResponse fetchChannelData(ChannelDataQueue& queue, const HttpHeaderMap& headers);

}  // namespace zora
