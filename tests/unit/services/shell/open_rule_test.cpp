// The open rule built from the shell service's "open" setting, and the paths it admits.

#include "services/shell/open_rule.h"

#include <gtest/gtest.h>

namespace zora::services::shell {
namespace {

using nlohmann::json;

constexpr std::string_view kProductRefusal =
    R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

OpenRule ruleFor(const json& settings) {
  auto rule = OpenRule::fromSettings(settings);
  EXPECT_TRUE(rule) << rule.error();
  return *rule;
}

TEST(OpenRule, TheProductRuleAdmitsWebMailAndPhoneAddressesOnly) {
  const OpenRule rule = ruleFor({{"open", true}});
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://ab", true},
      {"http://ab", true},
      {"https://a", false},  // one word character and nothing after it
      {"HTTPS://ab", false},
      {"ftp://ab", false},
      {"/Users/a/file.txt", false},
      {"mailto:ab", true},
      {"tel:12", true},
      {"tel:+12", false},               // "+" is no word character
      {"https://\u00e9t\u00e9", true},  // \w covers letters beyond ASCII
      {"https://\u0661\u0662", true},   // and digits of other scripts
      {"https://a\nb", false},          // "." stops at a line break
      {"https://_b", true},
      {"https://\u203f\u203f", true},  // connector punctuation: "‿" is a word character
      {"mailto:\u2040x", true},        // and "⁀"
      {"tel:\ufe4f1", true},           // and "﹏"
      {"https://e\u0301t", true},      // a combining accent continues the word
      {"https://\u00bfb", false},      // "¿" is punctuation of another kind
      {" https://ab", false},
      {"", false},
  };
  for (const auto& [path, admitted] : cases) {
    auto result = rule.admit(path);
    EXPECT_EQ(result.has_value(), admitted) << path;
    if (!result) {
      EXPECT_EQ(result.error(), kProductRefusal) << path;
    }
  }
}

TEST(OpenRule, FalseOrNoSettingAdmitsEverything) {
  for (const json& settings :
       {json(nullptr), json::object(), json{{"open", false}}, json{{"open", nullptr}}}) {
    const OpenRule rule = ruleFor(settings);
    for (std::string_view path : {"/Users/a/file.txt", "ftp://ab", "", "-x"}) {
      EXPECT_TRUE(rule.admit(path)) << settings.dump() << " " << path;
    }
  }
}

TEST(OpenRule, ATextMustMatchTheWholePath) {
  const OpenRule rule = ruleFor({{"open", "https://docs\\.example/\\w+"}});
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://docs.example/guide", true},      {"https://docs.example/guide/more", false},
      {"https://docs.example/guide\n", false},  // "$" is the very end, not a final line feed
      {"see https://docs.example/guide", false}, {"https://docs.example/gu\u00efde", true},
  };
  for (const auto& [path, admitted] : cases) {
    EXPECT_EQ(rule.admit(path).has_value(), admitted) << path;
  }
  EXPECT_EQ(rule.admit("x").error(),
            "Scoped command argument at position 0 was found, but failed regex validation "
            "^https://docs\\.example/\\w+$");
}

TEST(OpenRule, BadSettingsStopTheStart) {
  auto unbalanced = OpenRule::fromSettings({{"open", "(a"}});
  ASSERT_FALSE(unbalanced);
  EXPECT_EQ(unbalanced.error(), "invalid regex ^(a$: missing closing parenthesis");

  for (const json& settings : {json{{"open", 3}}, json{{"open", json::array()}}, json("open")}) {
    auto rule = OpenRule::fromSettings(settings);
    ASSERT_FALSE(rule) << settings.dump();
    EXPECT_TRUE(rule.error().starts_with("invalid open setting ")) << rule.error();
  }
}

}  // namespace
}  // namespace zora::services::shell
