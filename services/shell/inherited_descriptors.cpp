#include "services/shell/inherited_descriptors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>

namespace zora::services::shell {

int descriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > static_cast<rlim_t>(INT_MAX)) {
    // No usable figure: the common default, so the fallback still ends.
    return 1024;
  }
  return static_cast<int>(limit.rlim_cur);
}

void closeOnExecFrom(int first, int limit) noexcept {
  closeOnExecFrom(first, limit, &::close_range);
}

void closeOnExecFrom(int first, int limit, CloseRangeCall closeRange) noexcept {
  // Older kernels answer ENOSYS (no close_range) or EINVAL (no CLOSE_RANGE_CLOEXEC).
  if (closeRange(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  // Marking rather than closing keeps open what must last until exec; a number that is not an
  // open descriptor just fails.
  for (int descriptor = first; descriptor < limit; ++descriptor) {
    ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
  }
}

}  // namespace zora::services::shell
