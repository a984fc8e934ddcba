#pragma once
// The native icon names menu items may carry (the macOS system image names) and the
// freedesktop icon-theme name that shows the same thing here, where the theme has one.

#include <optional>
#include <string_view>

namespace zora::platform {

bool isNativeIconName(std::string_view name);

// The freedesktop name for a native icon name; nullopt when the theme has no counterpart (the
// item then shows no icon) or the name is not a native one.
std::optional<std::string_view> freedesktopIconName(std::string_view nativeName);

}  // namespace zora::platform
