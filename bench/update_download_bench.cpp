// Downloading a 256 MiB update package from a local server and verifying its prehashed minisign
// signature, as the updater does: our HTTP client into memory (the buffer reserved from
// Content-Length), next to the curl program saving the same file to /dev/null, and to our client
// dropping what it receives as curl does. They take turns (curl first in one round, last in the
// next) so that other load on the machine falls on all of them.
//
// Counters (medians of the rounds, the worst round for memory; the goals in brackets):
//   ours_MiBps, curl_MiBps, throughput_ratio  into memory, over curl to /dev/null   [>= 0.9]
//   ours_discarding_MiBps, discarding_ratio   the transport alone, over curl
//   first_touch_ms                            filling a fresh buffer of the package's size: the
//                                             floor of any download into memory
//   rss_growth_ratio                          peak memory growth over package size  [<= 1.1]
//   verify_ms, blake2b_ms, verify_ratio       verification over a bare BLAKE2b-512  [<= 1.1]
//   load1_before, load1_after                 the machine's 1-minute load average
// curl's time is its own total transfer time (-w %{time_total}), without its start-up.

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>

#include "support/base64.h"
#include "support/http_client.h"
#include "support/large_buffer.h"
#include "support/minisign.h"
#include "support/random.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/support/minisign_peer.h"

namespace {

using zora::testing::MinisignPeer;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPackageSize = 256 * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kRounds = 6;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
std::size_t statusBytes(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line[field.size()] == ':') {
      return std::stoull(line.substr(field.size() + 1)) * 1024;
    }
  }
  return 0;
}

// Starts the peak-memory mark (VmHWM) afresh at the current size.
void resetPeakMemory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// Made once: a package of random bytes on disk (written in blocks, so it never sits in this
// process's memory), a key pair and a prehashed signature by the minisign program.
class SignedPackage {
 public:
  SignedPackage() : path(peer.directory() / "package.tar.gz") {
    if (auto made = make(); !made) error = made.error();
  }

  MinisignPeer peer;
  std::filesystem::path path;
  std::string signatureBase64;
  std::string publicKeyBase64;
  std::string error;  // set when the setup failed

 private:
  std::expected<void, std::string> make() {
    if (auto ready = MinisignPeer::available(); !ready) return ready;
    if (auto generated = peer.generateKey(); !generated) return generated;
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint8_t> block(1024 * 1024);
    for (std::size_t written = 0; written < kPackageSize; written += block.size()) {
      if (auto filled = zora::random::fill(block); !filled) return filled;
      out.write(reinterpret_cast<const char*>(block.data()),
                static_cast<std::streamsize>(block.size()));
    }
    out.close();
    auto signature = peer.sign(path, false, "benchmark package");
    if (!signature) return std::unexpected(signature.error());
    signatureBase64 = zora::base64::encode(zora::testing::readFileText(*signature));
    publicKeyBase64 = zora::base64::encode(zora::testing::readFileText(peer.publicKeyPath()));
    return {};
  }
};

// The curl program's own transfer time for the URL, saved to /dev/null.
std::expected<double, std::string> curlSeconds(const std::string& url) {
  const std::string command =
      "curl --silent --show-error --http1.1 --output /dev/null --write-out '%{time_total}' '" +
      url + "'";
  std::FILE* output = ::popen(command.c_str(), "r");
  if (output == nullptr) return std::unexpected("cannot start curl");
  char text[64] = {};
  const std::size_t length = std::fread(text, 1, sizeof text - 1, output);
  if (::pclose(output) != 0 || length == 0) return std::unexpected("curl failed");
  return std::stod(std::string(text, length));
}

// Our client's download of `url`: the head handler says whether to read on.
std::expected<double, std::string> ourDownload(const std::string& url,
                                               const zora::http::HeadHandler& onHead,
                                               const zora::http::ChunkHandler& onChunk) {
  const auto start = Clock::now();
  auto fetched =
      zora::http::get({.url = url, .userAgent = "update-download-bench/1.0"}, onHead, onChunk);
  if (!fetched) return std::unexpected(fetched.error().message + ": " + fetched.error().detail);
  return secondsSince(start);
}

// One entry per round.
struct Series {
  std::vector<double> curl;
  std::vector<double> intoMemory;
  std::vector<double> discarding;
  std::vector<double> firstTouch;
  std::vector<double> verify;
  std::vector<double> blake2b;
  std::vector<double> memoryGrowth;  // peak growth over the package size
};

// Filling a fresh buffer of the package's size: what any download into memory pays for the
// pages, whatever its transport.
double firstTouchSeconds() {
  const auto start = Clock::now();
  std::vector<std::uint8_t> fresh(kPackageSize);
  benchmark::DoNotOptimize(fresh.data());
  return secondsSince(start);
}

