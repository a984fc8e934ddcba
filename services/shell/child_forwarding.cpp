#include "services/shell/child_forwarding.h"

namespace zora::services::shell {

nlohmann::ordered_json exitStatusJson(const ExitStatus& status) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["code"] = status.code ? nlohmann::ordered_json(*status.code) : nullptr;
  json["signal"] = status.signal ? nlohmann::ordered_json(*status.signal) : nullptr;
  return json;
}

nlohmann::ordered_json childEventMessage(const ChildEvent& event, const OutputMode& output) {
  static constexpr std::string_view kNames[] = {"Stdout", "Stderr", "Error", "Terminated"};
  nlohmann::ordered_json message = nlohmann::ordered_json::object();
  std::string_view name = kNames[static_cast<int>(event.kind)];
  nlohmann::ordered_json payload;
  switch (event.kind) {
    case ChildEvent::Kind::Stdout:
    case ChildEvent::Kind::Stderr:
      if (auto decoded = output.decode(event.data)) {
        payload = std::move(*decoded);
      } else {
        name = kNames[static_cast<int>(ChildEvent::Kind::Error)];
        payload = decoded.error();
      }
      break;
    case ChildEvent::Kind::Error:
      payload = event.data;
      break;
    case ChildEvent::Kind::Terminated:
      payload = exitStatusJson(event.status);
      break;
  }
  message["event"] = name;
  message["payload"] = std::move(payload);
  return message;
}

// A send itself cannot fail: the bridge queues the message for the page to fetch. What can go is
// the page, and a message for a page that is gone would wait in the queue for ever; so delivery
// ends with the page, and nothing retries or spins.
void forwardChildEvents(ChildStream& stream, ChildRegistry& children, std::uint32_t pid,
                        const OutputMode& output, const PageChannel& channel,
                        const PagePresent& pagePresent, std::stop_token stop) {
  while (auto event = stream.next(stop)) {
    if (event->kind == ChildEvent::Kind::Terminated) children.remove(pid);
    if (pagePresent()) channel.send(childEventMessage(*event, output));
  }
}

}  // namespace zora::services::shell
