#pragma once
// Large buffers filled once and then read through (a downloaded package) spend most of their
// filling time in page faults when backed by 4 KiB pages: one fault per page, each zeroing it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zora {

// Reserves room for `bytes` in `buffer` and asks the kernel to back the whole 2 MiB pages of that
// room with transparent huge pages, so that filling it takes one fault per 2 MiB. The advice is a
// hint: where the kernel refuses or does not offer huge pages, the buffer is an ordinary one.
void reserveLargeBuffer(std::vector<std::uint8_t>& buffer, std::size_t bytes);

}  // namespace zora
