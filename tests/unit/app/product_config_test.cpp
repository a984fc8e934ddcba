#include "app/product_config.h"

#include <gtest/gtest.h>

namespace zora::app {
namespace {

TEST(ProductConfig, ServiceSettingsReadNullForAbsentNames) {
  AppConfig config = productConfig();
  EXPECT_TRUE(config.serviceSettings("process").is_null());
  EXPECT_TRUE(config.serviceSettings("log").is_null());
  EXPECT_EQ(config.serviceSettings("shell"), nlohmann::json({{"open", true}}));
}

}  // namespace
}  // namespace zora::app
