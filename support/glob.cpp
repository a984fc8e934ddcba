#include "support/glob.h"

#include <optional>

#include "support/url_utf8.h"

namespace zora::glob {

namespace {

using url::decodeUtf8;

struct Step {
  bool matched;
  std::size_t patternLength;  // bytes of pattern the element used
};

// Position just past the "]" closing the class that starts at `open`, if there is one.
std::optional<std::size_t> classEnd(std::string_view pattern, std::size_t open) {
  std::size_t pos = open + 1;
  if (pos < pattern.size() && (pattern[pos] == '!' || pattern[pos] == '^')) ++pos;
  if (pos < pattern.size() && pattern[pos] == ']') ++pos;  // a leading "]" is a member
  while (pos < pattern.size() && pattern[pos] != ']') {
    pos += pattern[pos] == '\\' && pos + 1 < pattern.size() ? 2 : 1;
  }
  if (pos >= pattern.size()) return std::nullopt;
  return pos + 1;
}

// Reads one member character of a class at `pos`, honouring "\" escapes.
char32_t classCharacter(std::string_view pattern, std::size_t& pos) {
  if (pattern[pos] == '\\' && pos + 1 < pattern.size()) ++pos;
  const auto decoded = decodeUtf8(pattern, pos);
  pos += decoded.length;
  return decoded.value;
}

bool classContains(std::string_view pattern, std::size_t open, std::size_t end, char32_t c) {
  std::size_t pos = open + 1;
  const bool negated = pattern[pos] == '!' || pattern[pos] == '^';
  if (negated) ++pos;
  const std::size_t last = end - 1;  // the closing "]"
  bool found = false;
  bool first = true;
  while (pos < last) {
    const char32_t low =
        (first && pattern[pos] == ']') ? (++pos, U']') : classCharacter(pattern, pos);
    first = false;
    char32_t high = low;
    if (pos + 1 < last && pattern[pos] == '-') {
      ++pos;
      high = classCharacter(pattern, pos);
    }
    if (c >= low && c <= high) found = true;
  }
  return found != negated;
}

// Matches the single-character pattern element at `pos` against code point `c`. "*" is handled
// by the caller.
Step matchElement(std::string_view pattern, std::size_t pos, char32_t c) {
  const char head = pattern[pos];
  if (head == '?') return {true, 1};
  if (head == '[') {
    if (auto end = classEnd(pattern, pos))
      return {classContains(pattern, pos, *end, c), *end - pos};
    return {c == U'[', 1};
  }
  std::size_t literal = pos;
  if (head == '\\' && pos + 1 < pattern.size()) ++literal;
  const auto decoded = decodeUtf8(pattern, literal);
  return {decoded.value == c, literal + decoded.length - pos};
}

}  // namespace

// Greedy matching that remembers only the latest "*": on a mismatch the star absorbs one more
// character. This is quadratic at worst and never exponential.
bool matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::optional<std::size_t> starPattern;
  std::size_t starText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starText = t;
      continue;
    }
    const auto decoded = decodeUtf8(text, t);
    if (p < pattern.size()) {
      const Step step = matchElement(pattern, p, decoded.value);
      if (step.matched) {
        p += step.patternLength;
        t += decoded.length;
        continue;
      }
    }
    if (!starPattern) return false;
    p = *starPattern;
    starText += decodeUtf8(text, starText).length;
    t = starText;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace zora::glob
