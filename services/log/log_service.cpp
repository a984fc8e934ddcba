#include "services/log/log_service.h"

#include "page/scripts.h"
#include "platform/base_directories.h"
#include "services/log/log_file.h"
#include "services/log/log_router.h"

namespace zora::services::log {
namespace {

using OutputResult = std::expected<std::unique_ptr<LogOutput>, std::string>;

OutputResult fileOutput(const std::filesystem::path& folder,
                        const std::optional<std::string>& fileName, const AppHandle& app) {
  auto file = openLogFile({.folder = folder, .name = fileName.value_or(app.identity().name)});
  if (!file) return std::unexpected(file.error());
  return std::move(*file);
}

struct OutputBuilder {
  AppHandle& app;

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
    return std::make_unique<PageOutput>([&app = app](const nlohmann::ordered_json& payload) {
      app.emitToAll("log://log", payload);
    });
  }
};

class LogService final : public ServicePlugin {
 public:
  explicit LogService(std::vector<LogDestination> destinations)
      : ServicePlugin("log"), destinations_(std::move(destinations)) {}

  std::expected<void, std::string> initialize(AppHandle& app, const nlohmann::json&) override {
    std::vector<std::unique_ptr<LogOutput>> outputs;
    for (const LogDestination& destination : destinations_) {
      auto output = std::visit(OutputBuilder{app}, destination);
      if (!output) return std::unexpected(output.error());
      outputs.push_back(std::move(*output));
    }
    return zora::log::installSink(std::make_shared<LogRouter>(std::move(outputs)));
  }

  std::optional<std::string> globalApiScript() const override {
    return std::string(page::scripts::kLogApi);
  }

 private:
  std::vector<LogDestination> destinations_;
};

}  // namespace

std::vector<LogDestination> productDestinations() {
  return {destination::Stdout{}, destination::AppLogFolder{}, destination::Page{}};
}

std::unique_ptr<ServicePlugin> makeLogService(std::vector<LogDestination> destinations) {
  return std::make_unique<LogService>(std::move(destinations));
}

}  // namespace zora::services::log
