#include "services/shell/opener_command.h"

namespace zora::services::shell {
namespace {

// A path that starts with "-" would be read as an option by the opener; "./" keeps it the same
// relative path. Addresses never start with "-".
std::string asOperand(std::string_view path) {
  if (path.starts_with('-')) return "./" + std::string(path);
  return std::string(path);
}

}  // namespace

std::vector<std::string> openerCommand(acl::TargetPlatform target, std::string_view path,
                                       const std::optional<OpenWithProgram>& with) {
  if (target == acl::TargetPlatform::MacOS) {
    std::vector<std::string> command{"/usr/bin/open", asOperand(path)};
    if (with) command.insert(command.end(), {"-a", std::string(with->macApplication)});
    return command;
  }
  if (!with) return {"xdg-open", asOperand(path)};
  std::vector<std::string> command{std::string(with->linuxProgram)};
  if (!with->linuxSubcommand.empty()) command.emplace_back(with->linuxSubcommand);
  command.push_back(asOperand(path));
  return command;
}

}  // namespace zora::services::shell
