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

// One page channel as every command it was handed to sees it: the next message's number (the
// page delivers messages by their index, so two counters for one channel would lose messages),
// and whether its document is gone.
struct ChannelState {
  std::atomic<std::uint32_t> nextIndex{0};
  std::atomic<bool> closed{false};
};

// The messages waiting for their fetch, and the state of each page channel.
class ChannelDataQueue {
 public:
  // The data id; nothing is kept for a closed channel, whose page will never fetch.
  std::optional<std::uint32_t> push(CommandResponse body,
                                    const std::shared_ptr<ChannelState>& channel);
  std::optional<CommandResponse> take(std::uint32_t id);

  std::shared_ptr<ChannelState> channelState(const std::string& webviewLabel,
                                             std::uint32_t callbackId);
  // A new document in the web view: the old document's channels are closed, and the messages
  // they left unfetched dropped.
  void forgetChannelsOf(const std::string& webviewLabel);

 private:
  struct Pending {
    CommandResponse body;
    std::shared_ptr<ChannelState> channel;
  };
  std::mutex mutex_;
  std::map<std::uint32_t, Pending> pending_;
  std::map<std::pair<std::string, std::uint32_t>, std::shared_ptr<ChannelState>> channels_;
};

class PageChannel {
 public:
  PageChannel(std::uint32_t callbackId, std::string webviewLabel, ScriptRunner& scripts,
              ChannelDataQueue& queue)
      : callbackId_(callbackId),
        webviewLabel_(std::move(webviewLabel)),
        scripts_(&scripts),
        queue_(&queue),
        state_(queue.channelState(webviewLabel_, callbackId)) {}

  // Reads a "__CHANNEL__:<id>" argument.
  static std::expected<PageChannel, std::string> fromArgument(const PageJson& value,
                                                              std::string webviewLabel,
                                                              ScriptRunner& scripts,
                                                              ChannelDataQueue& queue);

  std::uint32_t id() const { return callbackId_; }
  // Any thread; the page receives messages in send order. Once the page's document is gone,
  // messages are dropped.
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
  // Shared by every PageChannel of this page channel.
  std::shared_ptr<ChannelState> state_;
};

// The page's fetch of a queued message: its body, or the error text.
CommandResponse fetchChannelData(ChannelDataQueue& queue, const HttpHeaderMap& headers);

}  // namespace zora
