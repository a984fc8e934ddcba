/*
 * Finds the values behind a scope id for the header's conversion templates; the returned reference
 * points into the grant itself.
 */
#include "bridge/acl/scope_manager.h"

#include <fmt/format.h>

#include "support/panic.h"

namespace zora::acl {

const ScopeValues& ScopeManager::commandValues(std::uint64_t scopeId) const {
  auto values = grant_.commandScopes.find(scopeId);
  if (values == grant_.commandScopes.end()) {
    panic(fmt::format("scope id {} is not in the command-scope table", scopeId));
  }
  return values->second;
}

}  // namespace zora::acl
