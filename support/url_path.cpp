/*
 * Turns raw URL path text into normalised, percent-encoded form at the end of a caller's string.
 * PathWriter cuts the text at separators; each piece adds an encoded segment, shortens the path
 * for a double dot or is dropped as a single dot. Opaque paths have no segments and are encoded
 * byte by byte.
 */
#include "support/url_path.h"

#include "support/percent_encoding.h"

namespace zora::url {

namespace {

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The second argument must already be lowercase, since only the first is folded; "%2E" then equals
// "%2e".
bool equalsIgnoringCase(std::string_view a, std::string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    if (c != lowerB[i]) return false;
  }
  return true;
}

bool isSingleDot(std::string_view segment) {
  return segment == "." || equalsIgnoringCase(segment, "%2e");
}

bool isDoubleDot(std::string_view segment) {
  return segment == ".." || equalsIgnoringCase(segment, ".%2e") ||
         equalsIgnoringCase(segment, "%2e.") || equalsIgnoringCase(segment, "%2e%2e");
}

}  // namespace

bool isWindowsDriveLetter(std::string_view text) {
  return text.size() == 2 && isAlpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool startsWithWindowsDriveLetter(std::string_view text) {
  if (text.size() < 2 || !isWindowsDriveLetter(text.substr(0, 2))) return false;
  return text.size() == 2 || std::string_view("/\\?#").find(text[2]) != std::string_view::npos;
}

std::size_t appendOpaquePath(std::string& out, std::string_view input, std::size_t pos) {
  for (; pos < input.size() && input[pos] != '?' && input[pos] != '#'; ++pos) {
    if (input[pos] == ' ') {
      // A space right before "?" or "#" is escaped so that it survives serialization round trips.
      const bool beforeQueryOrFragment =
          pos + 1 < input.size() && (input[pos + 1] == '?' || input[pos + 1] == '#');
      out += beforeQueryOrFragment ? "%20" : " ";
    } else {
      appendPercentEncoded(out, input.substr(pos, 1), kC0ControlSet);
    }
  }
  return pos;
}

// Starting from an empty path, "a/b/../c" read from 0 grows to "/a/b", is cut back to "/a" and
// ends as "/a/c". `pos` should lie past the leading separator, because a slash there yields an
// empty first segment.
std::size_t PathWriter::write(std::string_view input, std::size_t pos) {
  while (true) {
    std::size_t end = pos;
    while (end < input.size()) {
      const char c = input[end];
      if (c == '/' || (rules_.special && c == '\\')) break;
      if (rules_.stopAtQueryOrFragment && (c == '?' || c == '#')) break;
      ++end;
    }
    const std::string_view segment = input.substr(pos, end - pos);
    const bool moreSegments =
        end < input.size() && (input[end] == '/' || (rules_.special && input[end] == '\\'));
    if (isDoubleDot(segment)) {
      shorten();
      // A dot segment at the end still leaves a trailing slash: "a/.." gives "/" and "a/." gives
      // "/a/".
      if (!moreSegments) out_.push_back('/');
    } else if (isSingleDot(segment)) {
      if (!moreSegments) out_.push_back('/');
    } else {
      appendSegment(segment);
    }
    if (!moreSegments) return end;
    pos = end + 1;
  }
}

void PathWriter::appendSegment(std::string_view segment) {
  // A drive letter as the first segment of a file path is normalised to "C:".
  const bool driveLetter = rules_.file && isEmpty() && isWindowsDriveLetter(segment);
  // isEmpty() has to be asked before this, as the slash makes the path non-empty.
  out_.push_back('/');
  if (driveLetter) {
    out_.push_back(segment[0]);
    out_.push_back(':');
    return;
  }
  appendPercentEncoded(out_, segment, kPathSet);
}

void PathWriter::shorten() {
  const std::string_view path = std::string_view(out_).substr(pathStart_);
  // A file URL's drive letter is never removed.
  if (rules_.file && path.size() == 3 && path[0] == '/' && isAlpha(path[1]) && path[2] == ':') {
    return;
  }
  if (path.empty()) return;
  // rfind counts from the start of the path, so pathStart_ is added back. A non-empty path must
  // hold a "/", which appendSegment writes first.
  out_.resize(pathStart_ + path.rfind('/'));
}

}  // namespace zora::url
