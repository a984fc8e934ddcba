#pragma once
// The benchmark's own service, `bench`, whose command `bytes` answers a fixed block of raw bytes,
// and the gate that admits that one command and leaves every other call to the product's grant.

#include <memory>

#include "bench/webview/bare_handlers.h"
#include "bridge/command_gate.h"
#include "bridge/service_plugin.h"

namespace zora::bench {

inline constexpr const char* kBytesCommand = "plugin:bench|bytes";

std::unique_ptr<ServicePlugin> makeBytesService();

class BytesCommandGate final : public CommandGate {
 public:
  explicit BytesCommandGate(std::shared_ptr<const CommandGate> product)
      : product_(std::move(product)) {}

  std::optional<AdmittingGrants> admit(std::string_view commandKey,
                                       const CallSite& site) const override;
  std::string refusalText(std::string_view service, std::string_view command,
                          const CallSite& site) const override {
    return product_->refusalText(service, command, site);
  }
  bool hasAppManifest() const override { return product_->hasAppManifest(); }

 private:
  std::shared_ptr<const CommandGate> product_;
};

}  // namespace zora::bench
