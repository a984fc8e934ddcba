#pragma once
// The `log` service: routes every native and page record to its destinations and installs itself
// as the process-wide log sink when it is initialised.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/service_plugin.h"

namespace zora::services::log {

namespace destination {
struct Stdout {};
struct Stderr {};
struct Folder {
  std::filesystem::path path;
  std::optional<std::string> fileName;
};
// The application's log folder (the AppLog base directory).
struct AppLogFolder {
  std::optional<std::string> fileName;
};
struct Page {};
}  // namespace destination

using LogDestination = std::variant<destination::Stdout, destination::Stderr, destination::Folder,
                                    destination::AppLogFolder, destination::Page>;

// Standard output, the application's log folder, the page: the product's destinations.
std::vector<LogDestination> productDestinations();

std::unique_ptr<ServicePlugin> makeLogService(
    std::vector<LogDestination> destinations = productDestinations());

}  // namespace zora::services::log
