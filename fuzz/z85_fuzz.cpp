// Z85 encoding of any bytes: a length that is a multiple of 4 gives five characters of the
// alphabet for every four bytes, in order (equal groups encode alike); any other length fails.

#include <string_view>

#include "fuzz/fuzz_input.h"
#include "support/z85.h"

namespace {
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!?/*&<>()[]{}@%$#";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto encoded = zora::z85::encode(zora::fuzz::bytesOf(data, size));
  if (size % 4 != 0) {
    ZORA_FUZZ_REQUIRE(!encoded);
    return 0;
  }
  ZORA_FUZZ_REQUIRE(encoded && encoded->size() == size / 4 * 5);
  ZORA_FUZZ_REQUIRE(encoded->find_first_not_of(kAlphabet) == std::string::npos);
  // Each group of four bytes encodes on its own: the first group alone gives the first five.
  if (size >= 4) {
    auto first = zora::z85::encode(zora::fuzz::bytesOf(data, 4));
    ZORA_FUZZ_REQUIRE(first && *first == encoded->substr(0, 5));
  }
  return 0;
}
