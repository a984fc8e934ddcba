#pragma once
// A panic is an unrecoverable fault: it unwinds to the entry point (or to the event loop, which
// stops and raises it again) and ends the process with status 101 and its message on standard
// error. Ordinary failures are values (std::expected), never panics.

#include <stdexcept>
#include <string>

namespace zora {

class Panic : public std::runtime_error {
 public:
  explicit Panic(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] inline void panic(const std::string& message) {
  throw Panic(message);
}

// The process status of every startup and setup failure.
inline constexpr int kPanicExitStatus = 101;

}  // namespace zora
