#pragma once
// Which program a relaunch starts. Inside an application bundle (…/Contents/MacOS/<executable>)
// it is the one the bundle's Info.plist names, read at that moment, so a bundle replaced by an
// update relaunches its new executable; anywhere else it is the executable itself.

#include <filesystem>

namespace zora::services::process {

std::filesystem::path relaunchProgram(const std::filesystem::path& executable);

}  // namespace zora::services::process
