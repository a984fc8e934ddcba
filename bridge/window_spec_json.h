#pragma once
// Reading a window description, a web view's options and colours from a page's JSON. Keys are
// camelCase, a few also in kebab-case; absent keys keep their defaults; unknown keys are ignored.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/window_spec.h"

namespace zora {

std::expected<platform::WindowSpec, std::string> windowSpecFromJson(const nlohmann::json& value);

// The options of a further web view; its place and size (`x`, `y`, `width`, `height`) are
// required. The label is the request's own, not an option.
std::expected<platform::WebViewSpec, std::string> webViewSpecFromJson(const nlohmann::json& value);

// A colour as "#rgb", "#rrggbb" or "#rrggbbaa", as [r, g, b] or [r, g, b, a], or as
// {"red", "green", "blue", "alpha"}.
std::expected<platform::Color, std::string> colorFromJson(const nlohmann::json& value);

// Anything but "transparent" and "overlay" (in any case) is the visible style.
platform::TitleBarStyle titleBarStyleFromText(std::string_view text);

}  // namespace zora
