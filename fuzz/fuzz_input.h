#pragma once
// What every fuzz target shares: the input as text or bytes, split into parts where a target
// reads several inputs, and the check that stops the run when an invariant fails.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>

namespace zora::fuzz {

inline std::string_view textOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::span<const std::uint8_t> bytesOf(const std::uint8_t* data, std::size_t size) {
  return {data, size};
}

// The text before the first `separator` and the text after it; with no separator, the whole text
// and an empty rest. Seeds use a byte that the readers never need, so both parts stay free.
inline std::pair<std::string_view, std::string_view> splitAt(std::string_view text,
                                                             char separator = '\0') {
  auto at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + 1)};
}

// Stops the run with the failed invariant: libFuzzer saves the input as a crash.
[[noreturn]] inline void invariantFailed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant failed at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace zora::fuzz

#define ZORA_FUZZ_REQUIRE(condition) \
  ((condition) ? void() : ::zora::fuzz::invariantFailed(#condition, __FILE__, __LINE__))
