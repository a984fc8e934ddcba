#include "support/log.h"

#include <atomic>
#include <vector>

namespace zora::log {
namespace {

// Set once and never replaced, so readers need no lock; the shared_ptr keeps it alive for the
// whole run.
std::atomic<Sink*> gSink{nullptr};
std::vector<std::shared_ptr<Sink>>& sinkOwners() {
  static std::vector<std::shared_ptr<Sink>> owners;
  return owners;
}

}  // namespace

std::expected<void, std::string> installSink(std::shared_ptr<Sink> sink) {
  Sink* expected = nullptr;
  if (!gSink.compare_exchange_strong(expected, sink.get())) {
    return std::unexpected(
        "attempted to set a logger after the logging system was already "
        "initialized");
  }
  sinkOwners().push_back(std::move(sink));
  return {};
}

void uninstallSinkForTests() {
  gSink.store(nullptr);
}

void write(Level level, std::string_view target, std::string_view message) {
  if (Sink* sink = gSink.load(std::memory_order_acquire)) sink->write(level, target, message);
}

}  // namespace zora::log
