#pragma once
// Page scripts that follow the platform's shortcuts and double-click rule: the script's
// platform placeholder filled in for the system this build runs on.

#include <string>
#include <string_view>

namespace zora::services::core {

std::string platformPageScript(std::string_view script);

}  // namespace zora::services::core
