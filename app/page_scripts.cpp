#include "app/page_scripts.h"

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

  std::string combined = inputs.freezePrototype ? "Object.freeze(Object.prototype);\n" : "";
  for (std::string_view part : {scripts::kPattern, scripts::kBridgeTransport, scripts::kBridgeCore,
                                scripts::kEventSystem}) {
    combined.append(part).append("\n");
  }
  out.push_back(wrapInFunction(combined));

  for (const std::string& script : inputs.servicePageScripts) out.push_back(wrapInFunction(script));
  if (inputs.globalApi) {
    out.insert(out.end(), inputs.serviceApiScripts.begin(), inputs.serviceApiScripts.end());
  }
  return out;
}

}  // namespace zora::app
