#include "services/core/path_normalization.h"

#include <algorithm>

#include "services/core/path_components.h"

namespace zora::services::core::path {
namespace {

bool endsWithSeparator(std::string_view text) {
  return text.ends_with('/') || text.ends_with('\\');
}

// How a normal component joins the text so far: as a path segment ("/" is the only
// separator), or as text, where a trailing "\" counts as a separator too.
enum class Append { Segment, Text };

void appendComponent(std::string& out, std::string_view component, Append mode) {
  const bool separated = mode == Append::Text ? endsWithSeparator(out) : out.ends_with('/');
  if (!out.empty() && !separated) out += '/';
  out += component;
}

std::string normalizeWith(std::string_view path, Append mode) {
  std::string out;
  for (const Component& part : components(path)) {
    switch (part.kind) {
      case Component::Kind::Root:
        out = "/";
        break;
      case Component::Kind::CurDir:
        break;
      case Component::Kind::ParentDir:
        if (auto up = parent(out)) out.resize(up->size());
        break;
      case Component::Kind::Normal:
        appendComponent(out, part.text, mode);
        break;
    }
  }
  return out;
}

}  // namespace

std::string normalize(std::string_view path) {
  std::string out = normalizeWith(path, Append::Text);
  if (out.empty() && (path == ".." || path == ".")) return std::string(path);
  // Never on an empty result: "./" or "a/../" would turn into the root.
  if (endsWithSeparator(path) && !out.empty() && !endsWithSeparator(out)) out += '/';
  return out;
}

std::string join(std::span<const std::string> elements) {
  std::string combined;
  for (const std::string& element : elements) {
    // An empty element adds nothing; as "/" it would make a relative join absolute.
    if (element.empty()) continue;
    combined += element;
    if (!endsWithSeparator(element)) combined += '/';
  }
  std::string out = normalizeWith(combined, Append::Text);
  return out.empty() ? "." : out;
}

std::string resolve(std::string_view cwd, std::span<const std::string> elements) {
  std::string combined(cwd);
  for (const std::string& element : elements) {
    if (isAbsolute(element)) {
      combined = element;
    } else {
      appendComponent(combined, element, Append::Segment);
    }
  }
  return normalizeWith(combined, Append::Segment);
}

std::string appendBelow(std::string_view base, std::string_view tail) {
  std::string out(base);
  appendComponent(out, tail.substr(std::min(tail.find_first_not_of('/'), tail.size())),
                  Append::Segment);
  return out;
}

}  // namespace zora::services::core::path
