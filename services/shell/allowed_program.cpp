/*
 * Turns the JSON scope entries of the shell service into AllowedProgram values. allowedProgramsOf
 * passes readAllowedProgram to the authority as the reader for both the command scope and the
 * service-wide scope, then joins the two lists. Each entry is checked member by member, and the
 * first problem ends the reading with a text that quotes the offending JSON or names the missing
 * value. Base-folder variables are replaced during this reading, so the resulting command already
 * holds the resolved path.
 */
#include "services/shell/allowed_program.h"

#include <fmt/format.h>

#include "bridge/acl/authority.h"

namespace zora::services::shell {
namespace {

constexpr std::string_view kCommandRequired = "The shell scope `command` value is required.";
constexpr std::string_view kServiceKey = "shell";

// A plain string becomes a fixed argument, and an object with a `validator` string becomes an
// expression that is compiled here, so a bad expression fails the entry before it is compared with
// any argument.
std::expected<ArgumentRule, std::string> readArgumentRule(const nlohmann::json& rule) {
  if (rule.is_string()) return rule.get<std::string>();
  const auto validator = rule.is_object() ? rule.find("validator") : rule.end();
  if (!rule.is_object() || validator == rule.end() || !validator->is_string()) {
    return std::unexpected(fmt::format(
        "invalid argument rule {}: expected a string or an object with a validator", rule.dump()));
  }
  const auto raw = rule.find("raw");
  // Only an absent flag gets the default. An explicit null is rejected, unlike a null `args`,
  // `cmd` or `sidecar`, which counts as absent.
  if (raw != rule.end() && !raw->is_boolean()) {
    return std::unexpected(fmt::format("invalid raw flag {}: expected a boolean", raw->dump()));
  }
  const bool anchored = raw == rule.end() || !raw->get<bool>();
  const std::string& text = validator->get_ref<const std::string&>();
  const std::string expression = anchored ? "^" + text + "$" : text;
  auto regex = UnicodeRegex::compile(expression);
  if (!regex)
    return std::unexpected(fmt::format("invalid regex {}: {}", expression, regex.error()));
  return ArgumentValidator{std::move(*regex)};
}

std::expected<ArgumentPolicy, std::string> readArgumentPolicy(const nlohmann::json& entry) {
  const auto args = entry.find("args");
  // Without `args` the entry permits no arguments; passing any has to be granted explicitly.
  if (args == entry.end() || args->is_null()) return false;
  if (args->is_boolean()) return args->get<bool>();
  if (!args->is_array()) {
    return std::unexpected(
        fmt::format("invalid args {}: expected true, false or an array", args->dump()));
  }
  // Rules keep the order of the array, since each one stands for a position. An empty array gives
  // an empty list, not the value false, and one bad rule fails the whole policy.
  std::vector<ArgumentRule> rules;
  for (const nlohmann::json& rule : *args) {
    auto read = readArgumentRule(rule);
    if (!read) return std::unexpected(read.error());
    rules.push_back(std::move(*read));
  }
  return rules;
}

// A member that is absent or null, or of the expected type.
std::expected<const nlohmann::json*, std::string> optionalMember(const nlohmann::json& entry,
                                                                 std::string_view key,
                                                                 bool (nlohmann::json::*isType)()
                                                                     const noexcept,
                                                                 std::string_view expected) {
  // The result has three states: an error for a wrong type, a null pointer for an absent or null
  // member, and otherwise a pointer into `entry`, valid only while that JSON lives.
  const auto found = entry.find(key);
  if (found == entry.end() || found->is_null()) return nullptr;
  if (!((*found).*isType)()) {
    return std::unexpected(fmt::format("invalid {} {}: expected {}", key, found->dump(), expected));
  }
  return &*found;
}

}  // namespace

std::string resolveLeadingVariable(const std::string& path, const BaseFolderResolver& folders) {
  if (!path.starts_with('$')) return path;
  const std::size_t end = path.find('/');
  // For "$HOME/bin/tool" the slash is at 5, so four characters, "HOME", are looked up and
  // "/bin/tool" is appended to the folder. Without a slash, everything after the "$" is the name.
  auto folder = folders(std::string_view(path).substr(1, end == std::string::npos ? end : end - 1));
  if (!folder) return path;
  return end == std::string::npos ? *folder : *folder + path.substr(end);
}

std::expected<AllowedProgram, std::string> readAllowedProgram(const nlohmann::json& entry,
                                                              const BaseFolderResolver& folders) {
  if (!entry.is_object()) {
    return std::unexpected(
        fmt::format("invalid program entry {}: expected an object", entry.dump()));
  }
  const auto name = entry.find("name");
  if (name == entry.end() || !name->is_string()) {
    return std::unexpected(
        fmt::format("invalid program entry {}: a name is required", entry.dump()));
  }
  auto command = optionalMember(entry, "cmd", &nlohmann::json::is_string, "a string");
  if (!command) return std::unexpected(command.error());
  auto sidecar = optionalMember(entry, "sidecar", &nlohmann::json::is_boolean, "a boolean");
  if (!sidecar) return std::unexpected(sidecar.error());
  // The first test is for a null pointer, the second for the flag's value, so an absent sidecar
  // and an explicit false mean the same.
  const bool isSidecar = *sidecar && (*sidecar)->get<bool>();
  if (!*command && !isSidecar) return std::unexpected(std::string(kCommandRequired));
  auto arguments = readArgumentPolicy(entry);
  if (!arguments) return std::unexpected(arguments.error());
  // An entry with both a command and the sidecar flag keeps both; the command is empty only for a
  // sidecar entry that gives none.
  return AllowedProgram{
      .name = name->get<std::string>(),
      .command = *command ? resolveLeadingVariable((*command)->get<std::string>(), folders)
                          : std::string(),
      .arguments = std::move(*arguments),
      .sidecar = isSidecar,
  };
}

std::expected<std::vector<AllowedProgram>, std::string> allowedProgramsOf(
    const Invocation& call, const BaseFolderResolver& folders) {
  // A call without an authority gets an empty list, not an error.
  if (!call.authority) return std::vector<AllowedProgram>();
  auto read = [&folders](const nlohmann::json& entry) {
    return readAllowedProgram(entry, folders);
  };
  std::vector<AllowedProgram> programs;
  // A call without grants skips its command scope but still receives the service-wide programs.
  if (call.grants) {
    auto scope = call.authority->commandScope<AllowedProgram>(*call.grants, read);
    if (!scope) return std::unexpected(scope.error());
    programs = *scope->allow;
  }
  auto global = call.authority->globalScope<AllowedProgram>(kServiceKey, read);
  if (!global) return std::unexpected(global.error());
  // Appended after the call's own programs, with no removal of duplicates, so a name present in
  // both scopes appears twice and the call's own entry comes first.
  programs.insert(programs.end(), global->allow->begin(), global->allow->end());
  return programs;
}

}  // namespace zora::services::shell
