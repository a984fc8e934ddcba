/*
 * Fills a script's macOS placeholder with a constant chosen at compile time, so nothing is
 * detected at run time.
 */
#include "services/core/platform_script.h"

#include "bridge/page_template.h"

namespace zora::services::core {

#ifdef __APPLE__
constexpr bool kIsMacos = true;
#else
constexpr bool kIsMacos = false;
#endif

std::string platformPageScript(std::string_view script) {
  return fillTemplate(script, {{"__ZORA_TEMPLATE_IS_MACOS__", kIsMacos}});
}

}  // namespace zora::services::core
