#pragma once
// The application's event bus as services see it: page listeners registered by the event
// service, native listeners, and emissions to all of them or to one target.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace zora {

// Which window, web view or window-with-web-view a listener or an emission is about.
struct EventTarget {
  enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
  Kind kind = Kind::Any;
  std::string label;  // empty for Any and App

  bool operator==(const EventTarget&) const = default;
};

// From one counter per application, shared by page and native listeners.
using EventId = std::uint32_t;

// What a native listener receives: the payload as the JSON text every listener shares.
struct EmittedEvent {
  std::string_view name;
  std::string_view payloadJson;
};

class EventBus {
 public:
  using NativeHandler = std::function<void(const EmittedEvent&)>;
  virtual ~EventBus() = default;

  // Registers a page listener of one web view: the page gets its record (handler `handlerId`,
  // a callback id of that page) and the native side remembers it under the web view's label.
  // Fails with "webview not found" when that web view is gone.
  virtual std::expected<EventId, std::string> listen(const std::string& webviewLabel,
                                                     const std::string& event,
                                                     const EventTarget& target,
                                                     std::uint32_t handlerId) = 0;
  // Removes the calling page's record and forgets the id in every web view. Fails with
  // "webview not found" when the calling web view is gone.
  virtual std::expected<void, std::string> unlisten(const std::string& webviewLabel,
                                                    const std::string& event, EventId id) = 0;

  // To every listener of the event. The payload is JSON text (jsonText()), inserted into page
  // scripts as is.
  virtual void emit(std::string_view event, std::string payloadJson) = 0;
  // To the listeners whose target the given target reaches; "Any" listeners always hear it.
  virtual void emitTo(const EventTarget& target, std::string_view event,
                      std::string payloadJson) = 0;

  virtual EventId listenNative(std::string event, EventTarget target, NativeHandler handler) = 0;
  virtual void unlistenNative(EventId id) = 0;
};

}  // namespace zora
