// The platform names the updater looks manifests up by, and where an installation goes.

#include "services/updater/platform_identity.h"

#include <gtest/gtest.h>

#include "services/updater/bundle_path.h"

namespace zora::services::updater {
namespace {

// Checks the names of a target's operating system and architecture together with the key that
// joins them by a dash, then the rule that turns an executable's path into the place an update
// goes. The tests are tables of fixed values, and the paths are plain text that no test creates on
// disk.
TEST(UpdaterPlatformIdentity, NamesTheTargetsOperatingSystemAndArchitecture) {
  struct Case {
    UpdaterTarget target;
    std::string_view os;
    std::string_view arch;
    std::string key;
  };
  const Case cases[] = {
      {{acl::TargetPlatform::Linux, TargetArch::X86_64}, "linux", "x86_64", "linux-x86_64"},
      {{acl::TargetPlatform::MacOS, TargetArch::Aarch64}, "darwin", "aarch64", "darwin-aarch64"},
      {{acl::TargetPlatform::Windows, TargetArch::X86}, "windows", "i686", "windows-i686"},
      {{acl::TargetPlatform::Linux, TargetArch::Arm}, "linux", "armv7", "linux-armv7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(targetOs(c.target), c.os);
    EXPECT_EQ(targetArch(c.target), c.arch);
    EXPECT_EQ(platformKey(c.target), c.key);
  }
}

TEST(UpdaterPlatformIdentity, ThisBuildIsLinuxOnX86_64) {
  // A default-constructed target must give the same key as the explicit Linux and X86_64 row
  // above.
  EXPECT_EQ(platformKey(UpdaterTarget{}), "linux-x86_64");
}

TEST(UpdaterBundlePath, IsTheBundleAroundContentsMacOsOrElseTheExecutablesDirectory) {
  // Where the text contains Contents/MacOS, the result lies two levels above the executable's
  // directory: /a/Contents/MacOSX/b goes up to /a/Contents. Otherwise it is that directory itself.
  const std::pair<std::string, std::string> found[] = {
      {"/Applications/Zoraradod.app/Contents/MacOS/ze-dodur-urirozo",
       "/Applications/Zoraradod.app"},
      {"/Users/a/Tom's Apps/X.app/Contents/MacOS/x", "/Users/a/Tom's Apps/X.app"},
      {"/opt/zora/bin/ze-dodur-urirozo", "/opt/zora/bin"},
      // The rule looks at the text of the path, wherever it occurs.
      {"/a/Contents/MacOSX/b/ze", "/a/Contents"},
      {"/ze", "/"},
      {"build/ze", "build"},
  };
  for (const auto& [executable, bundle] : found) {
    auto path = bundlePathOf(executable);
    ASSERT_TRUE(path) << executable << ": " << path.error();
    EXPECT_EQ(path->string(), bundle) << executable;
  }
  // None of these leaves a directory to return. Contents/MacOS/ze has one, but two levels above it
  // the relative path is used up.
  for (const std::string executable : {"", "/", "ze", "Contents/MacOS/ze"}) {
    auto path = bundlePathOf(executable);
    // The message is evaluated only if the assertion fails, which is when path holds a value to
    // print.
    ASSERT_FALSE(path) << executable << " gave " << path->string();
    EXPECT_EQ(path.error(), "Failed to determine updater package extract path.") << executable;
  }
}

}  // namespace
}  // namespace zora::services::updater
