#pragma once
// The "ipc" scheme transport: reading a page's fetch into a command call, and the HTTP answers
// the page reads back.

#include <expected>

#include "bridge/command.h"
#include "platform/window.h"

namespace zora {

// A command call, or the answer to send at once (a refusal, the preflight, a wrong method).
std::expected<CommandRequest, platform::SchemeResponse> parseSchemeRequest(
    const platform::SchemeRequest& request);

// Status 200 with "Native-Response" "ok" or "error" and the answer's body and content type.
platform::SchemeResponse schemeAnswer(CommandResponse response);

// Status 500 with the text as a plain-text body.
platform::SchemeResponse schemeFailure(std::string text);

}  // namespace zora
