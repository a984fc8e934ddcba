/*
 * Maps the target's enum values to fixed manifest names and joins them into a key, so Linux with
 * X86_64 gives "linux-x86_64".
 */
#include "services/updater/platform_identity.h"

namespace zora::services::updater {

std::string_view targetOs(const UpdaterTarget& target) {
  switch (target.os) {
    case acl::TargetPlatform::Linux:
      return "linux";
    case acl::TargetPlatform::MacOS:
      return "darwin";
    case acl::TargetPlatform::Windows:
      return "windows";
    case acl::TargetPlatform::Android:
      return "android";
    case acl::TargetPlatform::Ios:
      return "ios";
  }
  // Reached when no case matches; without a default label, compilers can warn about an enumerator
  // that has no name here.
  return "unknown";
}

std::string_view targetArch(const UpdaterTarget& target) {
  switch (target.arch) {
    case TargetArch::X86:
      return "i686";
    case TargetArch::X86_64:
      return "x86_64";
    case TargetArch::Arm:
      return "armv7";
    case TargetArch::Aarch64:
      return "aarch64";
    case TargetArch::Riscv64:
      return "riscv64";
  }
  return "unknown";
}

// The views are copied into strings first because string_view has no + of its own.
std::string platformKey(const UpdaterTarget& target) {
  return std::string(targetOs(target)) + "-" + std::string(targetArch(target));
}

}  // namespace zora::services::updater
