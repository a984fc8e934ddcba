#pragma once
// Fresh directories with unguessable names, for work that must not meet anything left over.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zora {

// Creates `parent`/`prefix` followed by 6 random letters and digits, a name that did not exist,
// accessible to its owner only. Fails with the system's message.
std::expected<std::filesystem::path, std::string> makeUniqueDirectory(
    const std::filesystem::path& parent, std::string_view prefix);

}  // namespace zora
