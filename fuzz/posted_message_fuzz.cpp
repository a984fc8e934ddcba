// The posted-message reader on any text: it gives a call or a reason, the call's payload can be
// written back as JSON, and the console script that reports a reason is one statement whatever
// the reason holds.

#include <string>

#include "bridge/message_transport.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = zora::fuzz::textOf(data, size);
  auto call = zora::parsePostedMessage(text, "http://127.0.0.1/");
  if (!call) {
    ZORA_FUZZ_REQUIRE(!call.error().empty());
    auto script = zora::consoleErrorScript(call.error());
    ZORA_FUZZ_REQUIRE(script.starts_with("console.error(\"") && script.ends_with("\")"));
    ZORA_FUZZ_REQUIRE(script.find('\n') == std::string::npos);
    return 0;
  }
  ZORA_FUZZ_REQUIRE(call->url == "http://127.0.0.1/");
  if (const auto* json = std::get_if<zora::PageJson>(&call->payload)) (void)json->dump();
  return 0;
}
