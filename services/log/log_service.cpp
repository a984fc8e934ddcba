/*
 * Builds one output per configured destination, hands them to a router shared with the
 * process-wide sink, and feeds page records into that same router. The order in initialize
 * matters: the emitter comes first because the page output captures it, then the outputs, the
 * router and the sink. A page record passes through the `log` command, pageRecord and the router,
 * and can come back to the page through PageOutput and PageEmitter. The sink can outlive the
 * service and the application, so the emitter is shared and is detached at the exit event or, at
 * the latest, in the destructor.
 */
#include "services/log/log_service.h"

#include <fmt/format.h>

#include <mutex>
#include <optional>

#include "bridge/arguments.h"
#include "page/scripts.h"
#include "platform/base_directories.h"
#include "services/log/log_file.h"
#include "services/log/log_router.h"
#include "support/serial_queue.h"

namespace zora::services::log {
namespace {

using OutputResult = std::expected<std::unique_ptr<LogOutput>, std::string>;

// Both folder destinations end here. Without a file name the log takes the name from the
// application's identity, and a failed open is passed on as its error text.
OutputResult fileOutput(const std::filesystem::path& folder,
                        const std::optional<std::string>& fileName, const AppHandle& app) {
  auto file = openLogFile({.folder = folder, .name = fileName.value_or(app.identity().name)});
  if (!file) return std::unexpected(file.error());
  return std::move(*file);
}

// The page destination emits through the application, which goes away at exit while the
// process-wide log sink stays. Records are emitted in the order they were written, by one job of
// the application's background work at a time, which ends before the application does; emission
// stops when the application detaches.
class PageEmitter {
 public:
  explicit PageEmitter(AppHandle& app) : app_(&app), queue_(std::in_place, app.tasks()) {}
  void deliver(nlohmann::ordered_json payload) {
    // The lock is held from the check to the post, so detach cannot destroy the queue in between,
    // and records arriving on several threads are queued one after the other.
    std::lock_guard lock(mutex_);
    if (!app_) return;
    // The job carries its own copy of the pointer and never takes the mutex, so it does not depend
    // on app_, which detach may clear while the job is waiting.
    queue_->post([app = app_, payload = std::move(payload)](std::stop_token stop) {
      if (stop.stop_requested()) return;  // the application is ending
      try {
        app->emitToAll("log://log", payload);
      } catch (...) {
        // The page may miss records; logging never fails because of it.
      }
    });
  }
  // Pointer and queue go under one lock, so deliver finds either both or neither. A second call
  // changes nothing, which lets the exit event and the destructor both call it.
  void detach() {
    std::lock_guard lock(mutex_);
    app_ = nullptr;
    queue_.reset();
  }

 private:
  std::mutex mutex_;
  AppHandle* app_;
  std::optional<SerialQueue> queue_;  // on the application's task group, while attached
};

// Visited once for each destination. Every alternative of LogDestination needs an overload here,
// or the visit does not compile.
struct OutputBuilder {
  AppHandle& app;
  std::shared_ptr<PageEmitter> pageEmitter;

