/*
 * Registers a main-thread command that resolves with the shared raw block, so both sides of the
 * comparison send identical bytes.
 */
#include "bench/webview/bytes_service.h"

namespace zora::bench {
namespace {

class BytesService final : public ServicePlugin {
 public:
  BytesService()
      : ServicePlugin("bench"), commands_{{"bytes", {CommandThread::Main, [](Invocation& call) {
                                                       call.resolver.resolveRaw(rawAnswer());
                                                     }}}} {}
  const CommandTable& commands() const override { return commands_; }

 private:
  CommandTable commands_;
};

}  // namespace

std::unique_ptr<ServicePlugin> makeBytesService() {
  return std::make_unique<BytesService>();
}

std::optional<AdmittingGrants> BytesCommandGate::admit(std::string_view commandKey,
                                                       const CallSite& site) const {
  // An empty but present result admits the command without asking the product's gate, which still
  // decides every other key.
  if (commandKey == kBytesCommand) return AdmittingGrants{};
  return product_->admit(commandKey, site);
}

}  // namespace zora::bench
