// RFC 3339 date-times from any text: what parses has its fields in range and a display form.

#include "fuzz/fuzz_input.h"
#include "support/rfc3339.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = zora::rfc3339::DateTime::parse(zora::fuzz::textOf(data, size));
  if (!parsed) return 0;
  ZORA_FUZZ_REQUIRE(parsed->month >= 1 && parsed->month <= 12);
  ZORA_FUZZ_REQUIRE(parsed->day >= 1 && parsed->day <= 31);
  ZORA_FUZZ_REQUIRE(parsed->hour >= 0 && parsed->hour <= 23);
  ZORA_FUZZ_REQUIRE(parsed->minute >= 0 && parsed->minute <= 59);
  ZORA_FUZZ_REQUIRE(parsed->second >= 0 && parsed->second <= 59);
  ZORA_FUZZ_REQUIRE(parsed->nanosecond < 1'000'000'000u);
  ZORA_FUZZ_REQUIRE(parsed->offsetSeconds > -86400 && parsed->offsetSeconds < 86400);
  ZORA_FUZZ_REQUIRE(!parsed->toDisplayString().empty());
  return 0;
}
