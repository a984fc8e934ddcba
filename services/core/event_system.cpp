/*
 * Keeps two listener tables, one for pages and one for native handlers, and delivers each emission
 * to both. For pages, the table decides which ids an event reaches, while the handlers live in the
 * page and are run by scripts posted to the event loop. Page state is guarded by pageMutex_ and
 * native state by nativeMutex_, and no method holds both at once. Both tables draw their ids from
 * one counter. A web view must be opened before its page can listen.
 */
#include "services/core/event_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "bridge/json_text.h"

namespace zora::services::core {
namespace {

constexpr std::string_view kWebviewNotFound = "webview not found";

// Event saved, id 7, target kind Any and handler 3 give the arguments "saved", 7, {"kind":"Any"},
// 3. The format string has no quotes around the name because jsonStringLiteral supplies them.
std::string addListenerScript(const std::string& event, EventId id, const EventTarget& target,
                              std::uint32_t handlerId) {
  return fmt::format("window.__internal_unstable_listeners_add__({}, {}, {}, {})",
                     jsonStringLiteral(event), id, jsonText(toJson(target)), handlerId);
}

std::string removeListenerScript(const std::string& event, EventId id) {
  return fmt::format("window.__internal_unstable_listeners_remove__({}, {})",
                     jsonStringLiteral(event), id);
}

// The part of an emission's script every page shares; the name rule keeps the name safe
// between single quotes.
std::string dispatchScriptHead(std::string_view event, const std::string& payloadJson) {
  std::string head = "window.__internal_unstable_listeners_function_id__({event: '";
  // The fixed text appended below is 16 characters, so the extra 32 covers it and the appends do
  // not reallocate.
  head.reserve(head.size() + event.size() + payloadJson.size() + 32);
  // The payload goes in as it is, since JSON text serves as a script expression. Event saved with
  // payload 1 ends in {event: 'saved', payload: 1}, [ and the caller adds the ids and the closing
  // brackets.
  head.append(event).append("', payload: ").append(payloadJson).append("}, [");
  return head;
}

}  // namespace

// The job owns copies of the label and script, as the caller's strings may be gone when it runs.
// The reference capture names the runner itself, so the runner must outlive queued jobs but this
// object need not. The lambda is mutable so that it can move the script out.
void EventSystem::evaluate(const std::string& webviewLabel, std::string script) {
  loop_.post([&scripts = scripts_, webviewLabel, script = std::move(script)]() mutable {
    scripts.evaluate(webviewLabel, std::move(script));
  });
}

std::expected<EventId, std::string> EventSystem::listen(const std::string& webviewLabel,
                                                        const std::string& event,
                                                        const EventTarget& target,
                                                        std::uint32_t handlerId) {
  std::lock_guard lock(pageMutex_);
  // Looked up, never created: a listen that arrives after its web view went must not bring the
  // table back.
  auto page = pageListeners_.find(webviewLabel);
  if (page == pageListeners_.end()) return std::unexpected(std::string(kWebviewNotFound));
  // Relaxed order is enough: the counter only has to give out different numbers, and the tables
  // are synchronised by their mutexes.
  const EventId id = nextId_.fetch_add(1, std::memory_order_relaxed);
  // Queued under the lock, before the table entry exists. An emission needs the same lock to see
  // the entry, so its dispatch script is queued behind this one and the page already has the
  // listener when it runs.
  evaluate(webviewLabel, addListenerScript(event, id, target, handlerId));
  page->second[event].emplace(id, target);
  return id;
}

std::expected<void, std::string> EventSystem::unlisten(const std::string& webviewLabel,
                                                       const std::string& event, EventId id) {
  std::lock_guard lock(pageMutex_);
  // Only a web view that is not open makes this fail. An event or id that no table holds still
  // succeeds.
  if (!pageListeners_.contains(webviewLabel)) return std::unexpected(std::string(kWebviewNotFound));
  evaluate(webviewLabel, removeListenerScript(event, id));
  // The id is dropped from whichever web view's table holds it under this event name, the caller's
  // or another's.
  for (auto& [label, events] : pageListeners_) {
    auto listeners = events.find(event);
    if (listeners == events.end()) continue;
    listeners->second.erase(id);
    // Dropping the empty inner map keeps events without listeners out of the table. The loop walks
    // the outer map, so this erase does not disturb it.
    if (listeners->second.empty()) events.erase(listeners);
  }
  return {};
}

void EventSystem::emit(std::string_view event, std::string payloadJson) {
  emitFiltered(event, payloadJson, std::nullopt);
}

void EventSystem::emitTo(const EventTarget& target, std::string_view event,
                         std::string payloadJson) {
  emitFiltered(event, payloadJson, filterFor(target));
}

// Pages are served first, and the page lock is released before the native handlers run. A handler
// that calls back into listen or emit would otherwise block on pageMutex_.
void EventSystem::emitFiltered(std::string_view event, const std::string& payloadJson,
                               const TargetFilter& filter) {
  {
    std::lock_guard lock(pageMutex_);
    std::string head;
    for (const auto& [label, events] : pageListeners_) {
      auto listeners = events.find(event);
      if (listeners == events.end()) continue;
      std::string ids;
      for (const auto& [id, target] : listeners->second) {
        // With listeners 2, 5 and 9, of which the filter drops 5, ids becomes 2,9.
        if (passes(filter, target)) ids += fmt::format("{}{}", ids.empty() ? "" : ",", id);
      }
      if (ids.empty()) continue;
      // Built at the first page that needs it and reused for the others, so an emission that
      // reaches no page never copies the payload into a script.
      if (head.empty()) head = dispatchScriptHead(event, payloadJson);
      evaluate(label, head + ids + "])");
    }
  }
  notifyNative(event, payloadJson, filter);
}

// Targets are compared for equality here, unlike in passes(): a listener with the target Any
// counts only if Any is itself among the targets.
bool EventSystem::hasPageListener(std::string_view event,
                                  std::span<const EventTarget> targets) const {
  std::lock_guard lock(pageMutex_);
  for (const auto& [label, events] : pageListeners_) {
    auto listeners = events.find(event);
    if (listeners == events.end()) continue;
    for (const auto& [id, target] : listeners->second) {
      if (std::ranges::find(targets, target) != targets.end()) return true;
    }
  }
  return false;
}

void EventSystem::openWebview(const std::string& webviewLabel) {
  std::lock_guard lock(pageMutex_);
  // An existing entry is left alone, so opening the same label twice keeps the listeners it has.
  pageListeners_.try_emplace(webviewLabel);
}

void EventSystem::replaceDocument(std::string_view webviewLabel) {
  std::lock_guard lock(pageMutex_);
  if (auto found = pageListeners_.find(webviewLabel); found != pageListeners_.end()) {
    found->second.clear();
  }
}

void EventSystem::forgetWebview(std::string_view webviewLabel) {
  std::lock_guard lock(pageMutex_);
  if (auto found = pageListeners_.find(webviewLabel); found != pageListeners_.end()) {
    pageListeners_.erase(found);
  }
}

EventId EventSystem::listenNative(std::string event, EventTarget target, NativeHandler handler) {
  const EventId id = nextId_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(nativeMutex_);
  // The handler is held through a shared pointer so that notifyNative can copy the pointer under
  // the lock and call it afterwards. One that is removed in between stays alive until that
  // emission is done with it.
  nativeListeners_.emplace(
      id, NativeListener{std::move(event), std::move(target),
                         std::make_shared<const NativeHandler>(std::move(handler))});
  return id;
}

void EventSystem::unlistenNative(EventId id) {
  std::lock_guard lock(nativeMutex_);
  // An unknown id is ignored. An emission that has already collected the handler may still call it
  // after this returns.
  nativeListeners_.erase(id);
}

// Handlers run outside the lock, so they may listen, unlisten and emit themselves.
void EventSystem::notifyNative(std::string_view event, const std::string& payloadJson,
                               const TargetFilter& filter) {
  std::vector<std::shared_ptr<const NativeHandler>> handlers;
  {
    std::lock_guard lock(nativeMutex_);
    for (const auto& [id, listener] : nativeListeners_) {
      if (listener.event == event && passes(filter, listener.target)) {
        handlers.push_back(listener.handler);
      }
    }
  }
  const EmittedEvent emitted{event, payloadJson};
  // The calls run one after another on the emitting thread, in ascending id order, and emit
  // returns only after the last of them.
  for (const auto& handler : handlers) (*handler)(emitted);
}

}  // namespace zora::services::core
