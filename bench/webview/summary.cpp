/*
 * Turns the collected runs into printed tables and goal verdicts. The bridge table is driven by
 * data: a workload names a test and two channels, a row names a mode and a way to compute a
 * figure, and the matching phases of each run give the ratios whose median is shown. The long-run
 * table applies the rows of the first workload to two phases of a single run, while the start-up
 * table pairs processes of two programs by name. Zero stands for "no figure" throughout, so no
 * ratio is formed from it.
 */
#include "bench/webview/summary.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace zora::bench {
namespace {

// Takes a copy because it sorts. An even count averages the two middle values, so 4, 1, 3, 2 gives
// 2.5. An empty list gives 0, which the start-up verdict treats as not measured.
double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double mib(long kib) {
  return static_cast<double>(kib) / 1024;
}

// One workload of the page: what it calls, over which pair of channels, whether the bridge's
// goal applies to it, and the bare-WebKitGTK figures of the probe for the rows that have one.
struct Workload {
  // Compared with PhaseStats::test, so it must equal the name the run reports; otherwise no phase
  // is found and the workload's rows are left out.
  std::string_view test;
  std::string_view title;
  Channel bridge;
  Channel bare;
  double bytesPerCall;  // 0 for small answers
  bool hasGoal;
  // Keyed by Row::key. The texts are only printed beside the measured figures and take no part in
  // a verdict; a row without an entry gets an empty column.
  std::map<std::string_view, std::string_view> probe;
};

const std::vector<Workload>& workloads() {
  // printLongRun() takes its rows from the first entry and passes 0 as bytes per call, so a
  // workload with small answers has to stay in front. With a byte count there, a rate row would
  // appear and show 0.
  static const std::vector<Workload> kWorkloads{
      {"scheme-version",
       "ipc scheme, app|version",
       Channel::SchemeBridge,
       Channel::SchemeBare,
       0,
       true,
       {{"median", "0.41-0.55"},
        {"mean", "0.51-0.62"},
        {"p99", "1.4-1.9"},
        {"flight", "3600-4600"}}},
      {"message-version",
       "posted message, app|version",
       Channel::MessageBridge,
       Channel::MessageBare,
       0,
       true,
       {{"median", "0.24-0.30"},
        {"mean", "0.28-0.35"},
        {"p99", "0.9-1.2"},
        {"flight", "5500-7800"}}},
      {"scheme-bytes",
       "ipc scheme, 1 MiB raw answer",
       Channel::SchemeBridge,
       Channel::SchemeBare,
       1024.0 * 1024,
       true,
       {{"rate", "37-44"}}},
      // The bare calls that also register the two window callbacks every bridge call must have
      // in the page: what is left between bridge and bare is the bridge's own cost.
      {"scheme-callbacks",
       "ipc scheme, bare with callbacks",
       Channel::SchemeBridge,
       Channel::SchemeBare,
       0,
       false,
       {}},
      {"message-callbacks",
       "posted message, bare with callbacks",
       Channel::MessageBridge,
       Channel::MessageBare,
       0,
       false,
       {}},
  };
  return kWorkloads;
}

// A row of the bridge table: a figure read from the sequential or the in-flight phase, and
// whether more of it means slower (a time) or faster (a rate).
struct Row {
  // Links the row to Workload::probe, and printBridge() picks the rows that carry a goal by the
  // keys "median" and "flight".
  std::string_view key;
  std::string_view label;
  // Compared with PhaseStats::mode when the phase is looked up, so it decides which phase the
  // figure comes from.
  std::string_view mode;
  bool isTime;
  std::function<double(const PhaseStats&, double bytesPerCall)> value;
};

// CPU time per call of the processes of that name, or of all of them for an empty name.
double cpuOf(const PhaseStats& p, std::string_view name) {
  // A name that no process has sums to 0, and collect() then forms no ratio from that run.
  double sum = 0;
  for (const auto& [process, used] : p.cpuUsPerCall) {
    if (name.empty() || process == name) sum += used;
  }
  return sum;
}

double callsPerSecond(const PhaseStats& p) {
  // 2,000 calls in 500 ms give 4,000 calls per second. A phase without a duration gives 0 instead
  // of a division by zero.
  return p.durationMs > 0 ? static_cast<double>(p.calls) * 1000 / p.durationMs : 0;
}

std::vector<Row> rowsFor(const Workload& w) {
  // These rows apply to each workload. The throughput rows added below depend on whether the
  // answers have a size worth counting.
  std::vector<Row> rows{
      {"median", "sequential, median (ms)", "seq", true,
       [](const PhaseStats& p, double) { return p.medianMs; }},
      {"mean", "sequential, mean (ms)", "seq", true,
       [](const PhaseStats& p, double) { return p.meanMs; }},
      {"p99", "sequential, p99 (ms)", "seq", true,
       [](const PhaseStats& p, double) { return p.p99Ms; }},
      {"max", "sequential, max (ms)", "seq", true,
       [](const PhaseStats& p, double) { return p.maxMs; }},
      {"handler", "sequential, in handler, mean (us)", "seq", true,
       [](const PhaseStats& p, double) { return p.handlerUs; }},
      {"handler-median", "sequential, in handler, median (us)", "seq", true,
       [](const PhaseStats& p, double) { return p.handlerMedianUs; }},
      {"cpu-ui", "sequential, CPU of UI process (us)", "seq", true,
       [](const PhaseStats& p, double) { return cpuOf(p, kUiProcess); }},
      {"cpu-web", "sequential, CPU of web process (us)", "seq", true,
       [](const PhaseStats& p, double) { return cpuOf(p, "WebKitWebProcess"); }},
      {"cpu-all", "sequential, CPU of all (us)", "seq", true,
       [](const PhaseStats& p, double) { return cpuOf(p, ""); }},
  };
  if (w.bytesPerCall > 0) {
    // A megabyte is 1,000,000 bytes here: an answer of 1 MiB with a mean round trip of 25 ms gives
    // 1.048576 / 0.025, about 41.9 MB/s.
    rows.push_back({"rate", "sequential (MB/s)", "seq", false, [](const PhaseStats& p, double b) {
                      return p.meanMs > 0 ? b / 1e6 / (p.meanMs / 1000) : 0;
                    }});
    // With several calls under way at once, the gap between arrivals is no longer a round trip, so
    // the in-flight rows divide the calls by the time of the whole phase.
    rows.push_back({"flight", "16 in flight (MB/s)", "flight", false,
                    [](const PhaseStats& p, double b) { return callsPerSecond(p) * b / 1e6; }});
  } else {
    rows.push_back({"flight", "16 in flight (calls/s)", "flight", false,
                    [](const PhaseStats& p, double) { return callsPerSecond(p); }});
  }
  return rows;
}

const PhaseStats* findPhase(const RunReport& run, std::string_view test, std::string_view mode,
                            Channel channel) {
  // The first match wins. The pointer refers into run.phases and holds only as long as that vector
  // is neither changed nor destroyed; callers must check for null.
  for (const auto& phase : run.phases) {
    if (phase.test == test && phase.mode == mode && phase.channel == channel) return &phase;
  }
  return nullptr;
}

std::string number(double value) {
  // Large figures lose their decimals to keep the columns readable: 4213.7 prints as 4214, while
  // 0.4567 prints as 0.457.
  return value >= 100 ? fmt::format("{:.0f}", value) : fmt::format("{:.3f}", value);
}

// Per run: bridge, bare, and the bridge's cost relative to bare (above 1 is slower).
struct Figures {
  // bridge and bare have the same length, one entry per run that has both phases. ratio can be
  // shorter, because runs with a zero on either side add none.
  std::vector<double> bridge, bare, ratio;
};

Figures collect(const std::vector<RunReport>& runs, const Workload& w, const Row& row) {
  Figures f;
  for (const auto& run : runs) {
    const PhaseStats* bridge = findPhase(run, w.test, row.mode, w.bridge);
    const PhaseStats* bare = findPhase(run, w.test, row.mode, w.bare);
    // A run lacking one of the two phases is dropped for this row altogether, so the two medians
    // rest on the same runs.
    if (!bridge || !bare) continue;
    double b = row.value(*bridge, w.bytesPerCall), r = row.value(*bare, w.bytesPerCall);
    f.bridge.push_back(b);
    f.bare.push_back(r);
    // A rate is divided the other way round so that above 1 means a slower bridge in both cases:
    // times of 0.6 against 0.5 ms give 1.2, and rates of 4,000 against 5,000 calls per second give
    // 1.25.
    if (b > 0 && r > 0) f.ratio.push_back(row.isTime ? b / r : r / b);
  }
  return f;
}

}  // namespace