// The updater's path: into a buffer reserved from Content-Length, then the prehashed signature
// checked; the bare BLAKE2b-512 pass over the same buffer for comparison.
std::expected<void, std::string> intoMemoryRound(const std::string& url,
                                                 const SignedPackage& package, Series& series) {
  series.firstTouch.push_back(firstTouchSeconds());
  resetPeakMemory();
  const std::size_t baseline = statusBytes("VmRSS");
  std::vector<std::uint8_t> buffer;
  auto seconds = ourDownload(
      url,
      [&](const zora::http::ResponseHead& head) {
        if (const auto length = head.header("Content-Length")) {
          zora::reserveLargeBuffer(buffer, std::stoull(std::string(*length)));
        }
        return head.status == 200;
      },
      [&](std::span<const std::uint8_t> chunk) {
        buffer.insert(buffer.end(), chunk.begin(), chunk.end());
      });
  if (!seconds) return std::unexpected(seconds.error());
  if (buffer.size() != kPackageSize) return std::unexpected("short download");
  series.intoMemory.push_back(*seconds);

  const auto verifyStart = Clock::now();
  auto verified =
      zora::minisign::verifyBase64(buffer, package.signatureBase64, package.publicKeyBase64);
  series.verify.push_back(secondsSince(verifyStart));
  if (!verified) return std::unexpected(verified.error());
  series.memoryGrowth.push_back(static_cast<double>(statusBytes("VmHWM") - baseline) /
                                kPackageSize);

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  const auto hashStart = Clock::now();
  crypto_generichash(digest.data(), digest.size(), buffer.data(), buffer.size(), nullptr, 0);
  series.blake2b.push_back(secondsSince(hashStart));
  benchmark::DoNotOptimize(digest);
  return {};
}

// Like curl's: every byte received and dropped.
std::expected<void, std::string> discardingRound(const std::string& url, Series& series) {
  std::size_t received = 0;
  auto seconds = ourDownload(
      url, [](const zora::http::ResponseHead& head) { return head.status == 200; },
      [&](std::span<const std::uint8_t> chunk) { received += chunk.size(); });
  if (!seconds) return std::unexpected(seconds.error());
  if (received != kPackageSize) return std::unexpected("short download");
  series.discarding.push_back(*seconds);
  return {};
}

std::expected<void, std::string> curlRound(const std::string& url, Series& series) {
  auto seconds = curlSeconds(url);
  if (!seconds) return std::unexpected(seconds.error());
  series.curl.push_back(*seconds);
  return {};
}

void BM_UpdateDownload(benchmark::State& state) {
  static SignedPackage package;
  if (!package.error.empty()) return state.SkipWithError(package.error.c_str());
  zora::testing::LocalHttpServer server;
  server.route("/package.tar.gz", zora::testing::Response{.bodyFile = package.path});
  const std::string url = server.url("/package.tar.gz");
  using Round = std::function<std::expected<void, std::string>(Series&)>;
  const std::array<Round, 3> turns = {
      [&](Series& series) { return curlRound(url, series); },
      [&](Series& series) { return discardingRound(url, series); },
      [&](Series& series) { return intoMemoryRound(url, package, series); },
  };

  for (auto _ : state) {
    const double loadBefore = loadAverage();
    Series series;
    for (int round = 0; round < kRounds; ++round) {
      // curl first in even rounds, last in odd ones.
      for (std::size_t turn = 0; turn < turns.size(); ++turn) {
        const std::size_t index = round % 2 == 0 ? turn : turns.size() - 1 - turn;
        if (auto done = turns[index](series); !done) {
          return state.SkipWithError(done.error().c_str());
        }
      }
    }
    const auto rate = [](const std::vector<double>& seconds) {
      return kPackageSize / kMiB / median(seconds);
    };
    state.SetIterationTime(median(series.intoMemory));
    state.counters["ours_MiBps"] = rate(series.intoMemory);
    state.counters["ours_discarding_MiBps"] = rate(series.discarding);
    state.counters["curl_MiBps"] = rate(series.curl);
    state.counters["throughput_ratio"] = rate(series.intoMemory) / rate(series.curl);
    state.counters["discarding_ratio"] = rate(series.discarding) / rate(series.curl);
    state.counters["first_touch_ms"] = median(series.firstTouch) * 1000;
    state.counters["rss_growth_ratio"] = std::ranges::max(series.memoryGrowth);
    state.counters["verify_ms"] = median(series.verify) * 1000;
    state.counters["blake2b_ms"] = median(series.blake2b) * 1000;
    state.counters["verify_ratio"] = median(series.verify) / median(series.blake2b);
    state.counters["load1_before"] = loadBefore;
    state.counters["load1_after"] = loadAverage();
  }
}
BENCHMARK(BM_UpdateDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
