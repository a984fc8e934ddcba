/*
 * Fetches the package that an earlier check found and hands it out only after its signature
 * verifies. The check's request options, adjusted by the download's own, shape one GET. Its head
 * callback records the status and length, and its chunk callback reports progress and collects the
 * bytes. The status and signature are judged after the transfer, so the caller gets either the
 * whole package or an error.
 */
#include "services/updater/update_download.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "support/large_buffer.h"
#include "support/minisign.h"

namespace zora::services::updater {
namespace {

// The Content-Length sizes the buffer up front, but a server's claim alone may not reserve more
// than this; a larger body still arrives, the buffer growing as it does.
constexpr std::uint64_t kMaxReservation = std::uint64_t{256} << 20;

// The whole text must be digits that fit 64 bits: "1024" gives 1024, while "12 ", "-1" or an
// overflowing number counts as no length at all.
std::optional<std::uint64_t> contentLengthOf(const http::ResponseHead& head) {
  auto text = head.header("Content-Length");
  if (!text || text->empty()) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
  return length;
}

nlohmann::ordered_json startedMessage(std::optional<std::uint64_t> contentLength) {
  // Starts as JSON null so that the key is present even when the length is unknown.
  nlohmann::ordered_json length = nullptr;
  if (contentLength) length = *contentLength;
  return {{"event", "Started"}, {"data", {{"contentLength", std::move(length)}}}};
}

nlohmann::ordered_json progressMessage(std::size_t chunkLength) {
  return {{"event", "Progress"}, {"data", {{"chunkLength", chunkLength}}}};
}

nlohmann::ordered_json finishedMessage() {
  return {{"event", "Finished"}};
}

// Headers given here replace the check's whole list and are not merged: if the check had A and B
// and the download gives C, only C is kept. The proxy always comes from the check.
std::expected<RequestOptions, std::string> downloadRequestOptions(const UpdateData& update,
                                                                  const DownloadOptions& options) {
  RequestOptions request = update.request;
  if (options.headers) {
    auto headers = appendedHeaders(*options.headers);
    if (!headers) return std::unexpected(headers.error());
    request.headers = std::move(*headers);
  }
  if (options.timeout) request.timeout = options.timeout;
  return request;
}

bool isSuccess(long status) {
  return status >= 200 && status <= 299;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> downloadVerifiedPackage(
    const UpdateData& update, const DownloadOptions& options, const ProgressSink& progress,
    const RequestContext& context) {
  auto requestOptions = downloadRequestOptions(update, options);
  if (!requestOptions) return std::unexpected(requestOptions.error());
  const http::Request request =
      updaterRequest(update.downloadUrl, *requestOptions, "application/octet-stream", context);

  long status = 0;
  std::optional<std::uint64_t> contentLength;
  bool started = false;
  std::vector<std::uint8_t> package;
  auto fetched = http::get(
      request,
      [&](const http::ResponseHead& head) {
        status = head.status;
        if (!isSuccess(status)) return false;
        contentLength = contentLengthOf(head);
        // A claimed length of 1 GiB reserves 256 MiB here.
        if (contentLength) reserveLargeBuffer(package, std::min(*contentLength, kMaxReservation));
        return true;
      },
      [&](std::span<const std::uint8_t> chunk) {
        // Sent with the first chunk rather than with the head, so a successful response with an
        // empty body reports "Finished" alone.
        if (!started) {
          started = true;
          progress(startedMessage(contentLength));
        }
        // Carries this chunk's length, not a running total.
        progress(progressMessage(chunk.size()));
        package.insert(package.end(), chunk.begin(), chunk.end());
      });
  // Comes before the status test, because status is still 0 when no response head arrived.
  if (!fetched) return std::unexpected(fetched.error().message);
  if (!isSuccess(status)) {
    return std::unexpected(fmt::format("`Download request failed with status: {} {}`", status,
                                       http::reasonPhrase(status)));
  }
  progress(finishedMessage());

  // On failure the collected bytes are dropped with this call.
  auto verified = minisign::verifyBase64(package, update.signature, update.settings->pubkey);
  if (!verified) return std::unexpected(verified.error());
  return package;
}

}  // namespace zora::services::updater
