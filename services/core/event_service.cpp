/*
 * Turns four page commands into calls on the application's event bus. Each handler reads its
 * arguments one at a time and returns the first read error, so the bus is not touched until they
 * have all parsed. The web view label given to listen and unlisten comes from the invocation, not
 * from an argument the page writes. Emissions carry their payload as JSON text, made once here and
 * moved on.
 */
#include "services/core/event_service.h"

#include "bridge/arguments.h"
#include "services/core/event_name.h"
#include "services/core/event_target.h"

namespace zora::services::core {
namespace {

using nlohmann::json;
using Result = std::expected<json, std::string>;

// An absent payload is delivered as null; an object keeps its members in the page's order.
std::expected<std::string, std::string> payloadArgument(const Arguments& args) {
  // The outer result tells a failed read from a good one, the inner optional an absent payload
  // from a present one. Only absence falls back to null; a failed read is returned as an error.
  auto payload = args.optional<PageJson>("payload");
  if (!payload) return std::unexpected(payload.error());
  return jsonText(payload->value_or(nullptr));
}

Result listen(Invocation& call) {
  Arguments args(call);
  auto event = args.required<EventName>("event");
  if (!event) return std::unexpected(event.error());
  auto target = args.required<EventTarget>("target");
  if (!target) return std::unexpected(target.error());
  auto handler = args.required<std::uint32_t>("handler");
  if (!handler) return std::unexpected(handler.error());
  // The id answered here is what the page must give back to unlisten, together with the same event
  // name.
  auto id = call.app.events().listen(call.webviewLabel, event->value, *target, *handler);
  if (!id) return std::unexpected(id.error());
  return *id;
}

Result unlisten(Invocation& call) {
  Arguments args(call);
  auto event = args.required<EventName>("event");
  if (!event) return std::unexpected(event.error());
  auto id = args.required<EventId>("eventId");
  if (!id) return std::unexpected(id.error());
  if (auto done = call.app.events().unlisten(call.webviewLabel, event->value, *id); !done) {
    return std::unexpected(done.error());
  }
  return nullptr;
}

Result emit(Invocation& call) {
  Arguments args(call);
  auto event = args.required<EventName>("event");
  if (!event) return std::unexpected(event.error());
  auto payload = payloadArgument(args);
  if (!payload) return std::unexpected(payload.error());
  call.app.events().emit(event->value, std::move(*payload));
  return nullptr;
}

// The target is read before the event, so a call with both wrong is answered with the target's
// error.
Result emitTo(Invocation& call) {
  Arguments args(call);
  auto target = args.required<EventTarget>("target");
  if (!target) return std::unexpected(target.error());
  auto event = args.required<EventName>("event");
  if (!event) return std::unexpected(event.error());
  auto payload = payloadArgument(args);
  if (!payload) return std::unexpected(payload.error());
  call.app.events().emitTo(*target, event->value, std::move(*payload));
  return nullptr;
}

class EventService final : public ServicePlugin {
 public:
  EventService() : ServicePlugin("event") {}
  const CommandTable& commands() const override {
    // Built on the first call and kept, because the function returns a reference to it. Concurrent
    // first callers are fine, as the language initialises a local static once.
    static const CommandTable kCommands = {
        {"listen", valueCommand(CommandThread::Pool, listen)},
        {"unlisten", valueCommand(CommandThread::Pool, unlisten)},
        {"emit", valueCommand(CommandThread::Pool, emit)},
        {"emit_to", valueCommand(CommandThread::Pool, emitTo)},
    };
    return kCommands;
  }
};

}  // namespace

std::unique_ptr<ServicePlugin> makeEventService() {
  return std::make_unique<EventService>();
}

}  // namespace zora::services::core
