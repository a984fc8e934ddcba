// Base64 decoding of any text: what decodes must encode back to the very same text, since only
// the canonical form is accepted; and any bytes encode to a text that decodes to them.

#include "fuzz/fuzz_input.h"
#include "support/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto text = zora::fuzz::textOf(data, size);
  if (auto decoded = zora::base64::decode(text)) {
    ZORA_FUZZ_REQUIRE(zora::base64::encode(*decoded) == text);
  }
  auto encoded = zora::base64::encode(zora::fuzz::bytesOf(data, size));
  auto back = zora::base64::decode(encoded);
  ZORA_FUZZ_REQUIRE(back && std::equal(back->begin(), back->end(), data, data + size) &&
                    back->size() == size);
  return 0;
}
