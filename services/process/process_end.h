#pragma once
// Ending the process at once, from any thread, without the application's exit sequence.

namespace zora::services::process {

// Flushes the standard streams and ends the process with `status`. Exit handlers and static
// destructors do not run: other threads may still be using what they would tear down.
[[noreturn]] void endProcessNow(int status);

}  // namespace zora::services::process
