#pragma once
// The "ipc" scheme transport: reading a page's fetch into a command call, and the HTTP answers
// the page reads back.

#include <expected>
#include <string>
#include <string_view>

#include "bridge/command.h"
#include "platform/window.h"

namespace zora {

// The URL of a request's Origin header. A page sends the same header with every call, so the
// last one read is kept and the next call with that text skips the URL parser.
class OriginReader {
 public:
  std::expected<std::string, std::string> read(std::string_view origin);

 private:
  std::string lastOrigin_;
  std::string lastUrl_;
};

// A command call, or the answer to send at once (a refusal, the preflight, a wrong method). The
// call takes over the request's headers and body.
std::expected<CommandRequest, platform::SchemeResponse> parseSchemeRequest(
    platform::SchemeRequest request, OriginReader& origins);
std::expected<CommandRequest, platform::SchemeResponse> parseSchemeRequest(
    platform::SchemeRequest request);

// Status 200 with "Native-Response" "ok" or "error" and the answer's body and content type.
platform::SchemeResponse schemeAnswer(CommandResponse response);

// The end of a request dropped for a wrong invoke key: status 204, no body, nothing the page's
// bridge takes for an answer. The call stays pending in the page, which keeps using this
// transport (a network error would send it over to the message handler and resend the call).
platform::SchemeResponse schemeDropped();

// Status 500 with the text as a plain-text body.
platform::SchemeResponse schemeFailure(std::string text);

}  // namespace zora
