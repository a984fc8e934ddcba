#pragma once
// Filling a page script's placeholders: each token is a bare identifier that stands where a JSON
// literal belongs, and every occurrence is replaced by that literal.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zora {

using TemplateValues = std::vector<std::pair<std::string_view, nlohmann::json>>;

std::string fillTemplate(std::string_view script, const TemplateValues& values);

// Wraps a script in a function that runs at once, so its names stay its own.
std::string wrapInFunction(std::string_view script);

}  // namespace zora