void printStartup(const StartRuns& runs) {
  // Both lists need at least the warm-up run, since startMedian reads starts[0] without a check.
  if (runs.app.empty() || runs.bare.empty()) return;
  fmt::print("\n== Start-up: process start to the first main-frame load finished (ms)\n");
  auto startMedian = [](std::string_view who, const std::vector<StartRun>& starts) {
    std::vector<double> counted;
    std::string list;
    // Starts at 1 to leave out the warm-up: runs of 900, 400, 420 and 410 ms give a median of 410.
    // With the warm-up alone the median is 0, and the goal below is not met.
    for (std::size_t i = 1; i < starts.size(); ++i) {
      counted.push_back(starts[i].startMs);
      list += fmt::format(" {:.0f}", starts[i].startMs);
    }
    const double middle = median(counted);
    fmt::print("  {:<16}warm-up {:.0f} (not counted); runs:{}; median {:.0f}\n", who,
               starts[0].startMs, list, middle);
    return middle;
  };
  const double appStart = startMedian("application", runs.app);
  const double bareStart = startMedian("bare WebKitGTK", runs.bare);

  fmt::print("\n== Memory 1 s after the first load (MiB), median of the counted runs\n");
  fmt::print("  {:<24}{:>24}   {:>24}\n", "", "application", "bare WebKitGTK");
  fmt::print("  {:<24}{:>8}{:>8}{:>8}   {:>8}{:>8}{:>8}\n", "process", "RSS", "peak", "PSS", "RSS",
             "peak", "PSS");
  // Per process name: the median of each figure over the counted runs.
  struct Medians {
    double rss = 0, hwm = 0, pss = 0;
  };
  auto medians = [](const std::vector<StartRun>& starts) {
    // Holds pointers into the runs passed in, which outlive this map, so the records need no
    // copying.
    std::map<std::string, std::vector<const ProcessMemory*>> byName;
    for (std::size_t i = 1; i < starts.size(); ++i) {
      for (const auto& process : starts[i].memory) byName[process.name].push_back(&process);
    }
    std::map<std::string, Medians> out;
    for (const auto& [name, samples] : byName) {
      // The pointer to member selects the figure, so the same code serves all three.
      auto med = [&](long ProcessMemory::*field) {
        std::vector<double> values;
        for (const auto* sample : samples) values.push_back(mib(sample->*field));
        return median(values);
      };
      out[name] = {med(&ProcessMemory::rssKiB), med(&ProcessMemory::hwmKiB),
                   med(&ProcessMemory::pssKiB)};
    }
    return out;
  };
  const auto app = medians(runs.app), bare = medians(runs.bare);
  // Joins the names of both programs. A process that only one of them has keeps zeros on the other
  // side and still gets a line.
  std::map<std::string, std::pair<Medians, Medians>> rows;
  for (const auto& [name, figures] : app) rows[name].first = figures;
  for (const auto& [name, figures] : bare) rows[name].second = figures;
  // The totals add up the per-process medians; they are not the median of each run's total.
  Medians appAll, bareAll;
  for (const auto& [name, pair] : rows) {
    const auto& [a, b] = pair;
    appAll = {appAll.rss + a.rss, appAll.hwm + a.hwm, appAll.pss + a.pss};
    bareAll = {bareAll.rss + b.rss, bareAll.hwm + b.hwm, bareAll.pss + b.pss};
    fmt::print("  {:<24}{:>8.0f}{:>8.0f}{:>8.0f}   {:>8.0f}{:>8.0f}{:>8.0f}\n", name, a.rss, a.hwm,
               a.pss, b.rss, b.hwm, b.pss);
  }
  fmt::print("  {:<24}{:>8.0f}{:>8.0f}{:>8.0f}   {:>8.0f}{:>8.0f}{:>8.0f}\n", "all", appAll.rss,
             appAll.hwm, appAll.pss, bareAll.rss, bareAll.hwm, bareAll.pss);

  fmt::print("\n== Goals: the application against the bare program\n");
  auto verdict = [](std::string_view what, double ours, double theirs, double goal) {
    // Without a figure on either side (every counted run failed) nothing is met.
    const bool measured = ours > 0 && theirs > 0;
    const double ratio = measured ? ours / theirs : 0;
    fmt::print("  {}: {:.3f} (goal at most {:.2f}) {}\n", what, ratio, goal,
               measured && ratio <= goal ? "met" : "NOT met");
  };
  verdict("start to first page", appStart, bareStart, kStartGoalRatio);
  // PSS suits a total because it splits shared pages among their users, where adding RSS would
  // count such pages once per process.
  verdict("total PSS", appAll.pss, bareAll.pss, kMemoryGoalRatio);
}

