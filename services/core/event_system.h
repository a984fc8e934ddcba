#pragma once
// The application's event system: the page listeners of every web view (bookkept here, their
// records kept in the pages by evaluated scripts), native listeners, and emissions that reach
// both through the target filters.

#include <atomic>
#include <map>
#include <mutex>
#include <span>
#include <string>

#include "bridge/event_bus.h"
#include "bridge/script_runner.h"
#include "platform/event_loop.h"
#include "services/core/event_target.h"

namespace zora::services::core {

class EventSystem final : public EventBus {
 public:
  // Scripts go to the pages through `scripts`, always as loop jobs: whichever thread emits or
  // listens, each page gets its scripts in the order the calls were made.
  EventSystem(platform::EventLoop& loop, ScriptRunner& scripts) : loop_(loop), scripts_(scripts) {}

  std::expected<EventId, std::string> listen(const std::string& webviewLabel,
                                             const std::string& event, const EventTarget& target,
                                             std::uint32_t handlerId) override;
  std::expected<void, std::string> unlisten(const std::string& webviewLabel,
                                            const std::string& event, EventId id) override;
  void emit(std::string_view event, std::string payloadJson) override;
  void emitTo(const EventTarget& target, std::string_view event, std::string payloadJson) override;
  EventId listenNative(std::string event, EventTarget target, NativeHandler handler) override;
  void unlistenNative(EventId id) override;

  // One emission: the payload text is shared by every page's script and every native listener.
  void emitFiltered(std::string_view event, const std::string& payloadJson,
                    const TargetFilter& filter);
  // Whether some page listens to the event with one of these exact targets.
  bool hasPageListener(std::string_view event, std::span<const EventTarget> targets) const;
  // A web view whose page may listen from now on.
  void openWebview(const std::string& webviewLabel);
  // The web view shows a new document: the listeners of the one it replaced can never fire
  // again. The web view stays open for the new document's listeners.
  void replaceDocument(std::string_view webviewLabel);
  // The web view is gone, and its page with it: its listeners can never fire again, and a late
  // listen or unlisten from it fails.
  void forgetWebview(std::string_view webviewLabel);

 private:
  struct NativeListener {
    std::string event;
    EventTarget target;
    std::shared_ptr<const NativeHandler> handler;
  };
  // Event name to listener ids (ascending: the order the handlers run) and their targets.
  using EventListeners = std::map<std::string, std::map<EventId, EventTarget>, std::less<>>;

  void evaluate(const std::string& webviewLabel, std::string script);
  void notifyNative(std::string_view event, const std::string& payloadJson,
                    const TargetFilter& filter);

  platform::EventLoop& loop_;
  ScriptRunner& scripts_;
  std::atomic<EventId> nextId_{0};
  // Held while a page's scripts are queued, so their order matches the table's.
  mutable std::mutex pageMutex_;
  // By web-view label; a web view is here from openWebview() to forgetWebview().
  std::map<std::string, EventListeners, std::less<>> pageListeners_;
  std::mutex nativeMutex_;
  std::map<EventId, NativeListener> nativeListeners_;
};

}  // namespace zora::services::core
