/*
 * Fills endpoint URLs by plain text substitution: the version is percent-encoded once, then each
 * placeholder spelling is replaced in turn through the whole text.
 */
#include "services/updater/endpoint_template.h"

#include <array>
#include <utility>

#include "support/percent_encoding.h"

namespace zora::services::updater {
namespace {

void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
  // The search resumes behind the inserted value, so a value that contains its own placeholder
  // cannot make the loop endless.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + value.size())) {
    text.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::string encodeVersionForUrl(std::string_view version) {
  return url::percentEncode(version, url::kC0ControlSet.with("+"));
}

std::string fillEndpointTemplate(std::string_view urlText, const EndpointValues& values) {
  const std::string version = encodeVersionForUrl(values.currentVersion);
  // The pairs hold views, so `version` must outlive the array. Target and architecture go in
  // unencoded. Matching is exact: `%7b%7btarget%7d%7d` with lower-case hex digits stays as it is.
  const std::array<std::pair<std::string_view, std::string_view>, 6> replacements = {{
      {"%7B%7Bcurrent_version%7D%7D", version},
      {"%7B%7Btarget%7D%7D", values.target},
      {"%7B%7Barch%7D%7D", values.arch},
      {"{{current_version}}", version},
      {"{{target}}", values.target},
      {"{{arch}}", values.arch},
  }};
  std::string text(urlText);
  for (const auto& [placeholder, value] : replacements) replaceAll(text, placeholder, value);
  return text;
}

}  // namespace zora::services::updater
