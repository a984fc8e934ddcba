#include "services/shell/open_with.h"

#include <algorithm>
#include <array>

namespace zora::services::shell {
namespace {

// "open" and "start" are other systems' openers. On Linux "open" is the virtual-terminal
// launcher, which would run the path as a program, so both mean this system's opener here.
constexpr std::array<OpenWithProgram, 12> kPrograms{{
    {"open", "open", "xdg-open"},
    {"start", "start", "xdg-open"},
    {"xdg-open", "xdg-open", "xdg-open"},
    {"gio", "gio", "gio", "open"},
    {"gnome-open", "gnome-open", "gnome-open"},
    {"kde-open", "kde-open", "kde-open"},
    {"wslview", "wslview", "wslview"},
    {"firefox", "Firefox", "firefox"},
    {"chrome", "Google Chrome", "google-chrome"},
    {"google chrome", "Google Chrome", "google-chrome"},
    {"chromium", "Chromium", "chromium"},
    {"safari", "Safari", "safari"},
}};

// ASCII only, whatever the process locale: every accepted name is ASCII.
std::string lowerCase(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

}  // namespace

std::expected<OpenWithProgram, std::string> findOpenWithProgram(std::string_view name) {
  const std::string lower = lowerCase(name);
  auto found = std::ranges::find(kPrograms, lower, &OpenWithProgram::name);
  if (found == kPrograms.end()) return std::unexpected("unknown program " + std::string(name));
  return *found;
}

}  // namespace zora::services::shell
