#pragma once
// The application a benchmark run starts: the product's builder, context and GTK platform, with
// the harness in its web view, the `bench` service beside the product's, and the web app at the
// given URL.

#include <string>

namespace zora::bench {

// Runs until the page is done and returns the exit status (101 when the start fails, as the
// product's).
int runBenchApp(const std::string& webAppUrl);

}  // namespace zora::bench
