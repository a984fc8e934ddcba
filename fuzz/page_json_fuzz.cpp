// A page's JSON read as typed values, a window description, a web view's options and a colour:
// any JSON gives a value or a type error, and a colour read back from its "#rrggbbaa" text is the
// same colour.

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json_read.h"
#include "bridge/window_spec_json.h"
#include "fuzz/fuzz_input.h"

namespace {

template <class T>
void readAs(const zora::PageJson& value) {
  auto read = zora::readJson<T>(value);
  if (!read) ZORA_FUZZ_REQUIRE(!read.error().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto page = zora::PageJson::parse(zora::fuzz::textOf(data, size), nullptr, false);
  if (page.is_discarded()) return 0;
  readAs<bool>(page);
  readAs<std::string>(page);
  readAs<double>(page);
  readAs<std::uint8_t>(page);
  readAs<std::int32_t>(page);
  readAs<std::uint32_t>(page);
  readAs<std::uint64_t>(page);
  readAs<std::optional<std::vector<std::string>>>(page);
  readAs<std::map<std::string, std::int64_t>>(page);

  const nlohmann::json sorted = page;
  (void)zora::windowSpecFromJson(sorted);
  (void)zora::webViewSpecFromJson(sorted);
  if (auto color = zora::colorFromJson(sorted)) {
    auto text = fmt::format("#{:02x}{:02x}{:02x}{:02x}", color->red, color->green, color->blue,
                            color->alpha);
    auto again = zora::colorFromJson(nlohmann::json(text));
    ZORA_FUZZ_REQUIRE(again && *again == *color);
  }
  return 0;
}
