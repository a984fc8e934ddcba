#pragma once
// The benchmark's driver: it serves the pages on 127.0.0.1, starts the bare WebKitGTK program and
// the application in turns for the start-up runs, the application once per bridge run and once
// for the long run, each under a time limit, and prints the figures.

namespace zora::bench {

struct DriverOptions {
  int startRuns = 5;  // counted, after one warm-up; of the application and the bare program each
  int bridgeRuns = 3;
  int calls = 2000;        // sequential calls per small call; twice as many in flight
  int rawCalls = 200;      // sequential 1 MiB calls; as many in flight
  int longCalls = 100000;  // sequential calls of the long run in one document; 0 for none
  int runTimeoutSeconds = 180;
};

// Returns the process exit status: 0 when every run finished and reported.
int runDriver(const DriverOptions& options);

}  // namespace zora::bench
