#pragma once
// Starts a program that outlives the application and belongs to none of its processes: started
// through an intermediate child that ends at once, in a session of its own, with its standard
// streams on /dev/null and none of the application's other files open.

#include <expected>
#include <span>
#include <string>

namespace zora::services::shell {

// `command` is the program (a path, or a name looked up in PATH) and its arguments, each passed
// as it stands. Returns once the program has been loaded; fails with the operating system's
// error text when it cannot be found or started.
std::expected<void, std::string> startDetached(std::span<const std::string> command);

}  // namespace zora::services::shell
