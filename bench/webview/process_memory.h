#pragma once
// Memory of the application's processes, as /proc tells it.

#include <sys/types.h>

#include <string>
#include <vector>

#include "bench/webview/process_tree.h"

namespace zora::bench {

struct ProcessMemory {
  std::string name;  // as in processTree()
  long rssKiB = 0;   // resident now
  long hwmKiB = 0;   // resident at its peak
  long pssKiB = 0;   // resident now, shared pages split among their users
};

// The processes of processTree(root) in its order; those that end while being read are left out.
std::vector<ProcessMemory> processTreeMemory(pid_t root);

}  // namespace zora::bench
