/*
 * Supplies the lookup that resolveLeadingVariable uses for the part after the "$". A name is
 * searched in a fixed table and its base folder is then requested from the platform on each call,
 * so no resolved path is stored here.
 */
#include "services/shell/base_folder_variables.h"

#include <algorithm>
#include <utility>

namespace zora::services::shell {
namespace {

using platform::BaseDirectory;

// Names are written without the "$" and compared exactly, so "HOME" is found and "home" is not. A
// folder missing from this table cannot be used as a variable.
constexpr std::pair<std::string_view, BaseDirectory> kVariables[] = {
    {"AUDIO", BaseDirectory::Audio},
    {"CACHE", BaseDirectory::Cache},
    {"CONFIG", BaseDirectory::Config},
    {"DATA", BaseDirectory::Data},
    {"LOCALDATA", BaseDirectory::LocalData},
    {"DOCUMENT", BaseDirectory::Document},
    {"DOWNLOAD", BaseDirectory::Download},
    {"PICTURE", BaseDirectory::Picture},
    {"PUBLIC", BaseDirectory::Public},
    {"VIDEO", BaseDirectory::Video},
    {"RESOURCE", BaseDirectory::Resource},
    {"TEMP", BaseDirectory::Temp},
    {"APPCONFIG", BaseDirectory::AppConfig},
    {"APPDATA", BaseDirectory::AppData},
    {"APPLOCALDATA", BaseDirectory::AppLocalData},
    {"APPCACHE", BaseDirectory::AppCache},
    {"APPLOG", BaseDirectory::AppLog},
    {"DESKTOP", BaseDirectory::Desktop},
    {"EXECUTABLE", BaseDirectory::Executable},
    {"FONT", BaseDirectory::Font},
    {"HOME", BaseDirectory::Home},
    {"RUNTIME", BaseDirectory::Runtime},
    {"TEMPLATE", BaseDirectory::Template},
};

}  // namespace

BaseFolderResolver baseFolderResolver(const platform::DirectoryEnvironment& environment) {
  return [&environment](std::string_view variable) -> std::optional<std::string> {
    const auto* found =
        std::ranges::find(kVariables, variable, &std::pair<std::string_view, BaseDirectory>::first);
    if (found == std::end(kVariables)) return std::nullopt;
    auto folder = platform::baseDirectory(found->second, environment);
    // An unknown name and a folder the platform cannot provide give the same empty result; the
    // platform's error text is dropped, and resolveLeadingVariable then leaves the path as
    // written.
    if (!folder) return std::nullopt;
    return folder->string();
  };
}

}  // namespace zora::services::shell
