/*
 * Answers where a standard folder lies by looking it up in a macOS or a Linux table. Both tables
 * work from the DirectoryEnvironment they are given; only the macOS Resource case also asks the
 * file system. currentDirectoryEnvironment fills that structure from the running process and
 * itself uses the Linux table to find user-dirs.dirs, so its steps depend on their order. A folder
 * that can't be determined comes back as the kUnknownPath error, which the helpers pass along
 * instead of building a path on it.
 */
#include "platform/base_directories.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace zora::platform {
namespace {

namespace fs = std::filesystem;
using enum BaseDirectory;

std::unexpected<std::string> unknownPath() {
  return std::unexpected<std::string>(kUnknownPath);
}

DirectoryResult home(const DirectoryEnvironment& env) {
  if (!env.home) return unknownPath();
  return *env.home;
}

// The relative part must not start with a slash, since joining an absolute path would replace the
// home folder.
DirectoryResult underHome(const DirectoryEnvironment& env, std::string_view relative) {
  auto base = home(env);
  if (!base) return base;
  return *base / relative;
}

// Takes a whole result, not a path, so a failed lookup can be passed straight in and its error
// comes out unchanged.
DirectoryResult withIdentifier(DirectoryResult base, const DirectoryEnvironment& env) {
  if (!base) return base;
  return *base / env.identifier;
}

// An environment variable counts only when it holds an absolute path.
std::optional<fs::path> absoluteVariable(const DirectoryEnvironment& env, const std::string& name) {
  // The front() test relies on the empty() test before it, as front() on an empty string is
  // undefined.
  auto found = env.variables.find(name);
  if (found == env.variables.end() || found->second.empty() || found->second.front() != '/') {
    return std::nullopt;
  }
  return fs::path(found->second);
}

DirectoryResult xdgOrHome(const DirectoryEnvironment& env, const std::string& variable,
                          std::string_view fallback) {
  if (auto value = absoluteVariable(env, variable)) return *value;
  return underHome(env, fallback);
}

// A folder named in user-dirs.dirs: lines such as XDG_MUSIC_DIR="$HOME/Music".
DirectoryResult userDirectory(const DirectoryEnvironment& env, std::string_view key) {
  std::istringstream lines(env.userDirsFile);
  for (std::string line; std::getline(lines, line);) {
    std::string_view text = line;
    // The key must start the line and be followed directly by =", so indented lines, comments and
    // longer names sharing the prefix are skipped.
    if (!text.starts_with(key) || text.substr(key.size(), 2) != "=\"") continue;
    text.remove_prefix(key.size() + 2);
    auto close = text.find('"');
    if (close == std::string_view::npos) continue;
    text = text.substr(0, close);
    if (text.starts_with("$HOME")) {
      auto base = home(env);
      if (!base) return base;
      // Leading slashes are dropped because joining "/Music" to the home path would yield "/Music"
      // alone. With home /home/u, "$HOME/Music" gives /home/u/Music and "$HOME/" gives /home/u
      // itself.
      std::string_view rest = text.substr(5);
      while (rest.starts_with('/')) rest.remove_prefix(1);
      return rest.empty() ? *base : *base / rest;
    }
    // Any other relative value is passed over and the scan goes on, so the first usable line for
    // the key wins.
    if (text.starts_with('/')) return fs::path(text);
  }
  // There is no default such as "Music" under home: a folder the file doesn't name is an error.
  return unknownPath();
}

DirectoryResult linuxData(const DirectoryEnvironment& env) {
  return xdgOrHome(env, "XDG_DATA_HOME", ".local/share");
}

}  // namespace

DirectoryResult macosBaseDirectory(BaseDirectory directory, const DirectoryEnvironment& env) {
  switch (directory) {
    case Audio:
      return underHome(env, "Music");
    case Cache:
      return underHome(env, "Library/Caches");
    case Config:
    case Data:
    case LocalData:
      return underHome(env, "Library/Application Support");
    case Document:
      return underHome(env, "Documents");
    case Download:
      return underHome(env, "Downloads");
    case Picture:
      return underHome(env, "Pictures");
    case Public:
      return underHome(env, "Public");
    case Video:
      return underHome(env, "Movies");
    case Resource: {
      // Inside a bundle the resources sit beside Contents/MacOS; a development build keeps
      // them next to the executable.
      fs::path folder = env.executable.parent_path();
      if (folder.filename() != "MacOS" || folder.parent_path().filename() != "Contents") {
        return folder;
      }
      std::error_code error;
      // canonical resolves the ".." and any links, and fails when the folder doesn't exist, so a
      // bundle without Resources reports an unknown path. App.app/Contents/MacOS/app leads to
      // App.app/Contents/Resources.
      fs::path resources = fs::canonical(folder / "../Resources", error);
      if (error) return unknownPath();
      return resources;
    }
    case Temp:
      return env.temp;
    case AppConfig:
    case AppData:
    case AppLocalData:
      return withIdentifier(underHome(env, "Library/Application Support"), env);
    case AppCache:
      return withIdentifier(underHome(env, "Library/Caches"), env);
    case AppLog:
      return withIdentifier(underHome(env, "Library/Logs"), env);
    case Desktop:
      return underHome(env, "Desktop");
    case Font:
      return underHome(env, "Library/Fonts");
    case Home:
      return home(env);
    case Executable:
    case Runtime:
    case Template:
      return unknownPath();
  }
  // Every enumerator returns above; this is reached only by a value cast from outside the enum.
  return unknownPath();
}

