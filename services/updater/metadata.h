#pragma once
// The check's answer to the page: whether an update is offered, and what it is.

#include <nlohmann/json.hpp>

#include "services/core/resource_registry.h"
#include "services/updater/update.h"

namespace zora::services::updater {

// {"rid":null,"available":false,"currentVersion":"","version":"","date":null,"body":null,
// "rawJson":null}
nlohmann::ordered_json noUpdateMetadata();

// The same keys, in the same order, for the update registered under `rid`.
nlohmann::ordered_json updateMetadata(ResourceId rid, const UpdateData& update);

}  // namespace zora::services::updater
