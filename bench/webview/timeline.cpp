/*
 * Records when calls reach their handlers and reduces the stamps to statistics. begin() opens a
 * phase, arrival() and handled() add samples to it, and end() or the next begin() closes it. A
 * phase is merged into its series only if the expected number of calls came on the expected
 * channel, so a failed one leaves the figures untouched. Raw samples are kept per series, and
 * series() computes from them on demand. Nothing here locks, so calls must not overlap across
 * threads.
 */
#include "bench/webview/timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

namespace zora::bench {
namespace {

// Serves both directions of the lookup. The names travel in the phase lines of the run's output,
// so they must stay distinct.
constexpr std::array<std::pair<Channel, std::string_view>, 4> kChannelNames{{
    {Channel::SchemeBridge, "scheme-bridge"},
    {Channel::SchemeBare, "scheme-bare"},
    {Channel::MessageBridge, "message-bridge"},
    {Channel::MessageBare, "message-bare"},
}};

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// The value at or below which `fraction` of the sorted values lie (nearest rank).
double percentile(const std::vector<double>& sorted, double fraction) {
  // Needs sorted values and at least one of them. For 150 values and 0.99 the rank is ceil(148.5)
  // = 149, at index 148; for 4 values and 0.5 it is 2, the lower of the middle pair rather than
  // their average.
  auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// The statistics of a series: its round trips in milliseconds, its calls, its time and the time
// each call spent in its handler.
PhaseStats summarize(std::vector<double> gapsMs, std::size_t calls, double durationMs,
                     std::vector<double> handlerUs) {
  PhaseStats stats;
  stats.calls = calls;
  stats.durationMs = durationMs;
  if (!handlerUs.empty()) {
    std::ranges::sort(handlerUs);
    stats.handlerUs = std::accumulate(handlerUs.begin(), handlerUs.end(), 0.0) /
                      static_cast<double>(handlerUs.size());
    stats.handlerMedianUs = percentile(handlerUs, 0.5);
  }
  // A phase of one call has no gaps, so the handler figures are filled in before this return and
  // the round-trip figures stay 0.
  if (gapsMs.empty()) return stats;
  std::ranges::sort(gapsMs);
  stats.meanMs =
      std::accumulate(gapsMs.begin(), gapsMs.end(), 0.0) / static_cast<double>(gapsMs.size());
  stats.medianMs = percentile(gapsMs, 0.5);
  stats.p99Ms = percentile(gapsMs, 0.99);
  stats.maxMs = gapsMs.back();
  return stats;
}

}  // namespace

std::optional<Channel> channelNamed(std::string_view name) {
  for (const auto& [channel, text] : kChannelNames) {
    if (text == name) return channel;
  }
  return std::nullopt;
}

std::string_view channelName(Channel channel) {
  for (const auto& [known, text] : kChannelNames) {
    if (known == channel) return text;
  }
  return "?";
}

std::expected<void, std::string> Timeline::begin(std::string test, std::string mode,
                                                 Channel channel, std::size_t calls,
                                                 const CpuTimes& cpu) {
  // The old phase is closed first, but its result is returned only after the new one is running: a
  // failure is reported without holding up the next phase.
  auto ended = end(cpu);
  running_ =
      Running{std::move(test), std::move(mode), channel, calls, Clock::now(), cpu, {}, {}, 0};
  // Room for the expected calls is set aside now, so that storing a sample doesn't allocate in the
  // middle of the measurement.
  running_->arrivals.reserve(calls);
  running_->handlerUs.reserve(calls);
  return ended;
}

std::expected<void, std::string> Timeline::end(const CpuTimes& cpu) {
  // Taken before any bookkeeping, which would otherwise count towards the phase's duration.
  const auto now = Clock::now();
  // Reading the count also clears it, so strays are reported once. It can be above 0 only while no
  // phase is running, because begin() passes through here before it opens one; this return
  // therefore loses no phase.
  if (std::exchange(straysOutside_, 0) > 0) {
    return std::unexpected("calls arrived while no phase was running");
  }
  if (!running_) return {};
  Running phase = std::move(*running_);
  // Cleared before the checks, so a phase that fails them is over as well.
  running_.reset();
  if (phase.strays > 0 || phase.arrivals.size() != phase.expected) {
    return std::unexpected(fmt::format(
        "phase {} {} on {}: expected {} calls, {} arrived there and {} on other channels",
        phase.test, phase.mode, channelName(phase.channel), phase.expected, phase.arrivals.size(),
        phase.strays));
  }
  auto same = std::ranges::find_if(series_, [&](const Series& s) {
    return s.test == phase.test && s.mode == phase.mode && s.channel == phase.channel;
  });
  if (same == series_.end()) {
    // New series go to the end, which keeps them in the order of their first phases.
    same = series_.insert(series_.end(), Series{phase.test, phase.mode, phase.channel});
  }
  same->calls += phase.arrivals.size();
  same->durationMs += milliseconds(now - phase.start);
  same->handlerUs.insert(same->handlerUs.end(), phase.handlerUs.begin(), phase.handlerUs.end());
  for (const auto& [name, used] : cpu) {
    auto before = phase.cpuAtStart.find(name);
    // Adds what was used during the phase: 120 ms at its start and 150 ms now add 30 ms. A name
    // that wasn't there at the start counts from 0.
    same->cpuMs[name] += used - (before == phase.cpuAtStart.end() ? 0 : before->second);
  }
  // The first call of a phase follows the mark, not a call of its own kind.
  for (std::size_t i = 1; i < phase.arrivals.size(); ++i) {
    // Arrivals at 0, 2 and 5 ms add gaps of 2 and 3 ms, one fewer than there are calls.
    same->gapsMs.push_back(milliseconds(phase.arrivals[i] - phase.arrivals[i - 1]));
  }
  return {};
}

std::vector<PhaseStats> Timeline::series() const {
  std::vector<PhaseStats> out;
  for (const Series& s : series_) {
    PhaseStats stats = summarize(s.gapsMs, s.calls, s.durationMs, s.handlerUs);
    stats.test = s.test;
    stats.mode = s.mode;
    stats.channel = s.channel;
    for (const auto& [name, used] : s.cpuMs) {
      // Milliseconds become microseconds per call: 30 ms over 1,000 calls is 30 us.
      if (s.calls > 0) stats.cpuUsPerCall[name] = used * 1000 / static_cast<double>(s.calls);
    }
    out.push_back(std::move(stats));
  }
  return out;
}

Clock::time_point Timeline::arrival(Channel channel) {
  // The clock is read before anything else so that the stamp is as close as possible to the
  // arrival. Strays get a valid stamp too.
  const auto now = Clock::now();
  if (!running_) {
    ++straysOutside_;
  } else if (channel != running_->channel) {
    ++running_->strays;
  } else {
    running_->arrivals.push_back(now);
  }
  return now;
}

void Timeline::handled(Channel channel, Clock::time_point arrived) {
  // A handler that returns when no phase is running adds no time, so there can be fewer handler
  // times than arrivals.
  if (running_ && channel == running_->channel) {
    running_->handlerUs.push_back(
        std::chrono::duration<double, std::micro>(Clock::now() - arrived).count());
  }
}

}  // namespace zora::bench
