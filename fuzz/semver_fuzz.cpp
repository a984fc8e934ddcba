// Semantic versions from any text: a version's text reads back as an equal version, and the
// order is a total order (antisymmetric, consistent with equality) on any two texts.

#include "fuzz/fuzz_input.h"
#include "support/semver.h"

using zora::semver::Version;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [first, second] = zora::fuzz::splitAt(zora::fuzz::textOf(data, size));
  auto a = Version::parse(first);
  if (a) {
    auto again = Version::parse(a->toString());
    ZORA_FUZZ_REQUIRE(again && *again == *a && (*again <=> *a) == 0);
  }
  auto b = Version::parse(second);
  if (a && b) {
    auto forward = *a <=> *b;
    auto backward = *b <=> *a;
    ZORA_FUZZ_REQUIRE((forward < 0) == (backward > 0) && (forward == 0) == (backward == 0));
    ZORA_FUZZ_REQUIRE((forward == 0) == (*a == *b));
  }
  return 0;
}
