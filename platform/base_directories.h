#pragma once
// Where the user's standard folders lie: the macOS table and the Linux (XDG) table, both plain
// functions of an environment so each can be tested anywhere, and the running target's lookup.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace zora::platform {

enum class BaseDirectory {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};

inline constexpr int kBaseDirectoryCount = 23;

// The message for a folder the platform does not have.
inline constexpr const char* kUnknownPath = "unknown path";

struct DirectoryEnvironment {
  std::optional<std::filesystem::path> home;
  std::map<std::string, std::string> variables;  // environment variables that may matter
  std::string userDirsFile;                      // contents of XDG's user-dirs.dirs, if any
  std::string identifier;                        // the bundle identifier
  std::filesystem::path executable;              // the running executable
  std::filesystem::path temp;                    // the system temporary folder
};

using DirectoryResult = std::expected<std::filesystem::path, std::string>;

DirectoryResult macosBaseDirectory(BaseDirectory directory, const DirectoryEnvironment& env);
DirectoryResult linuxBaseDirectory(BaseDirectory directory, const DirectoryEnvironment& env);

// The running process's environment: $HOME (or the password database), the XDG variables and
// user-dirs.dirs, the executable from /proc/self/exe.
DirectoryEnvironment currentDirectoryEnvironment(std::string identifier);

// The build target's table over the given environment.
DirectoryResult baseDirectory(BaseDirectory directory, const DirectoryEnvironment& env);

}  // namespace zora::platform
