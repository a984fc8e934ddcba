/*
 * Turns the service's defaults and one call's options into an Updater, then uses it to look for a
 * newer release. buildUpdater has to run first, because it refuses an empty endpoint list and
 * works out the bundle path that the result carries. checkForUpdate lets findManifest walk the
 * endpoints, compares versions, and packs the platform's entry together with the request options,
 * so a later download can reuse them. Failures travel back as plain strings, and having no update
 * is a successful empty result.
 */
#include "services/updater/update_check.h"

#include "services/updater/bundle_path.h"
#include "services/updater/endpoint_template.h"
#include "services/updater/json_with_repeats.h"
#include "services/updater/release_manifest.h"
#include "support/log.h"

namespace zora::services::updater {
namespace {

constexpr std::string_view kTarget = log::kUpdaterTarget;
// Reported when no endpoint left an error of its own, for instance when each one answered 500.
constexpr std::string_view kNoManifest = "Could not fetch a valid release JSON from the remote";
constexpr std::string_view kNotJson = "error decoding response body";

struct EndpointAnswer {
  long status = 0;
  std::string body;  // read only for a 2xx status other than 204
};

// The proxy as its record shows it: a password in it is replaced by "***".
std::string proxyForLog(const std::string& proxy) {
  auto parsed = url::Url::parse(proxy);
  if (!parsed || parsed->password().empty()) return proxy;
  const std::string& href = parsed->href();
  const std::size_t at = static_cast<std::size_t>(parsed->password().data() - href.data());
  return href.substr(0, at) + "***" + href.substr(at + parsed->password().size());
}

bool isSuccess(long status) {
  return status >= 200 && status <= 299;
}

std::expected<EndpointAnswer, http::Error> fetch(const http::Request& request) {
  EndpointAnswer answer;
  auto fetched = http::get(
      request,
      [&](const http::ResponseHead& head) {
        answer.status = head.status;
        // Returning false leaves the body unread, so answer.body stays empty and the caller must
        // look at the status before parsing it.
        return isSuccess(head.status) && head.status != 204;
      },
      [&](std::span<const std::uint8_t> chunk) { answer.body.append(chunk.begin(), chunk.end()); });
  if (!fetched) return std::unexpected(fetched.error());
  return answer;
}

// What the loop over the endpoints found.
struct Found {
  ReleaseManifest manifest;
  nlohmann::json rawJson;
};

// No manifest, because an endpoint answered 204 No Content.
struct NoContent {};

// Three outcomes are possible: a manifest, a 204, or an error. Some failures move on to the next
// endpoint and others end the loop at once. If the first endpoint is unreachable and the second
// answers 500, the result is the first one's message, since a bad status records nothing.
std::expected<std::variant<Found, NoContent>, std::string> findManifest(
    const Updater& updater, const RequestContext& context) {
  std::optional<std::string> lastError;
  const std::string version = updater.currentVersion.toString();
  for (const url::Url& endpoint : updater.endpoints) {
    // Checked before each endpoint, so a stop request does not start another round of requests.
    if (context.stop.stop_requested()) return std::unexpected("the application is ending");
    const std::string templated = fillEndpointTemplate(
        endpoint.href(),
        {.currentVersion = version, .target = updater.target, .arch = updater.arch});
    // Parsed again because the filled-in values can change the address; a result that is no URL
    // ends the check without trying the remaining endpoints.
    auto url = url::Url::parse(templated);
    if (!url) return std::unexpected(url.error());
    log::debug(kTarget, "checking for updates " + url->href());
    if (updater.request.proxy) {
      log::debug(kTarget, "using proxy " + proxyForLog(*updater.request.proxy));
    }

    auto answer = fetch(updaterRequest(url->href(), updater.request, "application/json", context));
    if (!answer) {
      // A request that got no answer lets the next endpoint try; a refused client or a body cut
      // short ends the check.
      if (answer.error().kind != http::Error::Kind::Request) {
        return std::unexpected(answer.error().message);
      }
      log::error(kTarget, "failed to check for updates: " + answer.error().message);
      lastError = answer.error().message;
      continue;
    }
    if (!isSuccess(answer->status)) {
      log::error(kTarget, "update endpoint did not respond with a successful status code");
      continue;
    }
    // Has to come before the parsing, as a 204 leaves an empty body. It also settles the check:
    // later endpoints are not asked.
    if (answer->status == 204) {
      log::debug(kTarget, "update endpoint returned 204 No Content");
      return NoContent{};
    }
    auto json = parseJsonWithRepeats(answer->body);
    // Unlike a manifest with wrong fields, a body that is not JSON ends the check.
    if (!json) return std::unexpected(std::string(kNotJson));
    log::debug(kTarget, "update response: " + json->value.dump());
    // Reads the JSON before its value is moved into Found below.
    auto manifest = ReleaseManifest::read(*json);
    if (!manifest) {
      log::error(kTarget, "failed to deserialize update response: " + manifest.error());
      lastError = manifest.error();
      continue;
    }
    log::debug(kTarget, "parsed release response " + manifest->describe());
    return Found{std::move(*manifest), std::move(json->value)};
  }
  if (lastError) return std::unexpected(*lastError);
  return std::unexpected(std::string(kNoManifest));
}

}  // namespace

std::expected<Updater, std::string> buildUpdater(const UpdaterDefaults& defaults,
                                                 const CheckOptions& options) {
  Updater updater{
      .endpoints = defaults.settings->endpoints,
      .currentVersion = defaults.currentVersion,
      .target = std::string(targetOs(defaults.target)),
      .platformKey = platformKey(defaults.target),
      .arch = std::string(targetArch(defaults.target)),
      .settings = defaults.settings,
  };
  if (options.headers) {
    auto headers = replacingHeaders(*options.headers);
    if (!headers) return std::unexpected(headers.error());
    updater.request.headers = std::move(*headers);
  }
  updater.request.timeout = options.timeout;
  if (options.proxy) {
    auto proxy = url::Url::parse(*options.proxy);
    if (!proxy) return std::unexpected(proxy.error());
    // Keeps the parsed form of the address rather than the text the page gave.
    updater.request.proxy = proxy->href();
  }
  // Runs after the defaults are filled in so that it overrides them; arch keeps its default.
  if (options.target) {
    updater.target = *options.target;
    updater.platformKey = *options.target;
  }
  if (updater.endpoints.empty()) {
    return std::unexpected("Updater does not have any endpoints set.");
  }
  auto bundlePath = bundlePathOf(defaults.executable);
  if (!bundlePath) return std::unexpected(bundlePath.error());
  updater.bundlePath = std::move(*bundlePath);
  return updater;
}

std::expected<std::optional<UpdateData>, std::string> checkForUpdate(
    const Updater& updater, const RequestContext& context) {
  auto found = findManifest(updater, context);
  if (!found) return std::unexpected(found.error());
  auto* release = std::get_if<Found>(&*found);
  // Strictly newer: with 1.2.0 running, a release of 1.2.0 or 1.1.9 gives no update, while 1.2.1
  // goes on.
  if (release == nullptr || !(release->manifest.version > updater.currentVersion)) {
    return std::nullopt;
  }
  // Looked up only after the version test, so a missing platform entry does not fail a check that
  // has nothing newer to offer.
  auto entry = release->manifest.entryFor(updater.platformKey);
  if (!entry) return std::unexpected(entry.error());
  return UpdateData{
      .currentVersion = updater.currentVersion.toString(),
      .version = release->manifest.version.toString(),
      .date = release->manifest.pubDate,
      .body = std::move(release->manifest.notes),
      .downloadUrl = std::move(entry->url),
      .signature = std::move(entry->signature),
      .rawJson = std::move(release->rawJson),
      .request = updater.request,
      .bundlePath = updater.bundlePath,
      .settings = updater.settings,
  };
}

}  // namespace zora::services::updater
