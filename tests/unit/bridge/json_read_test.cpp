// Reading the page's numbers as the integer types commands bind: the range of each type and the
// type's name in the message.

#include "bridge/json_read.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

template <class T>
std::string readAs(const PageJson& value) {
  auto read = readJson<T>(value);
  return read ? std::to_string(*read) : read.error();
}

TEST(JsonRead, IntegersStayInTheirTypesRange) {
  EXPECT_EQ(readAs<std::int8_t>(PageJson(-128)), "-128");
  EXPECT_EQ(readAs<std::int8_t>(PageJson(128)), "invalid value: integer `128`, expected i8");
  EXPECT_EQ(readAs<std::int16_t>(PageJson(-32769)),
            "invalid value: integer `-32769`, expected i16");
  EXPECT_EQ(readAs<std::uint8_t>(PageJson(-1)), "invalid value: integer `-1`, expected u8");
  EXPECT_EQ(readAs<std::uint16_t>(PageJson(65535)), "65535");
  EXPECT_EQ(readAs<std::uint64_t>(PageJson(18446744073709551615u)), "18446744073709551615");
  EXPECT_EQ(readAs<std::int64_t>(PageJson(18446744073709551615u)),
            "invalid value: integer `18446744073709551615`, expected i64");
  EXPECT_EQ(readAs<std::int32_t>(PageJson("1")), "invalid type: string \"1\", expected i32");
  EXPECT_EQ(readAs<std::uint32_t>(PageJson(1.0)), "invalid type: floating point `1`, expected u32");
}

}  // namespace
}  // namespace zora
