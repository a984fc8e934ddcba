/*
 * Runs the page's updater commands and answers each call once, with a result or an error text.
 * State passes between commands through the caller's resource registry: check stores an Update and
 * returns its id, download takes that id and stores the verified package under a second one, and
 * install needs both. downloadAndInstall joins the last two steps and keeps the package out of the
 * registry. The inner functions return a CommandResult, so only the run functions touch the
 * resolver.
 */
#include "services/updater/updater_commands.h"

#include <algorithm>

#include "bridge/arguments.h"
#include "services/core/resource_registries.h"
#include "services/updater/install.h"
#include "services/updater/metadata.h"
#include "services/updater/update_download.h"

namespace zora::services::updater {
namespace {

using CommandResult = std::expected<CommandResponse, std::string>;

void answer(Invocation& call, const CommandResult& result) {
  call.resolver.respond(result ? *result : CommandResponse::error(result.error()));
}

// Built for each call because the stop token belongs to the call; the other two values are the
// same for all of them.
RequestContext requestContext(const UpdaterContext& context, const Invocation& call) {
  return {.userAgent = context.userAgent,
          .extraRootsFile = context.defaults.settings->extraRootCa,
          .stop = call.stop};
}

// "timeout": milliseconds as an unsigned 64-bit number; beyond what the clock holds means none
// in practice, so it is held at the clock's limit.
std::expected<std::optional<std::chrono::milliseconds>, std::string> readTimeout(
    const Arguments& args) {
  auto millis = args.optional<std::uint64_t>("timeout");
  if (!millis) return std::unexpected(millis.error());
  if (!*millis) return std::nullopt;
  constexpr auto kLimit = static_cast<std::uint64_t>(std::chrono::milliseconds::max().count());
  // Without the limit, the cast could turn a huge value negative: with a 64-bit count,
  // 18446744073709551615 would become -1 ms. Here it becomes 9223372036854775807 ms.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(**millis, kLimit)));
}

// Stops at the first argument of the wrong type. Header contents and the proxy address are not
// examined until buildUpdater.
std::expected<CheckOptions, std::string> readCheckOptions(const Invocation& call) {
  Arguments args(call);
  auto headers = args.optional<HeaderPairs>("headers");
  if (!headers) return std::unexpected(headers.error());
  auto timeout = readTimeout(args);
  if (!timeout) return std::unexpected(timeout.error());
  auto proxy = args.optional<std::string>("proxy");
  if (!proxy) return std::unexpected(proxy.error());
  auto target = args.optional<std::string>("target");
  if (!target) return std::unexpected(target.error());
  // Filled by position, so the order has to match the members of CheckOptions.
  return CheckOptions{std::move(*headers), *timeout, std::move(*proxy), std::move(*target)};
}

// The arguments of "download" and "download_and_install".
struct DownloadCall {
  ResourceId rid = 0;
  PageChannel onEvent;
  DownloadOptions options;
};

std::expected<DownloadCall, std::string> readDownloadCall(const Invocation& call) {
  Arguments args(call);
  auto rid = args.required<ResourceId>("rid");
  if (!rid) return std::unexpected(rid.error());
  auto onEvent = args.channel("onEvent");
  if (!onEvent) return std::unexpected(onEvent.error());
  auto headers = args.optional<HeaderPairs>("headers");
  if (!headers) return std::unexpected(headers.error());
  auto timeout = readTimeout(args);
  if (!timeout) return std::unexpected(timeout.error());
  return DownloadCall{*rid, std::move(*onEvent), {std::move(*headers), *timeout}};
}

// The caller receives a shared pointer, so the object outlives a page that closes its id while the
// command is still using it.
template <class T>
std::expected<std::shared_ptr<T>, std::string> lookUp(const Invocation& call, ResourceId rid) {
  auto registry = callerRegistry(call);
  if (!registry) return std::unexpected(registry.error());
  return (*registry)->get<T>(rid);
}

// The registry is needed only when there is something to store, so a check without an update
// succeeds without asking for it.
CommandResult check(const UpdaterContext& context, const Invocation& call) {
  auto options = readCheckOptions(call);
  if (!options) return std::unexpected(options.error());
  auto updater = buildUpdater(context.defaults, *options);
  if (!updater) return std::unexpected(updater.error());
  auto update = checkForUpdate(*updater, requestContext(context, call));
  if (!update) return std::unexpected(update.error());
  if (!*update) return CommandResponse::jsonText(noUpdateMetadata().dump());

  auto registry = callerRegistry(call);
  if (!registry) return std::unexpected(registry.error());
  auto registered = std::make_shared<Update>(std::move(**update));
  // update was moved from above, so the metadata is read from the registered object.
  const ResourceId rid = (*registry)->add(registered);
  return CommandResponse::jsonText(updateMetadata(rid, registered->data()).dump());
}

// The update a download call names, and its package once verified.
struct FetchedPackage {
  std::shared_ptr<Update> update;
  std::vector<std::uint8_t> bytes;
};

// Shared by both download commands. The id is resolved before any request goes out, so an unknown
// one fails without network traffic. The update is returned along with the bytes because
// installing needs its bundle path.
std::expected<FetchedPackage, std::string> fetchPackage(const UpdaterContext& context,
                                                        const Invocation& call) {
  auto download = readDownloadCall(call);
  if (!download) return std::unexpected(download.error());
  auto update = lookUp<Update>(call, download->rid);
  if (!update) return std::unexpected(update.error());
  // Page-channel delivery is best effort: a page that went away does not stop the download.
  auto progress = [&](const nlohmann::ordered_json& message) {
    download->onEvent.send(CommandResponse::jsonText(message.dump()));
  };
  auto bytes = downloadVerifiedPackage((*update)->data(), download->options, progress,
                                       requestContext(context, call));
  if (!bytes) return std::unexpected(bytes.error());
  return FetchedPackage{std::move(*update), std::move(*bytes)};
}

// Only verified bytes reach the registry. The returned id is what install expects as "bytesRid",
// and the update stays registered under its own id.
CommandResult download(const UpdaterContext& context, const Invocation& call) {
  auto package = fetchPackage(context, call);
  if (!package) return std::unexpected(package.error());
  auto registry = callerRegistry(call);
  if (!registry) return std::unexpected(registry.error());
  const ResourceId rid =
      (*registry)->add(std::make_shared<DownloadedPackage>(std::move(package->bytes)));
  return CommandResponse::json(rid);
}

// Both ids are resolved before anything is installed. The update supplies only the destination
// path, and the bytes come from the package.
CommandResult install(const Invocation& call) {
  Arguments args(call);
  auto updateRid = args.required<ResourceId>("updateRid");
  if (!updateRid) return std::unexpected(updateRid.error());
  auto bytesRid = args.required<ResourceId>("bytesRid");
  if (!bytesRid) return std::unexpected(bytesRid.error());
  auto update = lookUp<Update>(call, *updateRid);
  if (!update) return std::unexpected(update.error());
  auto package = lookUp<DownloadedPackage>(call, *bytesRid);
  if (!package) return std::unexpected(package.error());

  auto installed = installPackage((*package)->bytes(), (*update)->data().bundlePath, call.app);
  // Returning here leaves the package registered, so the page can try again without another
  // download.
  if (!installed) return std::unexpected(installed.error());
  // Consumed: a second install of the same package is refused. Closing can only fail when the
  // page closed it meanwhile, which leaves nothing to do.
  if (auto registry = callerRegistry(call)) (void)(*registry)->close(*bytesRid);
  return CommandResponse::json(nullptr);
}

// The package lives only in this call, so no id is left for the page to close, and a failed
// install means downloading again.
CommandResult downloadAndInstall(const UpdaterContext& context, const Invocation& call) {
  auto package = fetchPackage(context, call);
  if (!package) return std::unexpected(package.error());
  auto installed = installPackage(package->bytes, package->update->data().bundlePath, call.app);
  if (!installed) return std::unexpected(installed.error());
  return CommandResponse::json(nullptr);
}

}  // namespace

void runCheck(const UpdaterContext& context, Invocation& call) {
  answer(call, check(context, call));
}

void runDownload(const UpdaterContext& context, Invocation& call) {
  answer(call, download(context, call));
}

// Needs no context: the path comes from the stored update and the rest from the call.
void runInstall(const UpdaterContext& /*context*/, Invocation& call) {
  answer(call, install(call));
}

void runDownloadAndInstall(const UpdaterContext& context, Invocation& call) {
  answer(call, downloadAndInstall(context, call));
}

}  // namespace zora::services::updater
