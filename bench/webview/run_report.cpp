/*
 * Writes and reads the text protocol between the benchmark's application and its driver. The
 * writers each build a JSON object with a single key that names the kind of message, and the
 * reader branches on that key to fill the matching part of a RunReport. Field names appear once on
 * each side and have to be changed together, since a field the reader doesn't find silently takes
 * its default.
 */
#include "bench/webview/run_report.h"

#include <nlohmann/json.hpp>

namespace zora::bench {
namespace {

using nlohmann::json;

constexpr std::string_view kPrefix = "bench ";

std::string line(const json& value) {
  // dump() without an indent writes no line breaks and escapes those inside strings, so an error
  // text of several lines still arrives as one line.
  return std::string(kPrefix) + value.dump() + "\n";
}

}  // namespace

std::string loadedLine(Clock::time_point finished) {
  // The value is a raw tick count of Clock, not milliseconds; readLine() rebuilds the time point
  // with the same duration type.
  return line({{"loaded", finished.time_since_epoch().count()}});
}

std::string phaseLine(const PhaseStats& p) {
  return line({{"phase",
                {{"test", p.test},
                 {"mode", p.mode},
                 {"channel", channelName(p.channel)},
                 {"calls", p.calls},
                 {"durationMs", p.durationMs},
                 {"meanMs", p.meanMs},
                 {"medianMs", p.medianMs},
                 {"p99Ms", p.p99Ms},
                 {"maxMs", p.maxMs},
                 {"handlerUs", p.handlerUs},
                 {"handlerMedianUs", p.handlerMedianUs},
                 {"cpuUsPerCall", p.cpuUsPerCall}}}});
}

std::string memoryLine(const ProcessMemory& m) {
  return line(
      {{"memory",
        {{"name", m.name}, {"rssKiB", m.rssKiB}, {"hwmKiB", m.hwmKiB}, {"pssKiB", m.pssKiB}}}});
}

std::string errorLine(std::string_view text) {
  return line({{"error", text}});
}

void readLine(RunReport& report, std::string_view text) {
  if (!text.starts_with(kPrefix)) return;
  // With exceptions turned off, broken JSON gives a discarded value, which is not an object and so
  // is ignored by the next check.
  json value = json::parse(text.substr(kPrefix.size()), nullptr, false);
  if (!value.is_object()) return;
  if (value.contains("loaded")) {
    report.loaded = Clock::time_point(Clock::duration(value["loaded"].get<Clock::rep>()));
  } else if (value.contains("phase")) {
    const json& p = value["phase"];
    // The initializers follow the order in which PhaseStats declares its fields, so a field added
    // there in the middle must be added here at the same place.
    PhaseStats phase{p.value("test", ""),
                     p.value("mode", ""),
                     channelNamed(p.value("channel", "")).value_or(Channel::SchemeBridge),
                     p.value("calls", std::size_t{0}),
                     p.value("durationMs", 0.0),
                     p.value("meanMs", 0.0),
                     p.value("medianMs", 0.0),
                     p.value("p99Ms", 0.0),
                     p.value("maxMs", 0.0),
                     p.value("handlerUs", 0.0),
                     p.value("handlerMedianUs", 0.0),
                     p.value("cpuUsPerCall", std::map<std::string, double>{})};
    report.phases.push_back(std::move(phase));
  } else if (value.contains("memory")) {
    const json& m = value["memory"];
    report.memory.push_back(
        {m.value("name", ""), m.value("rssKiB", 0L), m.value("hwmKiB", 0L), m.value("pssKiB", 0L)});
  } else if (value.contains("error")) {
    report.errors.push_back(value["error"].get<std::string>());
  }
}

}  // namespace zora::bench
