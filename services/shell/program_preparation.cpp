/*
 * Builds the command to start in a fixed order, and the first step that fails ends it. For an
 * external program the configured list is consulted first; then the request is matched against the
 * allowed programs, and the path comes either from the entry or from the folder of the running
 * executable. Working folder, environment and output mode are added once the match has succeeded.
 */
#include "services/shell/program_preparation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace zora::services::shell {
namespace {

// The configuration is compiled in; the text names where its list of external programs is set.
constexpr std::string_view kConfigurationName = "app/product_config.cpp";

// The page's text on one line of standard error: control characters escaped, the rest as is.
std::string withoutControlCharacters(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 text are negative and would count as below 0x20; as
    // unsigned they pass unchanged. A line break inside the text becomes "\x0a", which keeps the
    // message on one line.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += fmt::format("\\x{:02x}", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

std::expected<std::string, std::string> configuredSidecar(const std::string& program,
                                                          const SidecarSource& sidecars) {
  // Drops the last extension, so a request for "bin/tool.exe" also finds the configured item
  // "bin/tool".
  const std::string withoutExtension = std::filesystem::path(program).replace_extension().string();
  const auto found = std::ranges::find_if(sidecars.configured, [&](const std::string& item) {
    return item == program || item == withoutExtension;
  });
  if (found == sidecars.configured.end()) {
    return std::unexpected(
        fmt::format("sidecar not configured under `{} > bundle > externalBin`: {}",
                    kConfigurationName, program));
  }
  // The configured spelling is returned, not the page's, and the file name is later taken from it.
  return *found;
}

// The external program's file: the item's last component, beside the running executable.
std::expected<std::string, std::string> sidecarPath(const std::string& item,
                                                    const SidecarSource& sidecars) {
  const std::filesystem::path folder = sidecars.executable.parent_path();
  // A bare name such as "app" has no parent; without this check the result would be a relative
  // path.
  if (folder.empty()) {
    return std::unexpected(std::string(
        "The scoped sidecar command was validated, but failed to create the path to the command: "
        "current executable path has no parent"));
  }
  // With the executable "/opt/app/main", the item "bin/tool" gives "/opt/app/tool".
  return (folder / std::filesystem::path(item).filename()).string();
}

// The program's path and arguments: the matching error's own text on failure.
std::expected<ProgramCommand, std::string> matchedCommand(std::span<const AllowedProgram> allowed,
                                                          const std::string& program,
                                                          const ArgumentForm& arguments,
                                                          const RunOptions& options,
                                                          const SidecarSource& sidecars) {
  std::optional<std::string> sidecarItem;
  if (options.sidecar) {
    // Done before the match, so an external program missing from the configuration gets this error
    // even if no allowed program has its name.
    auto item = configuredSidecar(program, sidecars);
    if (!item) return std::unexpected(item.error());
    sidecarItem = std::move(*item);
  }
  // The name looked up is the page's own text, extension included, not the configured item found
  // above.
  auto matched = matchProgram(allowed, program, arguments, options.sidecar);
  if (!matched) return std::unexpected(matched.error());
  // Moves the arguments alone; matched->entry still points into `allowed` and is read further
  // down.
  ProgramCommand command{.arguments = std::move(matched->arguments)};
  // For an external program the entry's own command is not used: the entry gives the permission
  // and the arguments, the configured item gives the file.
  if (sidecarItem) {
    auto path = sidecarPath(*sidecarItem, sidecars);
    if (!path) return std::unexpected(path.error());
    command.program = std::move(*path);
  } else {
    command.program = matched->entry->command;
  }
  return command;
}

}  // namespace

std::expected<PreparedProgram, std::string> prepareProgram(std::span<const AllowedProgram> allowed,
                                                           const std::string& program,
                                                           const ArgumentForm& arguments,
                                                           const RunOptions& options,
                                                           const SidecarSource& sidecars) {
  auto command = matchedCommand(allowed, program, arguments, options, sidecars);
  if (!command && !options.sidecar) {
    // Printed through "%s", as the text can contain a percent sign from the page.
    std::fprintf(stderr, "%s\n", withoutControlCharacters(command.error()).c_str());
    return std::unexpected(
        fmt::format("program not allowed on the configured shell scope: {}", program));
  }
  // With the sidecar option the error reaches the page unchanged and nothing is printed.
  if (!command) return std::unexpected(command.error());
  command->folder = options.cwd;
  command->environment = environmentFor(options);
  // Read last, so a bad encoding is reported only for a program that has been admitted.
  auto output = OutputMode::fromOption(options.encoding);
  if (!output) return std::unexpected(output.error());
  return PreparedProgram{std::move(*command), std::move(*output)};
}

}  // namespace zora::services::shell