DirectoryResult linuxBaseDirectory(BaseDirectory directory, const DirectoryEnvironment& env) {
  switch (directory) {
    case Audio:
      return userDirectory(env, "XDG_MUSIC_DIR");
    case Document:
      return userDirectory(env, "XDG_DOCUMENTS_DIR");
    case Download:
      return userDirectory(env, "XDG_DOWNLOAD_DIR");
    case Picture:
      return userDirectory(env, "XDG_PICTURES_DIR");
    case Public:
      return userDirectory(env, "XDG_PUBLICSHARE_DIR");
    case Video:
      return userDirectory(env, "XDG_VIDEOS_DIR");
    case Desktop:
      return userDirectory(env, "XDG_DESKTOP_DIR");
    case Template:
      return userDirectory(env, "XDG_TEMPLATES_DIR");
    case Cache:
      return xdgOrHome(env, "XDG_CACHE_HOME", ".cache");
    case Config:
      return xdgOrHome(env, "XDG_CONFIG_HOME", ".config");
    case Data:
    case LocalData:
      return linuxData(env);
    case Resource:
      return env.executable.parent_path();
    case Temp:
      return env.temp;
    case AppConfig:
      // Asking the table again for Config keeps the app's folder under the same XDG_CONFIG_HOME
      // override.
      return withIdentifier(linuxBaseDirectory(Config, env), env);
    case AppData:
    case AppLocalData:
      return withIdentifier(linuxData(env), env);
    case AppCache:
      return withIdentifier(linuxBaseDirectory(Cache, env), env);
    // The identifier comes before "logs", as in /home/u/.local/share/com.example.app/logs.
    case AppLog: {
      auto folder = withIdentifier(linuxData(env), env);
      if (!folder) return folder;
      return *folder / "logs";
    }
    case Executable:
      return xdgOrHome(env, "XDG_BIN_HOME", ".local/bin");
    case Font: {
      auto data = linuxData(env);
      if (!data) return data;
      return *data / "fonts";
    }
    case Home:
      return home(env);
    case Runtime: {
      // The runtime folder has no fallback under home; without an absolute variable it is unknown.
      if (auto runtime = absoluteVariable(env, "XDG_RUNTIME_DIR")) return *runtime;
      return unknownPath();
    }
  }
  return unknownPath();
}

// The variables come first, then home, then user-dirs.dirs, because each step reads what the
// earlier ones stored.
DirectoryEnvironment currentDirectoryEnvironment(std::string identifier) {
  DirectoryEnvironment env;
  constexpr std::array kVariables = {"HOME",          "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                     "XDG_DATA_HOME", "XDG_BIN_HOME",    "XDG_RUNTIME_DIR",
                                     "TMPDIR"};
  for (const char* name : kVariables) {
    // Unset variables get no entry, since a std::string can't be built from the null that getenv
    // returns for them.
    if (const char* value = std::getenv(name)) env.variables.emplace(name, value);
  }
  if (auto home = absoluteVariable(env, "HOME")) {
    env.home = *home;
  } else if (const passwd* entry = getpwuid(getuid());
             entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    // The path is copied at once, as getpwuid's result may be overwritten by a later call.
    env.home = fs::path(entry->pw_dir);
  }
  // Needs only the variables and home, which are set by now. If the file can't be opened the text
  // stays empty, and userDirectory then finds no folder.
  if (auto config = linuxBaseDirectory(Config, env)) {
    std::ifstream file(*config / "user-dirs.dirs");
    env.userDirsFile.assign(std::istreambuf_iterator<char>(file), {});
  }
  std::error_code error;
  // With the error code passed, a failed read leaves an empty path instead of throwing.
  env.executable = fs::read_symlink("/proc/self/exe", error);
  env.temp = absoluteVariable(env, "TMPDIR").value_or("/tmp");
  env.identifier = std::move(identifier);
  return env;
}

DirectoryResult baseDirectory(BaseDirectory directory, const DirectoryEnvironment& env) {
#ifdef __APPLE__
  return macosBaseDirectory(directory, env);
#else
  return linuxBaseDirectory(directory, env);
#endif
}

}  // namespace zora::platform
