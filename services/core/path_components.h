#pragma once
// A POSIX path as a list of components, and the questions the path service answers from them:
// parent, file name, extension, absoluteness. Repeated separators and "." inside a path do not
// make components; a leading "." does.

#include <optional>
#include <string_view>
#include <vector>

namespace zora::services::core::path {

struct Component {
  enum class Kind { Root, CurDir, ParentDir, Normal };
  Kind kind;
  std::string_view text;
  std::size_t end;  // offset just past the component in the path
};

std::vector<Component> components(std::string_view path);

// The path up to its last component, as written; none for "" and "/".
std::optional<std::string_view> parent(std::string_view path);
// The last component when it is a normal one.
std::optional<std::string_view> fileName(std::string_view path);
// What follows the last "." of the file name; none without a dot or for a name like ".bashrc".
std::optional<std::string_view> extension(std::string_view path);
bool isAbsolute(std::string_view path);

}  // namespace zora::services::core::path
