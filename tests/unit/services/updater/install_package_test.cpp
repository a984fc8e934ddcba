// The installation as the updater's commands call it: the application's temporary folder holds
// the working directories, and the real file system and runner do the work.

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "services/updater/install.h"
#include "tests/unit/services/updater/bundle_fixture.h"

namespace zora::services::updater {
namespace {

using testing::bundlePackage;
using testing::bundleState;
using testing::kNewBundle;
using testing::kOldBundle;
using zora::testing::namesIn;
using zora::testing::TemporaryDirectory;

TEST(InstallPackage, MakesItsWorkingDirectoriesInTheApplicationsTemporaryFolder) {
  TemporaryDirectory root;
  const auto bundle = root.path() / "Apps" / "X.app";
  const auto temp = root.path() / "temp";
  testing::writeBundle(bundle, kOldBundle);
  platform::headless::HeadlessPlatform platform;
  app::AppContext context = app::productContext();
  context.directories.temp = temp;
  app::Application application(platform, std::move(context), "test-invoke-key-0123",
                               app::SetupHook{}, app::RunEventCallback{});

  // While the folder does not exist, no working directory can be made.
  auto refused = installPackage(bundlePackage("X.app", kNewBundle), bundle, application);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "No such file or directory");
  EXPECT_EQ(bundleState(bundle), "old");

  std::filesystem::create_directory(temp);
  ASSERT_TRUE(installPackage(bundlePackage("Other.app", kNewBundle), bundle, application));
  EXPECT_EQ(bundleState(bundle), "new");
  EXPECT_TRUE(namesIn(temp).empty());
  EXPECT_EQ(namesIn(root.path()), (std::set<std::string>{"Apps", "temp"}));
}

}  // namespace
}  // namespace zora::services::updater
