#pragma once
// The product's compiled-in configuration: identity, the main window, the security policy, the
// front end and the per-service settings.

#include <cstdint>
#include <vector>

#include "app/app_context.h"

namespace zora::app {

inline constexpr int kDefaultIconSide = 32;

AppConfig productConfig();
AppIdentity productIdentity(const AppConfig& config);
std::vector<std::uint8_t> defaultWindowIcon();

// The whole context: what the context-creation thread builds.
AppContext productContext();
// The context around this configuration. Panics with checkOwnerSettings()' message when an
// owner's setting in it is malformed.
AppContext contextFor(AppConfig config);

}  // namespace zora::app
