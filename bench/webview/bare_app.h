#pragma once
// The bare WebKitGTK program the application's start-up and memory are measured against, in the
// same run: one window of the application's size, one web view on the engine's default context
// and nothing of the application's own set-up (no services, grant, menus, page scripts or
// bridge). It loads the same page and reports its first load and its processes' memory the way
// the benchmark's application does.

#include <string>

namespace zora::bench {

int runBareApp(const std::string& url);

}  // namespace zora::bench
