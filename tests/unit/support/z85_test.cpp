#include "support/z85.h"

#include <gtest/gtest.h>

#include <set>

namespace zora::z85 {
namespace {

constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

TEST(Z85, EncodesReferenceVectors) {
  const struct {
    std::vector<std::uint8_t> bytes;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0x00, 0x00, 0x00, 0x00}, "00000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
  };
  for (const auto& testCase : cases) {
    const auto text = encode(testCase.bytes);
    ASSERT_TRUE(text) << text.error();
    EXPECT_EQ(*text, testCase.text);
  }
}

TEST(Z85, RefusesLengthsThatAreNotWholeGroups) {
  const std::vector<std::uint8_t> bytes(5);
  const auto text = encode(bytes);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error(), "Z85 needs a multiple of 4 bytes, not 5 bytes");
}

TEST(Z85, RandomKeysAreTwentyAlphabetCharactersAndDiffer) {
  std::set<std::string> keys;
  for (int i = 0; i < 8; ++i) {
    const auto key = randomKey();
    ASSERT_TRUE(key) << key.error();
    ASSERT_EQ(key->size(), 20u);
    EXPECT_EQ(key->find_first_not_of(kAlphabet), std::string::npos) << *key;
    keys.insert(*key);
  }
  EXPECT_EQ(keys.size(), 8u);
}

}  // namespace
}  // namespace zora::z85
