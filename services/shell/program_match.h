#pragma once
// Matching a page's request against the allowed programs: the entry named, the sidecar flag, and
// the arguments its rules let through, with the texts that say why a request does not match.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/json_read.h"
#include "services/shell/allowed_program.h"

namespace zora::services::shell {

// The page's arguments: none (JSON null), one text, or a list of texts.
using ArgumentForm = std::variant<std::monostate, std::string, std::vector<std::string>>;

std::expected<ArgumentForm, std::string> readArgumentForm(const PageJson& value);

struct MatchedProgram {
  const AllowedProgram* entry;
  std::vector<std::string> arguments;
};

// The first entry named `name` and the arguments it admits from `form`; `sidecar` is whether
// the page asked for an external program. The result points into `programs`.
std::expected<MatchedProgram, std::string> matchProgram(std::span<const AllowedProgram> programs,
                                                        std::string_view name,
                                                        const ArgumentForm& form, bool sidecar);

}  // namespace zora::services::shell
