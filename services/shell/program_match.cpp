/*
 * Decides whether a page's request fits an allowed program and which arguments the program really
 * gets. readArgumentForm() first sorts the JSON into no arguments, one text or a list.
 * matchProgram() then finds the entry and checks its flag, and admittedArguments() picks the
 * treatment from two things together: whether the entry has a plain yes or no or a list of rules,
 * and which form the page sent.
 */
#include "services/shell/program_match.h"

#include <fmt/format.h>

#include <algorithm>

namespace zora::services::shell {
namespace {

using ArgumentList = std::vector<std::string>;

// Shared by the two mismatches of form: one non-empty text against a list of rules, and no
// arguments where a rule needs one.
std::string unexpectedFormat(std::string_view name) {
  return fmt::format("Scoped command {} received arguments in an unexpected format", name);
}

// An entry with a list of rules against a list of page arguments: fixed rules stand as they are,
// validators take the page's argument at their position; extra page arguments are dropped.
std::expected<ArgumentList, std::string> applyRules(std::span<const ArgumentRule> rules,
                                                    std::span<const std::string> given) {
  // Fixed rules use up a position too. With the rules "-n" and a validator, the page's ["x", "5"]
  // gives ["-n", "5"]: "x" is passed over and "5" is checked.
  ArgumentList used;
  for (std::size_t position = 0; position < rules.size(); ++position) {
    if (const auto* fixed = std::get_if<std::string>(&rules[position])) {
      used.push_back(*fixed);
      continue;
    }
    const UnicodeRegex& regex = std::get<ArgumentValidator>(rules[position]).regex;
    // Positions count from 0: in that example the page's ["-n"] fails at position 1, since 1 >= 1.
    if (position >= given.size()) {
      return std::unexpected(fmt::format(
          "Scoped command argument at position {} must match regex validation {} but it was "
          "not found",
          position, regex.expression()));
    }
    if (!regex.isMatch(given[position])) {
      return std::unexpected(fmt::format(
          "Scoped command argument at position {} was found, but failed regex validation {}",
          position, regex.expression()));
    }
    used.push_back(given[position]);
  }
  return used;
}

// A null or empty-text form: only an entry of fixed arguments can run without the page's.
std::expected<ArgumentList, std::string> withoutPageArguments(std::string_view name,
                                                              std::span<const ArgumentRule> rules) {
  // True for an empty list of rules as well, so such an entry runs without arguments.
  const bool allFixed = std::ranges::all_of(
      rules, [](const ArgumentRule& rule) { return std::holds_alternative<std::string>(rule); });
  if (!allFixed) return std::unexpected(unexpectedFormat(name));
  // With fixed rules alone, applyRules() does not look into the empty list it is given.
  return applyRules(rules, {});
}

std::expected<ArgumentList, std::string> admittedArguments(const AllowedProgram& entry,
                                                           const ArgumentForm& form) {
  if (const bool* any = std::get_if<bool>(&entry.arguments)) {
    // With false, the page's arguments are dropped without an error.
    if (!*any) return ArgumentList();
    // One text is one argument, not split at spaces: "a b" reaches the program as a single "a b".
    if (const auto* one = std::get_if<std::string>(&form)) return ArgumentList{*one};
    if (const auto* list = std::get_if<ArgumentList>(&form)) return *list;
    return ArgumentList();
  }
  const auto& rules = std::get<std::vector<ArgumentRule>>(entry.arguments);
  if (const auto* list = std::get_if<ArgumentList>(&form)) return applyRules(rules, *list);
  // An empty text is let past here and treated like null below.
  if (const auto* one = std::get_if<std::string>(&form); one && !one->empty()) {
    return std::unexpected(unexpectedFormat(entry.name));
  }
  return withoutPageArguments(entry.name, rules);
}

}  // namespace

std::expected<ArgumentForm, std::string> readArgumentForm(const PageJson& value) {
  if (value.is_null()) return ArgumentForm();
  if (value.is_string()) return ArgumentForm(value.get<std::string>());
  // An empty array passes as an empty list. It goes through applyRules(), so a missing argument is
  // reported by its position, while null gets the text about the format.
  if (value.is_array() && std::all_of(value.begin(), value.end(),
                                      [](const PageJson& item) { return item.is_string(); })) {
    return ArgumentForm(value.get<ArgumentList>());
  }
  return std::unexpected(std::string(
      "the data matches none of the argument forms: null, a string or an array of strings"));
}

std::expected<MatchedProgram, std::string> matchProgram(std::span<const AllowedProgram> programs,
                                                        std::string_view name,
                                                        const ArgumentForm& form, bool sidecar) {
  // The first entry with the name decides: if its flag or its rules refuse the request, a later
  // entry of the same name is not tried.
  const auto entry = std::ranges::find(programs, name, &AllowedProgram::name);
  if (entry == programs.end()) {
    return std::unexpected(fmt::format("Scoped command {} not found", name));
  }
  // Checked both ways: an external program asked for without the flag fails just as an ordinary
  // one asked for with it.
  if (entry->sidecar != sidecar) {
    return std::unexpected(
        std::string("The scoped command was called with the improper sidecar flag set"));
  }
  auto arguments = admittedArguments(*entry, form);
  if (!arguments) return std::unexpected(arguments.error());
  return MatchedProgram{&*entry, std::move(*arguments)};
}

}  // namespace zora::services::shell
