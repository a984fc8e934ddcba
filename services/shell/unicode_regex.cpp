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
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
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
