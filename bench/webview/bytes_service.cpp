#include "bench/webview/bytes_service.h"

namespace zora::bench {
namespace {

class BytesService final : public ServicePlugin {
 public:
  explicit BytesService(std::shared_ptr<const Bytes> bytes)
      : ServicePlugin("bench"),
        commands_{{"bytes", {CommandThread::Main, [bytes = std::move(bytes)](Invocation& call) {
                               call.resolver.resolveRaw(*bytes);
                             }}}} {}
  const CommandTable& commands() const override { return commands_; }

 private:
  CommandTable commands_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeBytesService(std::shared_ptr<const Bytes> bytes) {
  return std::make_unique<BytesService>(std::move(bytes));
}

std::optional<AdmittingGrants> BytesCommandGate::admit(std::string_view commandKey,
                                                       const CallSite& site) const {
  if (commandKey == kBytesCommand) return AdmittingGrants{};
  return product_->admit(commandKey, site);
}

}  // namespace zora::bench
