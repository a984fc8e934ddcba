// Matching a page's request against an allowed program, both from any JSON: the first part is
// the grant's entry, the second the page's arguments. What a match lets through must follow the
// entry's rules: no arguments when it allows none, its fixed arguments as they stand, and a page
// argument only where a validator accepts it.

#include <optional>

#include "fuzz/fuzz_input.h"
#include "services/shell/allowed_program.h"
#include "services/shell/program_match.h"

namespace shell = zora::services::shell;

namespace {

void checkAgainstRules(const shell::AllowedProgram& entry, const shell::MatchedProgram& match) {
  ZORA_FUZZ_REQUIRE(match.entry == &entry);
  if (const bool* any = std::get_if<bool>(&entry.arguments)) {
    if (!*any) ZORA_FUZZ_REQUIRE(match.arguments.empty());
    return;
  }
  const auto& rules = std::get<std::vector<shell::ArgumentRule>>(entry.arguments);
  ZORA_FUZZ_REQUIRE(match.arguments.size() == rules.size());
  for (std::size_t i = 0; i < rules.size(); ++i) {
    if (const auto* fixed = std::get_if<std::string>(&rules[i])) {
      ZORA_FUZZ_REQUIRE(match.arguments[i] == *fixed);
    } else {
      ZORA_FUZZ_REQUIRE(
          std::get<shell::ArgumentValidator>(rules[i]).regex.isMatch(match.arguments[i]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto [entryText, argumentsText] = zora::fuzz::splitAt(zora::fuzz::textOf(data, size));
  auto entryJson = nlohmann::json::parse(entryText, nullptr, false);
  auto argumentsJson = zora::PageJson::parse(argumentsText, nullptr, false);
  if (entryJson.is_discarded() || argumentsJson.is_discarded()) return 0;

  auto folders = [](std::string_view variable) -> std::optional<std::string> {
    if (variable == "HOME") return "/home/fuzz";
    return std::nullopt;
  };
  auto entry = shell::readAllowedProgram(entryJson, folders);
  auto form = shell::readArgumentForm(argumentsJson);
  if (!entry || !form) return 0;
  const shell::AllowedProgram programs[] = {*entry};
  for (bool sidecar : {false, true}) {
    auto match = shell::matchProgram(programs, entry->name, *form, sidecar);
    if (match) {
      ZORA_FUZZ_REQUIRE(sidecar == entry->sidecar);
      checkAgainstRules(programs[0], *match);
    }
  }
  return 0;
}
