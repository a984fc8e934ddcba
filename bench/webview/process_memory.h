#pragma once
// Memory of a process and every process below it, as /proc tells it: the UI process and the web
// engine's helpers (WebKitWebProcess, WebKitNetworkProcess) it starts.

#include <sys/types.h>

#include <string>
#include <vector>

namespace zora::bench {

struct ProcessMemory {
  std::string name;
  long rssKiB = 0;  // resident now
  long hwmKiB = 0;  // resident at its peak
  long pssKiB = 0;  // resident now, shared pages split among their users
};

// `root` first, then its descendants in process-id order; processes that end while being read
// are left out.
std::vector<ProcessMemory> processTreeMemory(pid_t root);

}  // namespace zora::bench
