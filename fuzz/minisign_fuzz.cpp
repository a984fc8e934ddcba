// Minisign public keys, signatures and their base64 forms from any text, verified over any data:
// nothing crashes, and a signature that verifies its data never verifies that data changed.

#include <vector>

#include "fuzz/fuzz_input.h"
#include "support/minisign.h"

namespace minisign = zora::minisign;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [keyText, rest] = zora::fuzz::splitAt(zora::fuzz::textOf(data, size));
  auto [signatureText, signed_] = zora::fuzz::splitAt(rest);
  const std::vector<std::uint8_t> content(signed_.begin(), signed_.end());

  (void)minisign::decodeBase64Text(keyText);
  (void)minisign::verifyBase64(content, signatureText, keyText);

  auto key = minisign::PublicKey::parse(keyText);
  auto signature = minisign::Signature::parse(signatureText);
  if (!key || !signature) return 0;
  if (minisign::verify(*key, content, *signature)) {
    auto changed = content;
    changed.push_back(0);
    ZORA_FUZZ_REQUIRE(!minisign::verify(*key, changed, *signature));
  }
  return 0;
}
