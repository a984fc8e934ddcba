#pragma once
// The benchmark's driver: it serves the pages on 127.0.0.1, starts the application once per
// start-up run and once per bridge run, each under a time limit, and prints the figures.

namespace zora::bench {

struct DriverOptions {
  int startRuns = 5;  // counted, after one warm-up
  int bridgeRuns = 3;
  int calls = 2000;    // sequential calls per small call; twice as many in flight
  int rawCalls = 200;  // sequential 1 MiB calls; as many in flight
  int runTimeoutSeconds = 180;
};

// Returns the process exit status: 0 when every run finished and reported.
int runDriver(const DriverOptions& options);

}  // namespace zora::bench
