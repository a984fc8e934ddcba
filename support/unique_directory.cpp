#include "support/unique_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "support/random.h"

namespace zora {
namespace {

constexpr std::size_t kSuffixLength = 6;
// Names already taken are retried; this many collisions in a row mean something else is wrong.
constexpr int kAttempts = 100;

}  // namespace

std::expected<std::filesystem::path, std::string> makeUniqueDirectory(
    const std::filesystem::path& parent, std::string_view prefix) {
  int code = EEXIST;
  for (int attempt = 0; attempt < kAttempts && code == EEXIST; ++attempt) {
    auto suffix = random::alphanumeric(kSuffixLength);
    if (!suffix) return std::unexpected(suffix.error());
    const std::filesystem::path path = parent / (std::string(prefix) + *suffix);
    if (::mkdir(path.c_str(), S_IRWXU) == 0) return path;
    code = errno;
  }
  return std::unexpected(std::system_category().message(code));
}

}  // namespace zora
