// Property lists, XML or binary, from any bytes: reading a string under a key never reads out of
// bounds or loops on cyclic or deeply nested objects, and a found string is well-formed UTF-8.

#include "fuzz/fuzz_input.h"
#include "support/plist.h"
#include "support/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::string_view key : {"CFBundleShortVersionString", "CFBundleExecutable"}) {
    auto value = zora::plist::readString(zora::fuzz::bytesOf(data, size), key);
    if (value) ZORA_FUZZ_REQUIRE(zora::utf8::validate(*value).has_value());
  }
  return 0;
}
