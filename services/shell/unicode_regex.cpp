#define PCRE2_CODE_UNIT_WIDTH 8
#include "services/shell/unicode_regex.h"

#include <pcre2.h>

#include <new>
#include <string>

namespace zora::services::shell {
namespace {

// Bounds on backtracking work per match, so a rule cannot stall a worker on a crafted path.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 10'000;

constexpr std::uint32_t kCompileOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY;

// The word characters, the same whatever PCRE2 release is linked: letters, digits, connector
// punctuation ("_", "‿", "⁀", "﹏", ...) and the marks that combine with them. Releases before
// 10.43 count only "_" as a connector under UCP.
constexpr std::string_view kWordItems = R"(\p{L}\p{N}\p{Mn}\p{Pc})";

std::string wordClass() {
  return "[" + std::string(kWordItems) + "]";
}
std::string notWordClass() {
  return "[^" + std::string(kWordItems) + "]";
}

// Copies what runs from `at` to the end of the span that starts there and that nothing inside is
// to be rewritten in: \Q...\E (or the rest of the expression) and (?#...).
std::size_t copyVerbatim(std::string_view pattern, std::size_t at, std::string_view end,
                         std::string& out) {
  std::size_t stop = pattern.find(end, at);
  stop = stop == std::string_view::npos ? pattern.size() : stop + end.size();
  out.append(pattern.substr(at, stop - at));
  return stop;
}

// One character class from its "[" at `at`; returns where it ends. \w and [:word:] become the
// word items; a \W or [:^word:] among other items cannot stay in one class, so the class becomes
// a group: [a\W] is (?:[a]|[^word]), [^a\W] is (?:(?![a])[word]).
std::size_t rewriteClass(std::string_view pattern, std::size_t at, std::string& out) {
  std::size_t i = at + 1;
  const bool negated = i < pattern.size() && pattern[i] == '^';
  if (negated) ++i;
  std::string items;
  bool notWord = false;
  if (i < pattern.size() && pattern[i] == ']') items += pattern[i++];  // a leading "]" is literal
  for (;;) {
    if (i >= pattern.size()) {  // unterminated: left as it is for the engine to report
      out.append(pattern.substr(at));
      return pattern.size();
    }
    const char c = pattern[i];
    if (c == ']') break;
    if (c == '\\' && i + 1 < pattern.size()) {
      const char escaped = pattern[i + 1];
      if (escaped == 'w') {
        items += kWordItems;
      } else if (escaped == 'W') {
        notWord = true;
      } else if (escaped == 'Q') {
        i = copyVerbatim(pattern, i, "\\E", items);
        continue;
      } else {
        items.append(pattern.substr(i, 2));
      }
      i += 2;
      continue;
    }
    if (pattern.substr(i).starts_with("[:")) {
      const std::size_t close = pattern.find(":]", i + 2);
      if (close != std::string_view::npos) {
        const std::string_view name = pattern.substr(i + 2, close - i - 2);
        if (name == "word") {
          items += kWordItems;
        } else if (name == "^word") {
          notWord = true;
        } else {
          items.append(pattern.substr(i, close + 2 - i));
        }
        i = close + 2;
        continue;
      }
    }
    items += c;
    ++i;
  }
  const std::size_t end = i + 1;
  if (!notWord) {
    out += negated ? "[^" : "[";
    out += items;
    out += ']';
    return end;
  }
  // With \W gone, a "^" may now come first, where it would negate.
  const std::string others = items.starts_with('^') ? "\\" + items : items;
  if (items.empty()) {
    out += negated ? wordClass() : notWordClass();
  } else if (negated) {
    out += "(?:(?![" + others + "])" + wordClass() + ")";
  } else {
    out += "(?:[" + others + "]|" + notWordClass() + ")";
  }
  return end;
}

// The expression with \w, \W, \b, \B and [:word:] spelled out through kWordItems; everything
// else is left as written.
std::string withUnicodeWords(std::string_view pattern) {
  const std::string word = wordClass(), notWord = notWordClass();
  std::string out;
  out.reserve(pattern.size() + 64);
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '[') {
      i = rewriteClass(pattern, i, out);
    } else if (pattern.substr(i).starts_with("(?#")) {
      i = copyVerbatim(pattern, i, ")", out);
    } else if (c == '\\' && i + 1 < pattern.size()) {
      switch (pattern[i + 1]) {
        case 'w':
          out += word;
          break;
        case 'W':
          out += notWord;
          break;
        case 'b':
          out += "(?:(?<=" + word + ")(?!" + word + ")|(?<!" + word + ")(?=" + word + "))";
          break;
        case 'B':
          out += "(?:(?<=" + word + ")(?=" + word + ")|(?<!" + word + ")(?!" + word + "))";
          break;
        case 'Q':
          i = copyVerbatim(pattern, i, "\\E", out);
          continue;
        case 'c':  // \c takes the next character whatever it is, a backslash included
          out.append(pattern.substr(i, 3));
          i += 3;
          continue;
        default:
          out.append(pattern.substr(i, 2));
      }
      i += 2;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

std::string engineMessage(int code) {
  PCRE2_UCHAR buffer[256];
  int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "unknown regular expression error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

}  // namespace

struct UnicodeRegex::Compiled {
  Compiled(pcre2_code* c, pcre2_match_context* m) : code(c), matchContext(m) {}
  ~Compiled() {
    pcre2_match_context_free(matchContext);
    pcre2_code_free(code);
  }
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  pcre2_code* code;
  pcre2_match_context* matchContext;
};

std::expected<UnicodeRegex, std::string> UnicodeRegex::compile(std::string_view expression) {
  // A line feed alone ends a line, whatever default the library was built with.
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (!context) throw std::bad_alloc();
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);

  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  const std::string compiled = withUnicodeWords(expression);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(compiled.data()), compiled.size(),
                                   kCompileOptions, &errorCode, &errorOffset, context.get());
  if (!code) return std::unexpected(engineMessage(errorCode));

  pcre2_match_context* matchContext = pcre2_match_context_create(nullptr);
  if (!matchContext) {
    pcre2_code_free(code);
    throw std::bad_alloc();
  }
  pcre2_set_match_limit(matchContext, kMatchLimit);
  pcre2_set_depth_limit(matchContext, kDepthLimit);
  return UnicodeRegex(std::string(expression), std::make_shared<Compiled>(code, matchContext));
}

bool UnicodeRegex::isMatch(std::string_view text) const {
  // Match data per call: one compiled expression serves several workers at once.
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr), pcre2_match_data_free);
  if (!data) throw std::bad_alloc();
  int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                           0, 0, data.get(), compiled_->matchContext);
  return result >= 0;
}

}  // namespace zora::services::shell