void printBridge(const std::vector<RunReport>& runs) {
  if (runs.empty()) return;
  fmt::print(
      "\n== Bridge against bare handlers in the real web view: {} run(s); each figure is the "
      "median of the runs;\n   round trips are gaps between consecutive call arrivals; ratio = "
      "bridge cost / bare cost (per-run min-max)\n",
      runs.size());
  // Gathered while the tables are printed, so that the verdicts can stand together after the last
  // of them.
  std::vector<std::string> verdicts;
  for (const Workload& w : workloads()) {
    fmt::print("\n  {:<36}{:>10}{:>10}{:>8}  {:<13}{}\n", w.title, "bridge", "bare", "ratio",
               "(min-max)", "probe, bare WebKitGTK");
    for (const Row& row : rowsFor(w)) {
      Figures f = collect(runs, w, row);
      // minmax needs at least one element. A row without a single usable ratio is skipped together
      // with its verdict, so it appears neither as met nor as not met.
      if (f.ratio.empty()) continue;
      auto [low, high] = std::ranges::minmax(f.ratio);
      auto probe = w.probe.find(row.key);
      // The ratio shown is the median of the per-run ratios and may differ from the quotient of
      // the two medians beside it. Bridge figures 1, 3, 4 against bare figures 1, 2, 4 have
      // medians 3 and 2, but the ratios 1, 1.5, 1 have the median 1.
      fmt::print("  {:<36}{:>10}{:>10}{:>8.2f}  {:<13}{}\n", row.label, number(median(f.bridge)),
                 number(median(f.bare)), median(f.ratio), fmt::format("({:.2f}-{:.2f})", low, high),
                 probe == w.probe.end() ? "" : probe->second);
      if (w.hasGoal && (row.key == "median" || row.key == "flight")) {
        double ratio = median(f.ratio);
        verdicts.push_back(fmt::format("  {}, {}: {:.3f} {}", w.title, row.label, ratio,
                                       ratio <= kGoalRatio ? "met" : "NOT met"));
      }
    }
  }
  fmt::print("\n== Goal: the bridge within {:.2f} x the bare handler\n", kGoalRatio);
  for (const auto& verdict : verdicts) fmt::print("{}\n", verdict);

  fmt::print("\n== Peak memory of each bridge run (VmHWM at its end, MiB)\n");
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::string line;
    long sum = 0;
    for (const auto& process : runs[i].memory) {
      line += fmt::format("  {} {:.0f}", process.name, mib(process.hwmKiB));
      // Processes may reach their peaks at different moments, so the sum is an upper bound for
      // what those listed held resident at once. It is kept in KiB and converted once at the end.
      sum += process.hwmKiB;
    }
    fmt::print("  run {}:{}  sum {:.0f}\n", i + 1, line, mib(sum));
  }
}

