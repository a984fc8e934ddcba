// URL patterns from any text, matched against any URL: creating and matching never crash, and
// test and exec agree on every input.

#include "fuzz/fuzz_input.h"
#include "support/url_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [patternText, url] = zora::fuzz::splitAt(zora::fuzz::textOf(data, size));
  auto [urlText, baseText] = zora::fuzz::splitAt(url);
  std::optional<std::string_view> base;
  if (!baseText.empty()) base = baseText;
  auto pattern = zora::url::UrlPattern::create(patternText, base);
  if (!pattern) return 0;
  auto tested = pattern->test(urlText, base);
  auto executed = pattern->exec(urlText, base);
  ZORA_FUZZ_REQUIRE(tested.has_value() == executed.has_value());
  if (tested) ZORA_FUZZ_REQUIRE(*tested == executed->has_value());
  return 0;
}
