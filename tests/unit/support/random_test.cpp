#include "support/random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zora::random {
namespace {

// getrandom may return fewer bytes than asked for large buffers; the whole buffer must be filled.
TEST(RandomFill, FillsLargeBuffersToTheEnd) {
  std::vector<std::uint8_t> buffer(64 * 1024 * 1024 + 3, 0);
  ASSERT_TRUE(fill(buffer));
  const auto tail = std::span(buffer).last(64);
  EXPECT_TRUE(std::ranges::any_of(tail, [](std::uint8_t byte) { return byte != 0; }));
}

}  // namespace
}  // namespace zora::random
