#pragma once
// The posted-message transport: the text the page posts to the "ipc" message handler, read into
// a command call.

#include <expected>
#include <string>
#include <string_view>

#include "bridge/command.h"

namespace zora {

// `pageUrl` is the posting web view's current page URL, the call's origin.
std::expected<CommandRequest, std::string> parsePostedMessage(std::string_view text,
                                                              std::string pageUrl);

// The script that reports a message the native side could not read in the page's console.
std::string consoleErrorScript(std::string_view error);

}  // namespace zora
