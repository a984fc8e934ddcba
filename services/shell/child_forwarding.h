#pragma once
// Delivering a spawned program's events to the page: each event in its page form on the page
// channel, the program taken out of the registry before the page hears that it ended.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>

#include "bridge/page_channel.h"
#include "services/shell/child_registry.h"
#include "services/shell/child_stream.h"
#include "services/shell/output_mode.h"

namespace zora::services::shell {

// {"code": ..., "signal": ...}, each a number or null.
nlohmann::ordered_json exitStatusJson(const ExitStatus& status);

// {"event": ..., "payload": ...} as JSON text: output in the form `output` gives, a line that does
// not decode turned into an Error event with the decoder's text.
std::string childEventMessage(const ChildEvent& event, const OutputMode& output);

// Whether the page that holds the channel is still there.
using PagePresent = std::function<bool()>;

// Takes every event of the stream until its last and sends it while the page is there; after
// that, events are taken and dropped, so the program is never held up by a page that is gone.
// `stop` as ChildStream::next() takes it.
void forwardChildEvents(ChildStream& stream, ChildRegistry& children, std::uint32_t pid,
                        const OutputMode& output, const PageChannel& channel,
                        const PagePresent& pagePresent, std::stop_token stop);

}  // namespace zora::services::shell
