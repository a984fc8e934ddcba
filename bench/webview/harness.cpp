/*
 * Wraps a web view's callbacks so that calls are stamped on a timeline while they still reach
 * their original handlers. Setup is instrumented before the view exists and the view attached
 * afterwards. Page marks then open phases, and the first finishing request closes the timeline,
 * writes the report lines and stops the loop. The callbacks capture this object, so it must
 * outlive the view and stay at its address.
 */
#include "bench/webview/harness.h"

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

#include "bench/webview/process_memory.h"
#include "bench/webview/run_report.h"

namespace zora::bench {
namespace {

// Flushed per line because standard output is block-buffered when it is a pipe.
void write(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

platform::WebViewSetup Harness::instrument(platform::WebViewSetup setup) {
  if (auto bridge = setup.schemeHandlers.find("ipc"); bridge != setup.schemeHandlers.end()) {
    bridge->second = [this, handler = std::move(bridge->second)](
                         platform::SchemeRequest request,
                         std::shared_ptr<platform::SchemeReply> reply) {
      // The timed span ends when the handler returns, even if the reply is completed later.
      timed(Channel::SchemeBridge, [&] { handler(std::move(request), std::move(reply)); });
    };
  }
  setup.schemeHandlers[kHarnessScheme] = [this](const platform::SchemeRequest& request,
                                                std::shared_ptr<platform::SchemeReply> reply) {
    onBareRequest(request, reply);
  };
  setup.onMessage = [this, bridge = std::move(setup.onMessage)](const std::string& text) {
    if (!text.starts_with(kBareMessagePrefix)) {
      timed(Channel::MessageBridge, [&] { bridge(text); });
      return;
    }
    timed(Channel::MessageBare, [&] {
      // Until attach has set the view, a bare message is stamped but gets no script.
      if (auto script = bareMessageAnswer(text); script && view_) view_->evaluateScript(*script);
    });
  };
  setup.onPageLoad = [this, forward = std::move(setup.onPageLoad)](const std::string& url,
                                                                   bool finished) {
    onPageLoad(finished);
    if (forward) forward(url, finished);
  };
  return setup;
}

void Harness::attach(platform::WebView& view, platform::EventLoop& loop) {
  view_ = &view;
  loop_ = &loop;
}

void Harness::onBareRequest(const platform::SchemeRequest& request,
                            const std::shared_ptr<platform::SchemeReply>& reply) {
  if (isBareCall(request.path)) {
    timed(Channel::SchemeBare, [&] { reply->finish(bareSchemeAnswer(request.path)); });
    return;
  }
  // The reply is sent before the control step, since that step may end the loop.
  reply->finish(bareNoContent());
  onControl(request);
}

void Harness::onControl(const platform::SchemeRequest& request) {
  const std::string body(request.body.begin(), request.body.end());
  if (request.path == "/done") return finish("");
  if (request.path == "/fail") return finish("the page failed: " + body);
  if (request.path != "/mark") return finish("unknown harness request " + request.path);
  // Parsing without exceptions yields a discarded value for bad JSON, which is not an object and
  // so ends the run as failed.
  auto mark = nlohmann::json::parse(body, nullptr, false);
  auto channel = mark.is_object() ? channelNamed(mark.value("channel", "")) : std::nullopt;
  if (!channel) return finish("a phase mark the harness cannot read: " + body);
  auto ended = timeline_.begin(mark.value("test", ""), mark.value("mode", ""), *channel,
                               mark.value("calls", std::size_t{0}), cpuTimes(processes()));
  if (!ended) finish(ended.error());
}

const std::vector<TreeProcess>& Harness::processes() {
  if (processes_.empty()) processes_ = processTree(getpid());
  return processes_;
}

void Harness::onPageLoad(bool finished) {
  // An unfinished load returns before the flag is touched, so only the first finished load is
  // reported.
  if (!finished || std::exchange(loaded_, true)) return;
  write(loadedLine(Clock::now()));
}

void Harness::finish(const std::string& failure) {
  // The first call wins; a later "/done" or "/fail" changes nothing.
  if (std::exchange(finished_, true)) return;
  auto ended = timeline_.end(cpuTimes(processes()));
  for (const PhaseStats& phase : timeline_.series()) write(phaseLine(phase));
  for (const ProcessMemory& process : processTreeMemory(getpid())) write(memoryLine(process));
  // The page's own failure takes precedence over an error from closing the timeline; either makes
  // the exit status 1.
  const std::string error = !failure.empty() ? failure : ended ? "" : ended.error();
  if (!error.empty()) write(errorLine(error));
  if (loop_) loop_->exit(error.empty() ? 0 : 1);
}

}  // namespace zora::bench
