#include "services/log/log_service.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/application.h"
#include "app/product_config.h"
#include "platform/headless/headless_platform.h"
#include "support/log.h"

namespace zora::services::log {
namespace {

namespace fs = std::filesystem;

class LogServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zora::log::uninstallSinkForTests();
    std::string pattern = (fs::temp_directory_path() / "zora-logsvc-XXXXXX").string();
    home_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    zora::log::uninstallSinkForTests();
    fs::remove_all(home_);
  }

  app::AppContext context() const {
    app::AppContext c = app::productContext();
    c.directories.home = home_;
    c.directories.variables.clear();
    return c;
  }

  fs::path home_;
  platform::headless::HeadlessPlatform platform_;
};

TEST_F(LogServiceTest, RoutesNativeRecordsIntoTheApplicationLogFile) {
  app::Application app(platform_, context(), "key", {}, {});
  ASSERT_TRUE(app.registerService(makeLogService({destination::AppLogFolder{}})));
  zora::log::info(zora::log::kCoreTarget, "started");
  zora::log::error(zora::log::kUpdaterTarget, "no update");

  std::ifstream file(home_ / ".local/share/dav.uvarez.adida/logs/Zoraradod.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line.substr(22));
  EXPECT_EQ(lines, (std::vector<std::string>{"[app::core][INFO] started",
                                             "[app::updater][ERROR] no update"}));
}

TEST_F(LogServiceTest, AnExplicitFolderAndFileName) {
  app::Application app(platform_, context(), "key", {}, {});
  ASSERT_TRUE(app.registerService(makeLogService({destination::Folder{home_ / "x", "named"}})));
  zora::log::warn("t", "m");
  EXPECT_TRUE(fs::exists(home_ / "x/named.log"));
}

TEST_F(LogServiceTest, ASecondSinkIsRefused) {
  app::Application app(platform_, context(), "key", {}, {});
  ASSERT_TRUE(app.registerService(makeLogService({destination::Stderr{}})));
  auto second = app.registerService(makeLogService({destination::Stderr{}}));
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "failed to initialize plugin `log`: attempted to set a logger after the logging system "
            "was already initialized");
}

}  // namespace
}  // namespace zora::services::log
