#include "services/process/relaunch_program.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/plist.h"

namespace zora::services::process {
namespace {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return bytes;
}

// A name that stays inside the MacOS folder; anything else is no program of the bundle.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The program the bundle's Info.plist names, when the executable sits in a bundle that has one.
std::optional<fs::path> bundleProgram(const fs::path& executable) {
  const fs::path macos = executable.parent_path();
  const fs::path contents = macos.parent_path();
  if (macos.filename() != "MacOS" || contents.filename() != "Contents") return std::nullopt;
  auto plist = readFile(contents / "Info.plist");
  if (!plist) return std::nullopt;
  auto name = plist::readString(*plist, "CFBundleExecutable");
  if (!name || !isPlainFileName(*name)) return std::nullopt;
  return macos / *name;
}

}  // namespace

fs::path relaunchProgram(const fs::path& executable) {
  return bundleProgram(executable).value_or(executable);
}

}  // namespace zora::services::process
