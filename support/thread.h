#pragma once
// Runs a job on a named thread with an explicit stack size and waits for it; std::thread can set
// neither.

#include <cstddef>
#include <exception>
#include <expected>
#include <functional>
#include <string>

namespace zora {

struct ThreadOutcome {
  std::exception_ptr failure;  // set when the job threw
};

// Fails with the system's error text when the thread cannot be created.
std::expected<ThreadOutcome, std::string> runOnThreadAndJoin(const std::string& name,
                                                             std::size_t stackBytes,
                                                             std::function<void()> job);

}  // namespace zora
