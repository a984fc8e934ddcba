/*
 * Builds the page's answer as ordered JSON, where the order of the pairs below is the order of the
 * keys in the output.
 */
#include "services/updater/metadata.h"

namespace zora::services::updater {

nlohmann::ordered_json noUpdateMetadata() {
  return {
      {"rid", nullptr},  {"available", false}, {"currentVersion", ""}, {"version", ""},
      {"date", nullptr}, {"body", nullptr},    {"rawJson", nullptr},
  };
}

nlohmann::ordered_json updateMetadata(ResourceId rid, const UpdateData& update) {
  // Starting from null keeps the key present when the update has no date; `body` works the same
  // way.
  nlohmann::ordered_json date = nullptr;
  if (update.date) date = update.date->toDisplayString();
  nlohmann::ordered_json body = nullptr;
  if (update.body) body = *update.body;
  return {
      {"rid", rid},
      {"available", true},
      {"currentVersion", update.currentVersion},
      {"version", update.version},
      {"date", std::move(date)},
      {"body", std::move(body)},
      {"rawJson", nlohmann::ordered_json(update.rawJson)},
  };
}

}  // namespace zora::services::updater
