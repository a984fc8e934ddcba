/*
 * Assembles the JavaScript that runs at document start. collectServiceScripts() asks each service
 * once for its two kinds of script, and documentStartScripts() places them behind the fixed bridge
 * scripts, filling the invoke key and labels into templates. The globalApi flag governs both the
 * native API part and the services' API scripts, so when it is false the latter are left out even
 * if they were collected.
 */
#include "app/page_scripts.h"

#include <map>

#include "bridge/page_template.h"
#include "page/scripts.h"

namespace zora::app {

namespace scripts = page::scripts;

std::vector<std::string> documentStartScripts(const PageScriptInputs& inputs) {
  std::vector<std::string> out;
  out.emplace_back(scripts::kBootstrap);
  out.push_back(
      fillTemplate(scripts::kBridgeInvoke, {{"__ZORA_TEMPLATE_INVOKE_KEY__", inputs.invokeKey}}));
  out.push_back(
      fillTemplate(scripts::kMetadata, {{"__ZORA_TEMPLATE_WINDOW_LABEL__", inputs.windowLabel},
                                        {"__ZORA_TEMPLATE_WEBVIEW_LABEL__", inputs.webviewLabel}}));

  // The freeze heads the combined script, so the bridge parts appended after it already run
  // against a frozen Object.prototype.
  std::string combined = inputs.freezePrototype ? "Object.freeze(Object.prototype);\n" : "";
  for (std::string_view part : {scripts::kPattern, scripts::kBridgeTransport, scripts::kBridgeCore,
                                scripts::kEventSystem}) {
    combined.append(part).append("\n");
  }
  // The global API object goes last in the same function, so it finds the bridge complete.
  if (inputs.globalApi) combined.append(scripts::kNativeApi).append("\n");
  out.push_back(wrapInFunction(combined));

  for (const std::string& script : inputs.services.pageScripts) {
    out.push_back(wrapInFunction(script));
  }
  if (inputs.globalApi) {
    const auto& api = inputs.services.globalApiScripts;
    out.insert(out.end(), api.begin(), api.end());
  }
  return out;
}

ServiceScripts collectServiceScripts(
    const std::vector<std::unique_ptr<ServicePlugin>>& inRegistrationOrder) {
  ServiceScripts scripts;
  // The map sorts by service name: "updater" registered before "log" still comes out after it.
  // emplace() keeps the first script when two services share a name.
  std::map<std::string, std::string> apiByName;
  for (const auto& service : inRegistrationOrder) {
    if (auto script = service->pageScript()) scripts.pageScripts.push_back(std::move(*script));
    if (auto script = service->globalApiScript()) apiByName.emplace(service->name(), *script);
  }
  for (auto& [name, script] : apiByName) scripts.globalApiScripts.push_back(std::move(script));
  return scripts;
}

}  // namespace zora::app
