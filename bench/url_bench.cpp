// Parse throughput of the URL parser on 10,000 generated real-world-like URLs, against a naive
// std::regex splitter (RFC 3986 appendix B), and URL Pattern matching over the same URLs.

#include <benchmark/benchmark.h>

#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/url.h"
#include "support/url_pattern.h"

namespace {

using zora::url::Url;
using zora::url::UrlPattern;

// A deterministic mix: common sites and paths, queries, fragments, ports, credentials, IP
// literals, international names, percent-escapes and a few non-HTTP schemes.
std::vector<std::string> generateUrls() {
  // Upper case, non-ASCII and Punycode names and a bracketed IPv6 literal are mixed in, so hosts
  // need more than a plain copy.
  const std::vector<std::string> hosts{
      "www.google.com",      "en.wikipedia.org",  "github.com",
      "cdn.jsdelivr.net",    "api.example.co.uk", "static.zoraradod.example",
      "a.b.c.d.example.org", "localhost",         "127.0.0.1",
      "[2001:db8::1]",       "münchen.de",        "xn--bcher-kva.example",
      "192.168.0.10",        "s3.amazonaws.com",  "news.ycombinator.com",
      "EXAMPLE.COM"};
  // The dot segments, the space and the non-ASCII name give the parser paths to resolve and
  // escape.
  const std::vector<std::string> segments{"index.html", "api",    "v1",  "users",    "42",
                                          "search",     "assets", "img", "logo.png", "%7Euser",
                                          "a b",        "..",     ".",   "docs",     "café"};
  const std::vector<std::string> queries{"",
                                         "?q=test",
                                         "?id=123&lang=en",
                                         "?utm_source=news&utm_medium=email&x=%20y",
                                         "?a=1&b=2&c=3&d=4",
                                         "?redirect=https://x.example/?y=1"};
  const std::vector<std::string> fragments{"", "", "#top", "#section-2", "#/route/a?b=c"};
  // Repeated items weight the pick: https comes up in half of the draws, the other three schemes
  // in a sixth each.
  const std::vector<std::string> schemes{"https://", "https://", "https://",
                                         "http://",  "wss://",   "ftp://"};
  // The fixed seed makes the same build generate the same list on every run.
  std::mt19937 random(12345);
  auto pick = [&random](const std::vector<std::string>& items) -> const std::string& {
    return items[random() % items.size()];
  };
  std::vector<std::string> urls;
  urls.reserve(10000);
  while (urls.size() < 10000) {
    // Each of the kinds 0 to 3 takes about one URL in 20, some 500 of the 10,000. The other 16
    // values give a URL without credentials or port.
    const unsigned kind = random() % 20;
    if (kind == 0) {
      urls.push_back("mailto:user" + std::to_string(random() % 1000) + "@example.com");
      continue;
    }
    if (kind == 1) {
      urls.push_back("file:///home/user/" + pick(segments) + "/" + pick(segments));
      continue;
    }
    std::string url = pick(schemes);
    if (kind == 2) url += "user:secret@";
    url += pick(hosts);
    // Ports run from 1024 to 61023, so they stay within the 16-bit range.
    if (kind == 3) url += ":" + std::to_string(1024 + random() % 60000);
    // Depth is 0 to 4. Depth 2 may give "/api/v1", while depth 0 gets a single slash so that the
    // path is never empty.
    const unsigned depth = random() % 5;
    for (unsigned i = 0; i < depth; ++i) url += "/" + pick(segments);
    if (depth == 0) url += "/";
    url += pick(queries) + pick(fragments);
    urls.push_back(std::move(url));
  }
  return urls;
}

const std::vector<std::string>& urls() {
  // Built on first use and then shared, so the benchmarks all work on the same inputs.
  static const std::vector<std::string> generated = generateUrls();
  return generated;
}

std::int64_t totalBytes() {
  std::int64_t bytes = 0;
  for (const auto& url : urls()) bytes += static_cast<std::int64_t>(url.size());
  return bytes;
}

void BM_UrlParse(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& input : urls()) {
      auto url = Url::parse(input);
      benchmark::DoNotOptimize(url);
    }
  }
  // One iteration is a pass over the whole list, so items are URLs: 3 iterations count 30,000.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(urls().size()));
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_UrlParse);

// Baseline: split into scheme, authority, path, query and fragment with the RFC 3986 regular
// expression, copying each component into its own string (no normalisation, no validation).
void BM_RegexSplitBaseline(benchmark::State& state) {
  const std::regex rfc3986(R"(^(([^:/?#]+):)?(//([^/?#]*))?([^?#]*)(\?([^#]*))?(#(.*))?)");
  for (auto _ : state) {
    for (const auto& input : urls()) {
      std::smatch match;
      // The result can be ignored: every part of the expression is optional, and the generated
      // URLs contain no line breaks. A group that took no part yields an empty string below.
      std::regex_match(input, match, rfc3986);
      std::array<std::string, 5> parts{match[2].str(), match[4].str(), match[5].str(),
                                       match[7].str(), match[9].str()};
      benchmark::DoNotOptimize(parts);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(urls().size()));
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_RegexSplitBaseline);

void BM_UrlPatternTest(benchmark::State& state) {
  const auto pattern = UrlPattern::create("http{s}?://*.:domain(example|wikipedia).*/:path*");
  if (!pattern) {
    state.SkipWithError(pattern.error().c_str());
    return;
  }
  std::int64_t matches = 0;
  for (auto _ : state) {
    for (const auto& input : urls()) {
      auto result = pattern->test(input);
      // Adds 1 only for a test that succeeded and matched; an error counts as no match.
      matches += result && *result;
    }
  }
  // Using the sum here keeps the compiler from dropping the tests as dead code.
  benchmark::DoNotOptimize(matches);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(urls().size()));
  state.SetBytesProcessed(state.iterations() * totalBytes());
}
BENCHMARK(BM_UrlPatternTest);

}  // namespace
