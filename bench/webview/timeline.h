#pragma once
// The harness's clock: the page announces each phase of calls, and every call is stamped as it
// reaches a handler. In a phase of sequential calls, the gap between two arrivals is one whole
// round trip (page script, engine, native handler, answer, page script again), which the page
// itself cannot time: its clock is coarsened to a millisecond.

#include <chrono>
#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/webview/process_tree.h"

namespace zora::bench {

using Clock = std::chrono::steady_clock;

// Where a call arrived: the bridge's own handlers or the bare ones beside them.
enum class Channel { SchemeBridge, SchemeBare, MessageBridge, MessageBare };

std::optional<Channel> channelNamed(std::string_view name);
std::string_view channelName(Channel channel);

// The figures of a series of phases.
struct PhaseStats {
  std::string test;  // what was called, e.g. "scheme-version"
  std::string mode;  // "warmup", "seq" or "flight"
  Channel channel = Channel::SchemeBridge;
  std::size_t calls = 0;
  double durationMs = 0;  // each phase from its announcement to the next one, added up
  // Round trips: the gaps between consecutive arrivals within each phase.
  double meanMs = 0;
  double medianMs = 0;
  double p99Ms = 0;
  double maxMs = 0;
  // Time spent inside the native handler per call, answer included: the mean, which a call
  // preempted in its handler by another process pulls up, and the median, which it does not.
  double handlerUs = 0;
  double handlerMedianUs = 0;
  // CPU time per call of each of the application's processes, by name, over the whole phases.
  std::map<std::string, double> cpuUsPerCall;
};

// Phases with the same test, mode and channel form one series: the page runs the bridge's and
// the bare handler's phases in alternating rounds, so that both meet the same background load.
class Timeline {
 public:
  // Ends the running phase, if any, and starts the next one, which expects `calls` arrivals on
  // `channel`. Fails when the ended phase did not get what it expected. `cpu` is the processes'
  // CPU time at this moment.
  std::expected<void, std::string> begin(std::string test, std::string mode, Channel channel,
                                         std::size_t calls, const CpuTimes& cpu);
  // Ends the running phase.
  std::expected<void, std::string> end(const CpuTimes& cpu);
  // Stamps one call as its handler starts, and returns the stamp. Calls outside a phase, or on
  // another channel than the phase's, are counted as strays and fail the phase.
  Clock::time_point arrival(Channel channel);
  // The handler of a call stamped at `arrived` has returned.
  void handled(Channel channel, Clock::time_point arrived);

  // One entry per series, in the order of their first phases.
  std::vector<PhaseStats> series() const;

 private:
  struct Running {
    std::string test;
    std::string mode;
    Channel channel;
    std::size_t expected;
    Clock::time_point start;
    CpuTimes cpuAtStart;
    std::vector<Clock::time_point> arrivals;
    std::vector<double> handlerUs;
    std::size_t strays = 0;
  };
  struct Series {
    std::string test;
    std::string mode;
    Channel channel;
    std::size_t calls = 0;
    double durationMs = 0;
    std::vector<double> handlerUs;
    CpuTimes cpuMs;
    std::vector<double> gapsMs;
  };
  std::optional<Running> running_;
  std::size_t straysOutside_ = 0;
  std::vector<Series> series_;
};

}  // namespace zora::bench
