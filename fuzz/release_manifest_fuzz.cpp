// The update manifest from any text: a manifest is read or refused with a reason, never half
// read; a read manifest answers for any platform key, and its debug description is one line of
// valid UTF-8 whatever the server sent.

#include "fuzz/fuzz_input.h"
#include "services/updater/json_with_repeats.h"
#include "services/updater/release_manifest.h"
#include "support/utf8.h"

namespace updater = zora::services::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = updater::parseJsonWithRepeats(zora::fuzz::textOf(data, size));
  if (!document) return 0;
  auto manifest = updater::ReleaseManifest::read(*document);
  if (!manifest) {
    ZORA_FUZZ_REQUIRE(!manifest.error().empty());
    return 0;
  }
  for (std::string_view key : {"linux-x86_64", "darwin-aarch64", ""}) {
    if (auto entry = manifest->entryFor(key)) ZORA_FUZZ_REQUIRE(!entry->url.empty());
  }
  auto description = manifest->describe();
  ZORA_FUZZ_REQUIRE(zora::utf8::validate(description).has_value());
  ZORA_FUZZ_REQUIRE(description.find('\n') == std::string::npos);
  return 0;
}
