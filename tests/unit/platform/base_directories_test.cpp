/*
 * Checks where each base directory resolves on macOS and Linux. Most tests fill a
 * DirectoryEnvironment by hand and pass it to both platforms' resolvers, so the expected paths do
 * not depend on the machine's own home or variables. Two reach outside: the bundle test creates
 * real folders, and the last one reads the running process. Results go through show, which lets a
 * path and an error be compared as plain strings.
 */
#include "platform/base_directories.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zora::platform {
namespace {

namespace fs = std::filesystem;
using enum BaseDirectory;

DirectoryEnvironment sampleEnvironment(const char* home) {
  DirectoryEnvironment env;
  env.home = fs::path(home);
  env.identifier = "dav.uvarez.adida";
  env.executable = "/opt/zora/bin/ze-dodur-urirozo";
  env.temp = "/var/tmp";
  return env;
}

// The prefix keeps an error distinct from a path, so a table row can expect a failure just as it
// expects a folder.
std::string show(const DirectoryResult& result) {
  return result ? result->string() : "error: " + result.error();
}

TEST(BaseDirectories, MacosTable) {
  DirectoryEnvironment env = sampleEnvironment("/Users/u");
  // Resource is the executable's own folder here, since /opt/zora/bin is not inside an app bundle.
  // Temp comes from env.temp rather than the home.
  const std::vector<std::pair<BaseDirectory, std::string>> cases = {
      {Audio, "/Users/u/Music"},
      {Cache, "/Users/u/Library/Caches"},
      {Config, "/Users/u/Library/Application Support"},
      {Data, "/Users/u/Library/Application Support"},
      {LocalData, "/Users/u/Library/Application Support"},
      {Document, "/Users/u/Documents"},
      {Download, "/Users/u/Downloads"},
      {Picture, "/Users/u/Pictures"},
      {Public, "/Users/u/Public"},
      {Video, "/Users/u/Movies"},
      {Resource, "/opt/zora/bin"},
      {Temp, "/var/tmp"},
      {AppConfig, "/Users/u/Library/Application Support/dav.uvarez.adida"},
      {AppData, "/Users/u/Library/Application Support/dav.uvarez.adida"},
      {AppLocalData, "/Users/u/Library/Application Support/dav.uvarez.adida"},
      {AppCache, "/Users/u/Library/Caches/dav.uvarez.adida"},
      {AppLog, "/Users/u/Library/Logs/dav.uvarez.adida"},
      {Desktop, "/Users/u/Desktop"},
      {Executable, "error: unknown path"},
      {Font, "/Users/u/Library/Fonts"},
      {Home, "/Users/u"},
      {Runtime, "error: unknown path"},
      {Template, "error: unknown path"},
  };
  // Fails when kBaseDirectoryCount grows without a matching row, so a new directory cannot go
  // untested on macOS.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(kBaseDirectoryCount));
  for (const auto& [directory, expected] : cases) {
    EXPECT_EQ(show(macosBaseDirectory(directory, env)), expected) << static_cast<int>(directory);
  }
}

TEST(BaseDirectories, MacosResourcesOfABundleMustExist) {
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("zora-bundle-" + std::to_string(getpid()));
  fs::create_directories(root / "X.app/Contents/MacOS");
  DirectoryEnvironment env = sampleEnvironment("/Users/u");
  // Y is never created: its place under Contents/MacOS is enough to mark a bundle, and the missing
  // Resources folder is what causes the first error.
  env.executable = root / "X.app/Contents/MacOS/Y";
  EXPECT_EQ(show(macosBaseDirectory(Resource, env)), "error: unknown path");
  fs::create_directories(root / "X.app/Contents/Resources");
  // The expected path is canonical because the temporary folder may be reached through a symbolic
  // link, as /var is on macOS.
  EXPECT_EQ(show(macosBaseDirectory(Resource, env)),
            fs::canonical(root / "X.app/Contents/Resources").string());
  fs::remove_all(root);
}

TEST(BaseDirectories, LinuxTableFollowsXdg) {
  DirectoryEnvironment env = sampleEnvironment("/home/u");
  env.variables = {{"XDG_CONFIG_HOME", "/cfg"},
                   {"XDG_CACHE_HOME", "relative/cache"},  // not absolute: ignored
                   {"XDG_RUNTIME_DIR", "/run/user/1000"}};
  // Covers the forms a value can take: $HOME is expanded, "$HOME/" loses its slash and becomes
  // /home/u, an absolute path is kept, and a relative one leaves the folder unknown. Downloads has
  // no line at all and is unknown too.
  env.userDirsFile =
      "# written by xdg-user-dirs-update\n"
      "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
      "XDG_DESKTOP_DIR=\"$HOME/\"\n"
      "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n"
      "XDG_VIDEOS_DIR=\"relative\"\n";
  // The ignored relative XDG_CACHE_HOME shows up as the default /home/u/.cache. App folders append
  // the identifier to their base, so AppConfig follows XDG_CONFIG_HOME to /cfg/dav.uvarez.adida.
  const std::vector<std::pair<BaseDirectory, std::string>> cases = {
      {Audio, "/home/u/Music"},
      {Desktop, "/home/u"},
      {Document, "/srv/docs"},
      {Video, "error: unknown path"},
      {Download, "error: unknown path"},
      {Cache, "/home/u/.cache"},
      {Config, "/cfg"},
      {Data, "/home/u/.local/share"},
      {LocalData, "/home/u/.local/share"},
      {Resource, "/opt/zora/bin"},
      {Temp, "/var/tmp"},
      {AppConfig, "/cfg/dav.uvarez.adida"},
      {AppData, "/home/u/.local/share/dav.uvarez.adida"},
      {AppCache, "/home/u/.cache/dav.uvarez.adida"},
      {AppLog, "/home/u/.local/share/dav.uvarez.adida/logs"},
      {Executable, "/home/u/.local/bin"},
      {Font, "/home/u/.local/share/fonts"},
      {Home, "/home/u"},
      {Runtime, "/run/user/1000"},
  };
  for (const auto& [directory, expected] : cases) {
    EXPECT_EQ(show(linuxBaseDirectory(directory, env)), expected) << static_cast<int>(directory);
  }
}

TEST(BaseDirectories, WithoutAHomeEveryHomeBasedFolderIsUnknown) {
  DirectoryEnvironment env = sampleEnvironment("/home/u");
  env.home.reset();
  for (BaseDirectory directory : {Home, AppLog, Cache, Font}) {
    EXPECT_EQ(show(linuxBaseDirectory(directory, env)), "error: unknown path");
    EXPECT_EQ(show(macosBaseDirectory(directory, env)), "error: unknown path");
  }
  env.variables["XDG_DATA_HOME"] = "/data";  // an absolute XDG folder needs no home
  // AppLog failed in the loop above for want of a home; it is built on the data folder, so
  // XDG_DATA_HOME alone is enough to resolve it.
  EXPECT_EQ(show(linuxBaseDirectory(AppLog, env)), "/data/dav.uvarez.adida/logs");
}

TEST(BaseDirectories, CurrentEnvironmentReadsHomeAndTheExecutable) {
  DirectoryEnvironment env = currentDirectoryEnvironment("id");
  ASSERT_TRUE(env.home.has_value());
  EXPECT_TRUE(env.home->is_absolute());
  // Tied to the name of the test binary: renaming that target breaks this line.
  EXPECT_EQ(env.executable.filename(), "unit_tests");
  EXPECT_EQ(env.identifier, "id");
}

}  // namespace
}  // namespace zora::platform
