/*
 * Looks up both base folders before building anything, so a result always holds the pair and a
 * single missing folder gives nullopt.
 */
#include "platform/web_data_store.h"

namespace zora::platform {

std::optional<WebDataStore> applicationDataStore(const DirectoryEnvironment& env) {
  auto data = baseDirectory(BaseDirectory::AppData, env);
  auto cache = baseDirectory(BaseDirectory::AppCache, env);
  if (!data || !cache) return std::nullopt;
  return WebDataStore{*data, *cache};
}

}  // namespace zora::platform