  OutputResult operator()(const destination::Stdout&) const {
    return std::make_unique<StreamOutput>(stdout);
  }
  OutputResult operator()(const destination::Stderr&) const {
    return std::make_unique<StreamOutput>(stderr);
  }
  OutputResult operator()(const destination::Folder& folder) const {
    return fileOutput(folder.path, folder.fileName, app);
  }
  OutputResult operator()(const destination::AppLogFolder& folder) const {
    auto path = platform::baseDirectory(platform::BaseDirectory::AppLog, app.directories());
    if (!path) return std::unexpected(path.error());
    return fileOutput(*path, folder.fileName, app);
  }
  OutputResult operator()(const destination::Page&) const {
    // The callback owns a share of the emitter, so a page output still held by the sink after the
    // service is gone reaches a detached emitter and the record is dropped.
    return std::make_unique<PageOutput>([emitter = pageEmitter](nlohmann::ordered_json payload) {
      emitter->deliver(std::move(payload));
    });
  }
};

// "plugin:log|log": a page record, routed before the answer is sent.
std::expected<LogRecord, std::string> pageRecord(const Invocation& call) {
  Arguments args(call);
  auto number = args.required<std::uint16_t>("level");
  if (!number) return std::unexpected(number.error());
  auto level = levelFromPageNumber(*number);
  if (!level) {
    return std::unexpected(fmt::format(
        "invalid args `level` for command `{}`: invalid value: {}, expected one of: 1, 2, 3, 4, 5",
        call.command, *number));
  }
  auto message = args.required<std::string>("message");
  auto location = args.optional<std::string>("location");
  auto file = args.optional<std::string>("file");
  auto line = args.optional<std::uint32_t>("line");
  auto keyValues = args.optional<std::map<std::string, std::string>>("keyValues");
  // All five values have been read by now; the first failure in this order is reported. With both
  // a bad message and a bad line, the answer names the message.
  for (const std::string* error :
       {message ? nullptr : &message.error(), location ? nullptr : &location.error(),
        file ? nullptr : &file.error(), line ? nullptr : &line.error(),
        keyValues ? nullptr : &keyValues.error()}) {
    if (error) return std::unexpected(*error);
  }
  // The location only shapes the target: "app.js" gives "webview:app.js", and no location gives
  // plain "webview". Missing key values become an empty map.
  return LogRecord{.level = *level,
                   .target = *location ? "webview:" + **location : "webview",
                   .message = std::move(*message),
                   .file = std::move(*file),
                   .line = *line,
                   .keyValues = keyValues->value_or(std::map<std::string, std::string>{})};
}

class LogService final : public ServicePlugin {
 public:
  explicit LogService(std::vector<LogDestination> destinations)
      : ServicePlugin("log"), destinations_(std::move(destinations)) {
    commands_.emplace(
        "log", valueCommand(CommandThread::Main,
                            [this](Invocation& call) -> std::expected<nlohmann::json, std::string> {
                              auto record = pageRecord(call);
                              if (!record) return std::unexpected(record.error());
                              // Needs the router that initialize creates, so the command must not
                              // run before initialize has succeeded.
                              router_->route(*record);
                              return nullptr;
                            }));
  }

  const CommandTable& commands() const override { return commands_; }

  ~LogService() override {
    if (pageEmitter_) pageEmitter_->detach();
  }

  void onRunEvent(AppHandle&, RunEvent& event) override {
    if (std::holds_alternative<run_event::Exit>(event) && pageEmitter_) pageEmitter_->detach();
  }

  std::expected<void, std::string> initialize(AppHandle& app, const nlohmann::json&) override {
    pageEmitter_ = std::make_shared<PageEmitter>(app);
    std::vector<std::unique_ptr<LogOutput>> outputs;
    for (const LogDestination& destination : destinations_) {
      // One failing destination ends the initialisation before the sink is installed, and the
      // outputs built so far are released with the vector.
      auto output = std::visit(OutputBuilder{app, pageEmitter_}, destination);
      if (!output) return std::unexpected(output.error());
      outputs.push_back(std::move(*output));
    }
    router_ = std::make_shared<LogRouter>(std::move(outputs));
    return zora::log::installSink(router_);
  }

  std::optional<std::string> globalApiScript() const override {
    return std::string(page::scripts::kLogApi);
  }

 private:
  std::vector<LogDestination> destinations_;
  std::shared_ptr<LogRouter> router_;
  std::shared_ptr<PageEmitter> pageEmitter_;
  CommandTable commands_;
};

}  // namespace

// The folder entry has no file name, so its file is named after the application's identity.
std::vector<LogDestination> productDestinations() {
  return {destination::Stdout{}, destination::AppLogFolder{}, destination::Page{}};
}

std::unique_ptr<ServicePlugin> makeLogService(std::vector<LogDestination> destinations) {
  return std::make_unique<LogService>(std::move(destinations));
}

}  // namespace zora::services::log
