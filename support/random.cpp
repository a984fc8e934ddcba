#include "support/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace zora::random {

std::expected<void, std::string> fill(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t count = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::string(std::strerror(errno)));
    }
    filled += static_cast<std::size_t>(count);
  }
  return {};
}

}  // namespace zora::random
