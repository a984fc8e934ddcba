#include "support/large_buffer.h"

#include <sys/mman.h>

namespace zora {
namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

void adviseHugePages(void* data, std::size_t size) {
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + size) & ~(kHugePage - 1);
  if (end <= first) return;
  // A refusal (no huge pages in this kernel) leaves the pages as they are.
  (void)madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

void reserveLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t bytes) {
  if (bytes <= buffer.capacity()) return;
  buffer.reserve(bytes);
  if (bytes >= kHugePage) adviseHugePages(buffer.data(), buffer.capacity());
}

}  // namespace zora
