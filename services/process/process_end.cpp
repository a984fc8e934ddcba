/*
 * Flushes all C output streams first, because _Exit need not do so.
 */
#include "services/process/process_end.h"

#include <cstdio>
#include <cstdlib>

namespace zora::services::process {

void endProcessNow(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace zora::services::process
