// Outside text shown on standard error: escaped, quoted and cut short.

#include "support/printable.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(PrintableQuoted, EscapesEverythingATerminalCouldActOnAndCutsLongText) {
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"guess", 32, R"("guess")"},
      {"", 32, R"("")"},
      {"a\"b\\c", 32, R"("a\"b\\c")"},
      {"line\nnext\r", 32, R"("line\x0anext\x0d")"},
      {"\x1b[31mred\x1b]0;title\x07", 32, R"("\x1b[31mred\x1b]0;title\x07")"},
      {"\x7f\xc3\xa9", 32, R"("\x7f\xc3\xa9")"},  // DEL and the bytes of "é"
      {std::string("nul\0in", 6), 32, R"("nul\x00in")"},
      {"0123456789", 4, R"("0123"... (10 bytes))"},
      {"0123", 4, R"("0123")"},
      {"\n\n\n", 2, R"("\x0a\x0a"... (3 bytes))"},
  };
  for (const auto& [text, limit, expected] : cases) {
    EXPECT_EQ(printableQuoted(text, limit), expected) << expected;
  }
}

}  // namespace
}  // namespace zora
