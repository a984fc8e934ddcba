// URLs from any text, alone and against a base: a parsed URL's text parses back to the same URL,
// and its parts are slices of that text.

#include "fuzz/fuzz_input.h"
#include "support/url.h"

namespace {

void checkRoundTrip(const zora::url::Url& url) {
  auto again = zora::url::Url::parse(url.href());
  ZORA_FUZZ_REQUIRE(again && again->href() == url.href());
  ZORA_FUZZ_REQUIRE(url.href().starts_with(url.protocol()));
  ZORA_FUZZ_REQUIRE(url.href().find(url.pathname()) != std::string::npos);
  (void)url.origin();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [input, baseText] = zora::fuzz::splitAt(zora::fuzz::textOf(data, size));
  auto url = zora::url::Url::parse(input);
  if (url) checkRoundTrip(*url);
  if (auto base = zora::url::Url::parse(baseText)) {
    if (auto relative = zora::url::Url::parse(input, &*base)) checkRoundTrip(*relative);
  }
  return 0;
}
