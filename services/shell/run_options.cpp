/*
 * Reads the page's options for a run and later builds the program's environment from them. The two
 * halves meet in clearEnvironment and environment: reading records whether the application's own
 * variables are inherited, and environmentFor() starts from those or from nothing and lays the
 * page's variables on top.
 */
#include "services/shell/run_options.h"

#include <string_view>

extern char** environ;

namespace zora {
namespace {

// A member that is absent (or null) or reads as T.
template <class T>
std::expected<std::optional<T>, std::string> optionalMember(const PageJson& object,
                                                            std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::optional<T>();
  return readJson<std::optional<T>>(*found);
}

}  // namespace

std::expected<services::shell::RunOptions, std::string>
JsonReader<services::shell::RunOptions>::read(const PageJson& value) {
  if (!value.is_object()) return std::unexpected(invalidType(value, "struct RunOptions"));
  services::shell::RunOptions options;
  auto sidecar = optionalMember<bool>(value, "sidecar");
  if (!sidecar) return std::unexpected(sidecar.error());
  options.sidecar = sidecar->value_or(false);
  auto cwd = optionalMember<std::string>(value, "cwd");
  if (!cwd) return std::unexpected(cwd.error());
  options.cwd = std::move(*cwd);
  if (const auto env = value.find("env"); env != value.end()) {
    // Here null differs from absent. Null starts the program with no variables at all, an object
    // adds to the inherited ones, and an absent member leaves both fields as they were.
    options.clearEnvironment = env->is_null();
    auto variables = readJson<std::optional<std::map<std::string, std::string>>>(*env);
    if (!variables) return std::unexpected(variables.error());
    options.environment = variables->value_or(std::map<std::string, std::string>());
  }
  auto encoding = optionalMember<std::string>(value, "encoding");
  if (!encoding) return std::unexpected(encoding.error());
  options.encoding = std::move(*encoding);
  return options;
}

}  // namespace zora

namespace zora::services::shell {

std::vector<std::string> environmentFor(const RunOptions& options) {
  std::map<std::string, std::string> variables;
  if (!options.clearEnvironment) {
    // The list ends with a null pointer.
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view text(*entry);
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) continue;
      // Split at the first "=", so "A=b=c" is A with the value "b=c". If a name occurs twice,
      // emplace keeps the first.
      variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  // The page's value replaces an inherited one of the same name.
  for (const auto& [name, value] : options.environment) variables.insert_or_assign(name, value);
  std::vector<std::string> entries;
  entries.reserve(variables.size());
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

}  // namespace zora::services::shell
