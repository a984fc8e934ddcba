/*
 * Cuts a path at each slash into components that record where they end, and answers parent,
 * fileName and extension from that list as views into the caller's text, which must outlive them.
 */
#include "services/core/path_components.h"

namespace zora::services::core::path {

std::vector<Component> components(std::string_view path) {
  using Kind = Component::Kind;
  std::vector<Component> out;
  std::size_t at = 0;
  if (isAbsolute(path)) {
    out.push_back({Kind::Root, path.substr(0, 1), 1});
    at = 1;
  }
  const bool mayStartWithCurDir = out.empty();
  // The <= also admits a start at the very end, after a trailing slash, where the piece is empty.
  // Empty pieces and every "." but a leading one are dropped, so "a//./b/" gives a and b.
  for (bool first = true; at <= path.size(); first = false) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    const std::string_view piece = path.substr(at, slash - at);
    if (piece == "..") {
      out.push_back({Kind::ParentDir, piece, slash});
    } else if (piece == ".") {
      if (first && mayStartWithCurDir) out.push_back({Kind::CurDir, piece, slash});
    } else if (!piece.empty()) {
      out.push_back({Kind::Normal, piece, slash});
    }
    at = slash + 1;
  }
  return out;
}

std::optional<std::string_view> parent(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back().kind == Component::Kind::Root) return std::nullopt;
  // Cutting at the previous component's end drops the separator too: "/a/b" gives "/a", "/a" gives
  // "/", and "a" gives an empty text.
  const std::size_t end = parts.size() > 1 ? parts[parts.size() - 2].end : 0;
  return path.substr(0, end);
}

std::optional<std::string_view> fileName(std::string_view path) {
  const auto parts = components(path);
  if (parts.empty() || parts.back().kind != Component::Kind::Normal) return std::nullopt;
  return parts.back().text;
}

std::optional<std::string_view> extension(std::string_view path) {
  const auto name = fileName(path);
  if (!name) return std::nullopt;
  const std::size_t dot = name->rfind('.');
  // A leading dot starts no extension: ".rc" has none, while "a.tar.gz" gives "gz" and "a." gives
  // an empty one.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name->substr(dot + 1);
}

bool isAbsolute(std::string_view path) {
  return path.starts_with('/');
}

}  // namespace zora::services::core::path
