#pragma once
// Scripts the native side evaluates in a page to hand a value to one of its callbacks.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "bridge/command.h"

namespace zora {

// JSON objects and arrays longer than this are inserted as JSON.parse('...'), which pages parse
// faster than a big literal.
inline constexpr std::size_t kLargeJsonThreshold = 10240;
// The largest literal the page's script engine accepts.
inline constexpr std::size_t kMaxScriptLiteral = 1073741822;

// The JSON text as the script inserts it: unchanged, or JSON.parse('...') for a large object or
// array. Fails for a string too long to be a literal.
std::expected<std::string, std::string> scriptValue(const std::string& jsonText);

// Calls window["_<id>"] with the value if the page still has that callback, or warns in the
// console that it is gone.
std::string callbackCall(std::uint32_t callbackId, const std::string& scriptValue);

// The answer to a call: success to `callback`, errors to `error`; when the value cannot be put
// into a script, its failure goes to `error` instead. With a document token, the script hands the
// value to the page's `deliverAnswer`, which does nothing in any document but the one that has
// the token: a reload can overtake an answer on its way, and the next document must not receive
// it.
std::string answerScript(const CommandResponse& response, std::uint32_t callback,
                         std::uint32_t error, std::optional<std::uint32_t> document = {});

}  // namespace zora
