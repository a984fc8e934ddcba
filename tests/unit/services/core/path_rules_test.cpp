// Lexical path rules of the path service: components, parent, file name and extension, and
// normalization in its three forms (normalize, join, resolve).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/core/path_components.h"
#include "services/core/path_normalization.h"

namespace zora::services::core::path {
namespace {

using Strings = std::vector<std::string>;

TEST(PathNormalizeTest, DropsDotsAndKeepsATrailingSeparator) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/./b/../c/", "a/c/"},
      {".", "."},
      {"..", ".."},
      {"", ""},
      {"/", "/"},
      {"//", "/"},
      {"/a/./b/", "/a/b/"},
      {"a//b", "a/b"},
      {"a/b/..", "a"},
      {"../a", "a"},         // ".." at the start removes nothing
      {"/a/../../..", "/"},  // nor at the root
      {"a/..", ""},
      {"./", ""},  // not "/": a relative path never turns into the root
      {"a/../", ""},
      {"a\\", "a\\"},     // a backslash already ends it with a separator
      {"a\\/b", "a\\b"},  // appended as text: no "/" after a backslash
      {"a\\/b/..", ""},   // "a\b" is one component
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(normalize(input), expected) << input;
}

TEST(PathJoinTest, JoinsWithSlashesThenNormalizes) {
  const std::vector<std::pair<Strings, std::string>> cases = {
      {{"a", "/b", "../c"}, "a/c"},  // an absolute element does not discard what came before
      {{}, "."},
      {{"a", ".."}, "."},
      {{"", "a"}, "a"},  // an empty element adds nothing, so the join stays relative
      {{"/", "a"}, "/a"},
      {{"a/", "b"}, "a/b"},
      {{"a\\", "b"}, "a\\b"},
      {{"/x", "/y/"}, "/x/y"},
      {{"a", "./b", "c/.."}, "a/b"},
  };
  for (const auto& [elements, expected] : cases) {
    EXPECT_EQ(join(elements), expected) << ::testing::PrintToString(elements);
  }
}

TEST(PathResolveTest, AppendsToTheWorkingDirectoryAndNormalizes) {
  const std::vector<std::pair<Strings, std::string>> cases = {
      {{}, "/home/u"},
      {{"a", "b"}, "/home/u/a/b"},
      {{"a", "/etc", "x"}, "/etc/x"},  // an absolute element replaces what came before
      {{"..", "..", ".."}, "/"},
      {{"a/./b/../c/"}, "/home/u/a/c"},
      {{"a\\", "b"}, "/home/u/a\\/b"},  // a backslash is an ordinary character here
      {{""}, "/home/u"},
  };
  for (const auto& [elements, expected] : cases) {
    EXPECT_EQ(resolve("/home/u", elements), expected) << ::testing::PrintToString(elements);
  }
}

TEST(PathAppendBelowTest, StaysBelowTheBase) {
  EXPECT_EQ(appendBelow("/base", "x/y"), "/base/x/y");
  EXPECT_EQ(appendBelow("/base/", "x"), "/base/x");
  EXPECT_EQ(appendBelow("/base", "/etc/passwd"), "/base/etc/passwd");
}

TEST(PathPartsTest, ParentFileNameAndExtension) {
  using Part = std::optional<std::string_view>;
  constexpr Part none = std::nullopt;
  struct Case {
    std::string_view path;
    Part parent, fileName, extension;
  };
  const std::vector<Case> cases = {
      {"dir/file.txt", "dir", "file.txt", "txt"},
      {"/", none, none, none},
      {"", none, none, none},
      {"a", "", "a", none},
      {"/a", "/", "a", none},
      {"a/b/", "a", "b", none},
      {"a//b", "a", "b", none},
      {"a/./b", "a", "b", none},
      {"/a/b/.", "/a", "b", none},
      {"./a", ".", "a", none},
      {".", "", none, none},
      {"..", "", none, none},
      {"a/..", "a", none, none},
      {".bashrc", "", ".bashrc", none},
      {"a.tar.gz", "", "a.tar.gz", "gz"},
      {"a.", "", "a.", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parent(c.path), c.parent) << c.path;
    EXPECT_EQ(fileName(c.path), c.fileName) << c.path;
    EXPECT_EQ(extension(c.path), c.extension) << c.path;
  }
}

TEST(PathPartsTest, OnlyALeadingSlashMakesAPathAbsolute) {
  EXPECT_TRUE(isAbsolute("/a"));
  EXPECT_TRUE(isAbsolute("//"));
  EXPECT_FALSE(isAbsolute("a/b"));
  EXPECT_FALSE(isAbsolute("\\a"));
  EXPECT_FALSE(isAbsolute(""));
}

}  // namespace
}  // namespace zora::services::core::path
