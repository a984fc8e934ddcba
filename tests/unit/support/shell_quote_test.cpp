// Shell words: whatever the text holds, the shell reads it back unchanged.

#include "support/shell_quote.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

namespace zora {
namespace {

TEST(ShellQuote, WrapsInSingleQuotesAndSplicesQuotesInside) {
  EXPECT_EQ(shellQuote("plain"), "'plain'");
  EXPECT_EQ(shellQuote(""), "''");
  EXPECT_EQ(shellQuote("Tom's Apps"), "'Tom'\\''s Apps'");
  EXPECT_EQ(shellQuote("''"), "''\\'''\\'''");
}

// What the shell makes of the quoted word, printed back through printf.
std::string throughShell(const std::string& text) {
  const std::string command = "printf %s " + shellQuote(text);
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "<popen failed>";
  std::string output;
  char buffer[256];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  ::pclose(pipe);
  return output;
}

TEST(ShellQuote, TheShellReadsTheTextBackUnchanged) {
  for (const std::string text :
       {"/Users/tom/Tom's Apps/X.app", "a \"quoted\" name", "$HOME and ${PATH}", "`id` $(id)",
        "back\\slash\\", "new\nline", "tab\there", "*?[a]", "-n", "'", "semi;colon && amp|",
        "ünïcödé ✓"}) {
    EXPECT_EQ(throughShell(text), text);
  }
}

}  // namespace
}  // namespace zora