void printLongRun(const RunReport& run, int calls) {
  // The two stretches of the long run are ordinary phases told apart by their mode. Without both
  // of them there is nothing to compare, and no table is printed.
  const PhaseStats* early = findPhase(run, "scheme-long", "at-1000", Channel::SchemeBridge);
  const PhaseStats* late = findPhase(run, "scheme-long", "at-end", Channel::SchemeBridge);
  if (!early || !late) return;
  fmt::print(
      "\n== Long run: {} sequential app|version calls over the ipc scheme in one document; the "
      "calls from 1,001 to 2,000 against the last thousand\n",
      calls);
  fmt::print("  {:<36}{:>10}{:>10}{:>8}\n", "", "at 1,000", "at end", "ratio");
  for (const Row& row : rowsFor(workloads().front())) {
    // The in-flight row has no counterpart in a run of sequential calls.
    if (row.mode != "seq") continue;
    const double at1000 = row.value(*early, 0), atEnd = row.value(*late, 0);
    // The later figure is divided by the earlier one, so above 1 means that calls became dearer as
    // the document aged. A zero at the start prints a ratio of 0.
    fmt::print("  {:<36}{:>10}{:>10}{:>8.2f}\n", row.label, number(at1000), number(atEnd),
               at1000 > 0 ? atEnd / at1000 : 0);
  }
  // The goal looks at the median alone: 0.50 ms growing to 0.54 ms is a ratio of 1.08 and is met.
  // A missing median on either side counts as not met.
  const bool measured = early->medianMs > 0 && late->medianMs > 0;
  const double ratio = measured ? late->medianMs / early->medianMs : 0;
  fmt::print("  goal: the median at the end within {:.2f} x the median at 1,000: {:.3f} {}\n",
             kLongGoalRatio, ratio, measured && ratio <= kLongGoalRatio ? "met" : "NOT met");
}

}  // namespace zora::bench
