#pragma once
// The platforms a grant or a permission can be limited to, and the one this build targets.

namespace zora::acl {

enum class TargetPlatform { Linux, MacOS, Windows, Android, Ios };

#if defined(__APPLE__)
inline constexpr TargetPlatform kBuildTargetPlatform = TargetPlatform::MacOS;
#elif defined(_WIN32)
inline constexpr TargetPlatform kBuildTargetPlatform = TargetPlatform::Windows;
#elif defined(__ANDROID__)
inline constexpr TargetPlatform kBuildTargetPlatform = TargetPlatform::Android;
#else
inline constexpr TargetPlatform kBuildTargetPlatform = TargetPlatform::Linux;
#endif

}  // namespace zora::acl
