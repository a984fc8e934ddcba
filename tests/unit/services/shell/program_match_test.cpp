// The allowed programs as the grant writes them, and matching a page's request against them.

#include "services/shell/program_match.h"

#include <gtest/gtest.h>

#include "services/shell/allowed_program.h"

namespace zora::services::shell {
namespace {

using nlohmann::json;

// Takes the grant's JSON entries through readAllowedProgram, then matches a page's request against
// them with readArgumentForm and matchProgram. The match helper flattens each outcome into one
// line of text, so a table of cases can cover successes and refusals alike. Faults in an entry
// show up while it is read, before any request is made. This lookup knows no base folder, so
// variables in paths would stay as written.
std::optional<std::string> noFolders(std::string_view) {
  return std::nullopt;
}

// Keeps the entries in the order of the grant, which matters when two share a name. An entry that
// cannot be read is reported and left out, and the others are still read.
std::vector<AllowedProgram> programs(const json& entries) {
  std::vector<AllowedProgram> read;
  for (const json& entry : entries) {
    auto program = readAllowedProgram(entry, noFolders);
    EXPECT_TRUE(program) << program.error();
    if (program) read.push_back(std::move(*program));
  }
  return read;
}

// "ok <program> <argument>|<argument>..." or "error <text>".
std::string match(const json& entries, std::string_view name, const PageJson& args,
                  bool sidecar = false) {
  const auto allowed = programs(entries);
  auto form = readArgumentForm(args);
  // The shape of the arguments is judged before the name is looked up, and its faults get the
  // prefix "form" to tell them from refusals by matchProgram.
  if (!form) return "form " + form.error();
  auto matched = matchProgram(allowed, name, *form, sidecar);
  if (!matched) return "error " + matched.error();
  std::string text = "ok " + matched->entry->command;
  for (std::size_t i = 0; i < matched->arguments.size(); ++i) {
    // The bar shows where one argument ends: the string "one two" stays a single argument, while
    // the array of both words prints as "one|two".
    text += (i == 0 ? " " : "|") + matched->arguments[i];
  }
  return text;
}

// "list" appears twice and the first entry wins. "tool" has no cmd because it is a sidecar.
const json kEntries = json::array({
    {{"name", "list"}, {"cmd", "/bin/ls"}, {"args", json::array({"-l", {{"validator", "\\w+"}}})}},
    {{"name", "any"}, {"cmd", "/bin/echo"}, {"args", true}},
    {{"name", "none"}, {"cmd", "/bin/true"}},
    {{"name", "fixed"}, {"cmd", "/bin/echo"}, {"args", json::array({"a", "b"})}},
    {{"name", "empty"}, {"cmd", "/bin/echo"}, {"args", json::array()}},
    {{"name", "raw"},
     {"cmd", "/bin/echo"},
     {"args", json::array({{{"validator", "x"}, {"raw", true}}})}},
    {{"name", "tool"}, {"sidecar", true}, {"args", true}},
    {{"name", "list"}, {"cmd", "/second/entry/is/never/used"}, {"args", true}},
});

TEST(ProgramMatch, ArgumentsOfEachRuleAndForm) {
  // Page arguments are matched by position. For "list" with "x" and "abc", position 0 is the fixed
  // "-l", which replaces "x", and position 1 has to match \w+, which "abc" does; the result is
  // "-l|abc". Arguments beyond the rule's length are dropped. A rule made only of fixed texts also
  // accepts null, but one with a validator needs an array.
  const struct {
    std::string_view name;
    PageJson args;
    std::string expected;
  } cases[] = {
      {"list", PageJson::array({"x", "abc"}), "ok /bin/ls -l|abc"},
      {"list", PageJson::array({"x", "abc", "dropped"}), "ok /bin/ls -l|abc"},
      {"list", PageJson::array({"x"}),
       "error Scoped command argument at position 1 must match regex validation ^\\w+$ but it "
       "was not found"},
      {"list", PageJson::array({"x", "a b"}),
       "error Scoped command argument at position 1 was found, but failed regex validation "
       "^\\w+$"},
      {"list", nullptr, "error Scoped command list received arguments in an unexpected format"},
      {"list", "", "error Scoped command list received arguments in an unexpected format"},
      {"list", "abc", "error Scoped command list received arguments in an unexpected format"},
      {"any", "one two", "ok /bin/echo one two"},
      {"any", PageJson::array({"one", "two"}), "ok /bin/echo one|two"},
      {"any", nullptr, "ok /bin/echo"},
      {"none", PageJson::array({"dropped"}), "ok /bin/true"},
      {"none", "", "ok /bin/true"},
      {"fixed", nullptr, "ok /bin/echo a|b"},
      {"fixed", "", "ok /bin/echo a|b"},
      {"fixed", PageJson::array({"x", "y", "z"}), "ok /bin/echo a|b"},
      {"empty", "text", "error Scoped command empty received arguments in an unexpected format"},
      {"empty", nullptr, "ok /bin/echo"},
      // Not anchored: a match anywhere in the argument will do.
      {"raw", PageJson::array({"axb"}), "ok /bin/echo axb"},
      {"missing", nullptr, "error Scoped command missing not found"},
      {"tool", nullptr, "error The scoped command was called with the improper sidecar flag set"},
      {"list", PageJson::array({1, 2}),
       "form the data matches none of the argument forms: null, a string or an array of strings"},
      {"list", PageJson::object(),
       "form the data matches none of the argument forms: null, a string or an array of strings"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(match(kEntries, each.name, each.args), each.expected)
        << each.name << " " << each.args.dump();
  }
}

TEST(ProgramMatch, SidecarEntriesNeedTheSidecarFlag) {
  // Two blanks, because the command of an entry without cmd is empty here and the argument follows
  // its own blank.
  EXPECT_EQ(match(kEntries, "tool", "x", true), "ok  x");
  // The flag has to agree both ways: an ordinary entry is refused when called as a sidecar, just
  // as "tool" is refused above without the flag.
  EXPECT_EQ(match(kEntries, "any", "x", true),
            "error The scoped command was called with the improper sidecar flag set");
}

TEST(AllowedProgramEntry, FaultsOfTheGrant) {
  // The validator "(" is reported as "^($" because it is anchored before it is compiled. A sidecar
  // value of false does not replace the missing cmd.
  const struct {
    json entry;
    std::string expected;
  } cases[] = {
      {{{"name", "a"}}, "The shell scope `command` value is required."},
      {{{"name", "a"}, {"sidecar", false}}, "The shell scope `command` value is required."},
      {{{"name", "a"}, {"cmd", "x"}, {"args", json::array({{{"validator", "("}}})}},
       "invalid regex ^($: "},
      {{{"name", "a"}, {"cmd", 3}}, "invalid cmd 3: expected a string"},
      {{{"name", "a"}, {"cmd", "x"}, {"args", "all"}},
       "invalid args \"all\": expected true, false or an array"},
      {json::array(), "invalid program entry []: expected an object"},
  };
  for (const auto& each : cases) {
    auto read = readAllowedProgram(each.entry, noFolders);
    ASSERT_FALSE(read) << each.entry.dump();
    // Only the start is compared, since the regex library's own description follows the colon.
    EXPECT_TRUE(read.error().starts_with(each.expected)) << read.error();
  }
}

TEST(AllowedProgramEntry, LeadingBaseFolderVariable) {
  auto folders = [](std::string_view variable) -> std::optional<std::string> {
    if (variable == "HOME") return "/home/someone";
    return std::nullopt;
  };
  // The variable's name runs up to the next slash, so "$HOME/bin/tool" becomes the folder plus
  // "/bin/tool", while "$HOMEX" is not read as HOME followed by an X.
  const std::pair<std::string, std::string> cases[] = {
      {"$HOME/bin/tool", "/home/someone/bin/tool"},
      {"$HOME", "/home/someone"},
      {"$HOMEX/tool", "$HOMEX/tool"},          // no such variable: as written
      {"$RUNTIME/tool", "$RUNTIME/tool"},      // no such folder here: as written
      {"/opt/$HOME/tool", "/opt/$HOME/tool"},  // only a leading one
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(resolveLeadingVariable(path, folders), expected) << path;
  }
}

}  // namespace
}  // namespace zora::services::shell
