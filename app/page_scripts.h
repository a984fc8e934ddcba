#pragma once
// The scripts every main-frame document runs before its own, in their fixed order: the
// bootstrap, the invoke script, the metadata, the combined bridge script, the services' page
// scripts and their global API scripts.

#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "bridge/service_plugin.h"

namespace zora::app {

struct PageScriptInputs {
  std::string invokeKey;
  std::string windowLabel;
  std::string webviewLabel;
  bool freezePrototype = false;
  bool globalApi = false;
  ServiceScripts services;
};

std::vector<std::string> documentStartScripts(const PageScriptInputs& inputs);

// What the services give, taken in the order they are listed (their registration order); the
// global API scripts are ordered by service name.
ServiceScripts collectServiceScripts(
    const std::vector<std::unique_ptr<ServicePlugin>>& inRegistrationOrder);

}  // namespace zora::app
