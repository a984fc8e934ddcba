// The text decoders on any bytes: every encoding's decoder gives well-formed UTF-8.

#include "fuzz/fuzz_input.h"
#include "support/text_encoding.h"
#include "support/utf8.h"

namespace encoding = zora::text_encoding;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the encoding, the rest is decoded.
  const auto labels = encoding::allLabels();
  const auto& label = labels[data[0] % labels.size()];
  auto decoder = encoding::Encoding::forLabel(label.label);
  ZORA_FUZZ_REQUIRE(decoder.has_value());
  auto text = decoder->decode(zora::fuzz::bytesOf(data + 1, size - 1));
  ZORA_FUZZ_REQUIRE(zora::utf8::validate(text).has_value());
  return 0;
}
