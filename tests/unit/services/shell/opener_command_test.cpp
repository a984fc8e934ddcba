// The open-with names and the command lines that reach the system opener on each target.

#include "services/shell/opener_command.h"

#include <gtest/gtest.h>

namespace zora::services::shell {
namespace {

using Command = std::vector<std::string>;
using acl::TargetPlatform;

// Checks how an open-with name, a path and a target platform become the argument list of the
// system opener. findOpenWithProgram turns the name into a program or an error, and openerCommand
// combines that program, or none, with the path. This helper does the lookup for names that are
// expected to be known.
std::optional<OpenWithProgram> program(std::string_view name) {
  auto found = findOpenWithProgram(name);
  EXPECT_TRUE(found) << found.error();
  return *found;
}

TEST(OpenerCommand, TheSystemOpenerGetsThePathAsOneArgument) {
  // Blanks, quotes and shell syntax must come through unchanged in one element; added quoting or
  // splitting would break the comparison.
  const std::string path = "https://ab.example/a b;$(rm -rf ~)'\"";
  EXPECT_EQ(openerCommand(TargetPlatform::MacOS, path, std::nullopt),
            (Command{"/usr/bin/open", path}));
  EXPECT_EQ(openerCommand(TargetPlatform::Linux, path, std::nullopt), (Command{"xdg-open", path}));
}

TEST(OpenerCommand, NamedApplicationsOnEachTarget) {
  struct Case {
    std::string_view name;
    std::string_view macApplication;
    Command linux;
  };
  const std::vector<Case> cases = {
      {"open", "open", {"xdg-open", "p"}},
      {"start", "start", {"xdg-open", "p"}},
      {"xdg-open", "xdg-open", {"xdg-open", "p"}},
      {"gio", "gio", {"gio", "open", "p"}},
      {"gnome-open", "gnome-open", {"gnome-open", "p"}},
      {"kde-open", "kde-open", {"kde-open", "p"}},
      {"wslview", "wslview", {"wslview", "p"}},
      {"firefox", "Firefox", {"firefox", "p"}},
      {"chrome", "Google Chrome", {"google-chrome", "p"}},
      {"google chrome", "Google Chrome", {"google-chrome", "p"}},
      {"Google Chrome", "Google Chrome", {"google-chrome", "p"}},
      {"chromium", "Chromium", {"chromium", "p"}},
      {"Safari", "Safari", {"safari", "p"}},
      {"SAFARI", "Safari", {"safari", "p"}},
      {"safari", "Safari", {"safari", "p"}},
  };
  // macOS keeps one opener and names the application after "-a", while Linux runs a program of its
  // own for the name, with "gio" needing the extra word "open".
  for (const Case& c : cases) {
    const auto with = program(c.name);
    EXPECT_EQ(openerCommand(TargetPlatform::MacOS, "p", with),
              (Command{"/usr/bin/open", "p", "-a", std::string(c.macApplication)}))
        << c.name;
    EXPECT_EQ(openerCommand(TargetPlatform::Linux, "p", with), c.linux) << c.name;
  }
}

TEST(OpenerCommand, UnknownNamesAreRefusedAsSent) {
  // The third name is not trimmed, and the fourth only looks like Safari: its second letter has
  // other bytes.
  for (std::string_view name : {"Edge", "", "safari ", "Sаfari" /* Cyrillic а */}) {
    auto found = findOpenWithProgram(name);
    ASSERT_FALSE(found) << name;
    EXPECT_EQ(found.error(), "unknown program " + std::string(name));
  }
}

// A leading "-" gets "./" in front, so "-a" is sent as "./-a" and the opener reads a file name,
// while the real "-a" option still follows it.
TEST(OpenerCommand, APathThatLooksLikeAnOptionStaysAPath) {
  EXPECT_EQ(openerCommand(TargetPlatform::Linux, "--help", std::nullopt),
            (Command{"xdg-open", "./--help"}));
  EXPECT_EQ(openerCommand(TargetPlatform::MacOS, "-a", program("safari")),
            (Command{"/usr/bin/open", "./-a", "-a", "Safari"}));
  EXPECT_EQ(openerCommand(TargetPlatform::Linux, "--remote-debugging-port=9", program("chrome")),
            (Command{"google-chrome", "./--remote-debugging-port=9"}));
}

}  // namespace
}  // namespace zora::services::shell
