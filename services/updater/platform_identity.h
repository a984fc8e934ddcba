#pragma once
// The names by which an update manifest knows the platform: the target's operating system and
// architecture, and the key that joins them ("linux-x86_64", "darwin-aarch64").

#include <string>
#include <string_view>

#include "bridge/acl/target_platform.h"

namespace zora::services::updater {

enum class TargetArch { X86, X86_64, Arm, Aarch64, Riscv64 };

#if defined(__x86_64__)
inline constexpr TargetArch kBuildTargetArch = TargetArch::X86_64;
#elif defined(__aarch64__)
inline constexpr TargetArch kBuildTargetArch = TargetArch::Aarch64;
#elif defined(__i386__)
inline constexpr TargetArch kBuildTargetArch = TargetArch::X86;
#elif defined(__arm__)
inline constexpr TargetArch kBuildTargetArch = TargetArch::Arm;
#elif defined(__riscv) && __riscv_xlen == 64
inline constexpr TargetArch kBuildTargetArch = TargetArch::Riscv64;
#else
#error "no updater architecture name for this target"
#endif

struct UpdaterTarget {
  acl::TargetPlatform os = acl::kBuildTargetPlatform;
  TargetArch arch = kBuildTargetArch;
};

// "darwin", "linux", "windows", ...
std::string_view targetOs(const UpdaterTarget& target);
// "aarch64", "x86_64", ...
std::string_view targetArch(const UpdaterTarget& target);
// The operating system and the architecture joined by "-".
std::string platformKey(const UpdaterTarget& target);

}  // namespace zora::services::updater
