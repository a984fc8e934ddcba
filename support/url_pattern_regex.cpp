#define PCRE2_CODE_UNIT_WIDTH 8
#include "support/url_pattern_regex.h"

#include <pcre2.h>

namespace zora::url {

namespace {

// Bounds on backtracking work per match; generated patterns stay far below them.
constexpr std::uint32_t kMatchLimit = 1'000'000;
// Limits nested backtracking, and with it the memory the interpreter uses; JIT-compiled code
// ignores this limit.
constexpr std::uint32_t kDepthLimit = 10'000;

// JavaScript compatibility: "\u1234" escapes, "[]" and "[^]" classes, "$" only at the very end,
// and back references to unset groups matching the empty string.
constexpr std::uint32_t kCompileOptions = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                                          PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_UNSET_BACKREF;

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The position may equal the text size, as for "\x" at the very end; the length test then fails
// before anything is read.
bool hexRun(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return false;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!isHex(text[i])) return false;
  }
  return true;
}

// Whether the escape starting at source[pos] (a backslash) exists in JavaScript's unicode mode.
bool isJavaScriptEscape(std::string_view source, std::size_t pos) {
  if (pos + 1 >= source.size()) return false;
  const char c = source[pos + 1];
  if (std::string_view("dDwWsSbBfnrtv0123456789^$\\.*+?()[]{}|/-").find(c) !=
      std::string_view::npos) {
    return true;
  }
  // Gives NUL past the end, which none of the cases below accepts, so a cut-off escape is refused
  // without a length check of its own.
  const auto next = [&](std::size_t offset) {
    return pos + offset < source.size() ? source[pos + offset] : '\0';
  };
  switch (c) {
    case 'c':
      return (next(2) >= 'a' && next(2) <= 'z') || (next(2) >= 'A' && next(2) <= 'Z');
    case 'x':
      return hexRun(source, pos + 2, 2);
    case 'u':
      return hexRun(source, pos + 2, 4) || (next(2) == '{' && isHex(next(3)));
    case 'p':
    case 'P':
      return next(2) == '{';
    case 'k':
      return next(2) == '<';
    default:
      return false;
  }
}

// PCRE2 accepts constructs JavaScript rejects (recursion, \H, \K, atomic groups, ...).
// Rejecting their escapes and group forms keeps a pattern meaning the same as in a browser.
std::expected<void, std::string> checkJavaScriptSyntax(std::string_view source) {
  for (std::size_t pos = 0; pos < source.size(); ++pos) {
    if (source[pos] == '\\') {
      if (!isJavaScriptEscape(source, pos)) {
        return std::unexpected("invalid escape in regular expression");
      }
      // Steps over the escaped character, so the parenthesis in "\(?a" is not taken for the start
      // of a group.
      ++pos;
    } else if (source[pos] == '(' && pos + 2 < source.size() && source[pos + 1] == '?') {
      const char kind = source[pos + 2];
      // Lets through "(?<=", "(?<!" and "(?<n>" alike and leaves telling them apart to PCRE2,
      // while "(?>" is refused.
      const bool lookbehindOrName = kind == '<' && pos + 3 < source.size();
      if (kind != ':' && kind != '=' && kind != '!' && !lookbehindOrName) {
        return std::unexpected("invalid group in regular expression");
      }
    }
  }
  return {};
}

}  // namespace

// Owns both PCRE2 handles and frees them once, when the last PatternRegex sharing it goes away. It
// must not be copied, since a copy would free the same handles again. Both free functions accept
// null.
struct PatternRegex::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;

  ~Compiled() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

std::expected<PatternRegex, std::string> PatternRegex::compile(std::string_view source,
                                                               bool ignoreCase) {
  if (auto syntax = checkJavaScriptSyntax(source); !syntax) {
    return std::unexpected(syntax.error());
  }
  pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
  pcre2_set_compile_extra_options(compileContext, PCRE2_EXTRA_ALT_BSUX);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   kCompileOptions | (ignoreCase ? PCRE2_CASELESS : 0U), &errorCode,
                                   &errorOffset, compileContext);
  // The context is needed only while compiling, so it is freed before the result is examined, on
  // success and failure alike.
  pcre2_compile_context_free(compileContext);
  if (code == nullptr) {
    PCRE2_UCHAR message[256];
    pcre2_get_error_message(errorCode, message, sizeof message);
    return std::unexpected("invalid regular expression: " +
                           std::string(reinterpret_cast<const char*>(message)));
  }
  auto compiled = std::make_shared<Compiled>();
  compiled->code = code;
  // JIT is an optimisation only; the interpreter is used when it is unavailable.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  compiled->context = pcre2_match_context_create(nullptr);
  // The limits take effect only because match passes this context to pcre2_match.
  pcre2_set_match_limit(compiled->context, kMatchLimit);
  pcre2_set_depth_limit(compiled->context, kDepthLimit);
  return PatternRegex(std::move(compiled));
}

std::expected<std::optional<PatternRegex::Captures>, std::string> PatternRegex::match(
    std::string_view subject) const {
  // Sized from the pattern, so there is room for every group and pcre2_match does not return 0 for
  // a result buffer that is too small.
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr), &pcre2_match_data_free);
  const int result = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                 subject.size(), 0, 0, data.get(), compiled_->context);
  if (result == PCRE2_ERROR_NOMATCH) return std::nullopt;
  if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT ||
      result == PCRE2_ERROR_HEAPLIMIT) {
    return std::unexpected("regular expression match limit exceeded");
  }
  // Other negative results end here, such as the one for a subject that is not valid UTF-8.
  if (result < 0) return std::unexpected("regular expression match failed");
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
  std::uint32_t groups = 0;
  // The loop uses the pattern's group count, not the match result, which stops at the highest
  // group that took part; trailing unset groups would otherwise be missing from the captures.
  pcre2_pattern_info(compiled_->code, PCRE2_INFO_CAPTURECOUNT, &groups);
  Captures captures;
  captures.reserve(groups);
  for (std::uint32_t group = 1; group <= groups; ++group) {
    // Offsets come in start and end pairs, with pair 0 for the whole match, so group 1 is at
    // indexes 2 and 3.
    const PCRE2_SIZE start = offsets[2 * group];
    if (start == PCRE2_UNSET) {
      captures.emplace_back(std::nullopt);
    } else {
      captures.emplace_back(std::string(subject.substr(start, offsets[2 * group + 1] - start)));
    }
  }
  return captures;
}

}  // namespace zora::url
