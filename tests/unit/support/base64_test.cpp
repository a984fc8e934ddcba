#include "support/base64.h"

#include <gtest/gtest.h>

#include "support/random.h"

namespace zora::base64 {
namespace {

TEST(Base64, EncodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(encode(bytes), text);
    const auto decoded = decode(text);
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
  }
}

TEST(Base64, RejectsNonCanonicalInputWithExactMessages) {
  const std::pair<std::string, std::string> cases[] = {
      {"Zm9v\n", "Invalid symbol 10, offset 4."},
      {"Zm 9v", "Invalid symbol 32, offset 2."},
      {"Zm9v-_==", "Invalid symbol 45, offset 4."},
      {"\xC3\xA9", "Invalid symbol 195, offset 0."},
      {"Zg==Zg==", "Invalid symbol 61, offset 2."},  // padding in the middle
      {"Zg=a", "Invalid symbol 61, offset 2."},
      {"Zg=*", "Invalid symbol 42, offset 3."},
      {"Z", "Invalid input length: 1"},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm9vY===", "Invalid input length: 5"},
      {"Zg", "Invalid padding"},
      {"Zg=", "Invalid padding"},
      {"Zm8", "Invalid padding"},
      {"Zm8==", "Invalid padding"},
      {"Zm9v=", "Invalid padding"},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"Zm9vYh==", "Invalid last symbol 104, offset 5."},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    const auto decoded = decode(text);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), message);
  }
}

TEST(Base64, RoundTripsRandomBytesOfEveryLengthRemainder) {
  for (std::size_t size = 0; size < 64; ++size) {
    std::vector<std::uint8_t> bytes(size);
    ASSERT_TRUE(random::fill(bytes));
    const auto decoded = decode(encode(bytes));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, bytes);
  }
}

}  // namespace
}  // namespace zora::base64
