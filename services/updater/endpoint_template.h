#pragma once
// Endpoint URLs with placeholders: "{{current_version}}", "{{target}}" and "{{arch}}", in plain
// form and in the percent-encoded form a URL's path gives them ("%7B%7Btarget%7D%7D").

#include <string>
#include <string_view>

namespace zora::services::updater {

struct EndpointValues {
  std::string_view currentVersion;
  std::string_view target;
  std::string_view arch;
};

// The current version as it goes into a URL: control characters, bytes above 0x7F and "+"
// percent-encoded ("1.0.0+5" becomes "1.0.0%2B5").
std::string encodeVersionForUrl(std::string_view version);

// Replaces every placeholder of the URL text, the encoded forms first.
std::string fillEndpointTemplate(std::string_view urlText, const EndpointValues& values);

}  // namespace zora::services::updater
