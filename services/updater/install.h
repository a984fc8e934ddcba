#pragma once
// Installs a verified update package over the application bundle (the updater's "install"
// commands): unpacked in the system's temporary folder, then moved into the bundle's place,
// with administrator authorisation when the user may not change the bundle's folder.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "bridge/service_plugin.h"

namespace zora::services::updater {

// Runs synchronously on the calling thread (a pool thread: an administrator dialog may keep it
// waiting). Fails with the message the page receives.
std::expected<void, std::string> installPackage(std::span<const std::uint8_t> package,
                                                const std::filesystem::path& bundlePath,
                                                AppHandle& app);

}  // namespace zora::services::updater
