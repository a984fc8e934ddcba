#pragma once
// Everything built once before the event loop starts, on its own thread, and then owned by the
// running application.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge/app_config.h"
#include "bridge/command_gate.h"
#include "platform/base_directories.h"

namespace zora::app {

struct EmbeddedAsset {
  std::string contentType;
  std::vector<std::uint8_t> bytes;
};

// The services' scripts for every page: each page script in service registration order, and
// each global API script (installed only with the global API object) ordered by service name.
struct ServiceScripts {
  std::vector<std::string> pageScripts;
  std::vector<std::string> globalApiScripts;
};

struct AppContext {
  AppConfig config;
  AppIdentity identity;
  std::vector<std::uint8_t> defaultWindowIcon;  // 32 x 32 RGBA, rows top to bottom
  std::map<std::string, EmbeddedAsset> assets;  // path to asset; empty in this product
  platform::DirectoryEnvironment directories;
  // The permission check built from the compiled-in grant.
  std::shared_ptr<const CommandGate> commandGate;
  // Fixed before any window exists: a service registered later (the updater, at setup) is here
  // too.
  ServiceScripts serviceScripts;
};

}  // namespace zora::app
