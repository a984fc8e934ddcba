#include "services/shell/child_forwarding.h"

#include "bridge/json_text.h"

namespace zora::services::shell {

nlohmann::ordered_json exitStatusJson(const ExitStatus& status) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["code"] = status.code ? nlohmann::ordered_json(*status.code) : nullptr;
  json["signal"] = status.signal ? nlohmann::ordered_json(*status.signal) : nullptr;
  return json;
}

std::string childEventMessage(const ChildEvent& event, const OutputMode& output) {
  static constexpr std::string_view kNames[] = {"Stdout", "Stderr", "Error", "Terminated"};
  std::string_view name = kNames[static_cast<int>(event.kind)];
  std::string payload;
  switch (event.kind) {
    case ChildEvent::Kind::Stdout:
    case ChildEvent::Kind::Stderr:
      if (auto converted = output.toJson(event.data)) {
        payload = std::move(*converted);
      } else {
        name = kNames[static_cast<int>(ChildEvent::Kind::Error)];
        payload = jsonStringLiteral(converted.error());
      }
      break;
    case ChildEvent::Kind::Error:
      payload = jsonStringLiteral(event.data);
      break;
    case ChildEvent::Kind::Terminated:
      payload = jsonText(exitStatusJson(event.status));
      break;
  }
  return R"({"event":")" + std::string(name) + R"(","payload":)" + payload + "}";
}

// A send itself cannot fail: the bridge queues the message for the page to fetch. What can go is
// the page, and a message for a page that is gone would wait in the queue for ever; so delivery
// ends with the page, and nothing retries or spins.
void forwardChildEvents(ChildStream& stream, ChildRegistry& children, std::uint32_t pid,
                        const OutputMode& output, const PageChannel& channel,
                        const PagePresent& pagePresent, std::stop_token stop) {
  while (auto event = stream.next(stop)) {
    if (event->kind == ChildEvent::Kind::Terminated) children.remove(pid);
    if (pagePresent()) channel.send(CommandResponse::jsonText(childEventMessage(*event, output)));
  }
}

}  // namespace zora::services::shell
