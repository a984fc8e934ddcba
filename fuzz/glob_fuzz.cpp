// Wildcard matching of any pattern against any text, without a crash or a runaway; and a UTF-8
// text with its special characters escaped matches itself, and "*" matches everything.

#include <string>

#include "fuzz/fuzz_input.h"
#include "support/glob.h"
#include "support/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [pattern, text] = zora::fuzz::splitAt(zora::fuzz::textOf(data, size));
  (void)zora::glob::matches(pattern, text);
  if (!zora::utf8::validate(text)) return 0;
  std::string escaped;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') escaped += '\\';
    escaped += c;
  }
  ZORA_FUZZ_REQUIRE(zora::glob::matches(escaped, text));
  ZORA_FUZZ_REQUIRE(zora::glob::matches("*", text));
  return 0;
}
