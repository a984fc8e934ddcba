#pragma once
// The scripts every main-frame document runs before its own, in their fixed order: the
// bootstrap, the invoke script, the metadata, the combined bridge script, the services' page
// scripts and their global API scripts.

#include <string>
#include <vector>

namespace zora::app {

struct PageScriptInputs {
  std::string invokeKey;
  std::string windowLabel;
  std::string webviewLabel;
  bool freezePrototype = false;
  bool globalApi = false;
  std::vector<std::string> servicePageScripts;  // in service registration order
  std::vector<std::string> serviceApiScripts;   // installed only with the global API
};

std::vector<std::string> documentStartScripts(const PageScriptInputs& inputs);

}  // namespace zora::app
