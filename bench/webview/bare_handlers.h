#pragma once
// The bare handlers the bridge is measured against: they answer the same kind of call at once,
// with the answers the bridge gives, and with none of its work in between (no parsing, no invoke
// key, no grant, no dispatch).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace zora::bench {

using Bytes = std::vector<std::uint8_t>;

// What `app|version` answers in this product.
inline constexpr std::string_view kVersionJson = "\"1.0.0\"";
inline constexpr std::size_t kRawAnswerSize = 1024 * 1024;

// The raw answer both the bridge's bench command and the bare handler send, made at its first
// use: a start-up run, which the bare program makes without it, never pays for it.
const Bytes& rawAnswer();

// The bare scheme calls: "/version", answered as the bridge answers a JSON value, and "/bytes",
// answered as it answers raw bytes.
bool isBareCall(std::string_view path);
platform::SchemeResponse bareSchemeAnswer(std::string_view path);

// A control answer: an empty 204 the page may read.
platform::SchemeResponse bareNoContent();

// Posted messages "bare:<id> ...": the script that hands the version to the page's bare callback
// <id>; nothing for any other text.
inline constexpr std::string_view kBareMessagePrefix = "bare:";
std::optional<std::string> bareMessageAnswer(std::string_view text);

}  // namespace zora::bench
