/*
 * Parses the version, the front-end URL and the development URL in that order and reports the
 * first that fails, with its text and the parser's reason; the parsed values are dropped.
 */
#include "app/config_check.h"

#include <fmt/format.h>

#include "support/semver.h"
#include "support/url.h"

namespace zora::app {
namespace {

// `what` only names the setting in the message; an empty result means the text parsed.
std::expected<void, std::string> checkUrl(std::string_view what, const std::string& text) {
  auto url = url::Url::parse(text);
  if (!url)
    return std::unexpected(fmt::format("the {} `{}` is not a URL: {}", what, text, url.error()));
  return {};
}

}  // namespace

std::expected<void, std::string> checkOwnerSettings(const AppConfig& config) {
  const std::string& version = config.identity.version;
  if (auto parsed = semver::Version::parse(version); !parsed) {
    return std::unexpected(
        fmt::format("the version `{}` is not a semantic version: {}", version, parsed.error()));
  }
  if (auto frontend = checkUrl("web-app URL", config.frontend.frontendUrl); !frontend) {
    return frontend;
  }
  return checkUrl("development URL", config.frontend.developmentUrl);
}

}  // namespace zora::app
