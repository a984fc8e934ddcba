#pragma once
// The path part of URL parsing: splits path text into segments, resolves "." and ".." and
// appends "/segment" for each to a serialization buffer.

#include <cstddef>
#include <string>
#include <string_view>

namespace zora::url {

struct PathRules {
  bool special = false;  // "\" separates segments too
  bool file = false;     // Windows drive letters are kept at the root
  bool stopAtQueryOrFragment = true;
};

class PathWriter {
 public:
  // The path occupies `out` from `pathStart` to its end.
  PathWriter(std::string& out, std::size_t pathStart, PathRules rules)
      : out_(out), pathStart_(pathStart), rules_(rules) {}

  // Appends the path text of `input` from `pos` and returns where it stopped: the end of
  // input or, when the rules say so, a "?" or "#".
  std::size_t write(std::string_view input, std::size_t pos);

  // Removes the last segment (what ".." does).
  void shorten();

 private:
  bool isEmpty() const { return out_.size() == pathStart_; }
  void appendSegment(std::string_view segment);

  std::string& out_;
  std::size_t pathStart_;
  PathRules rules_;
};

// Appends an opaque path (the "example.com" of "mailto:example.com") read from `pos` up to a "?"
// or "#", and returns where it stopped.
std::size_t appendOpaquePath(std::string& out, std::string_view input, std::size_t pos);

// "C:" or "C|".
bool isWindowsDriveLetter(std::string_view text);
// A drive letter followed by the end of text or by one of "/\?#".
bool startsWithWindowsDriveLetter(std::string_view text);

}  // namespace zora::url
