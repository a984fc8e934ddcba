/*
 * Turns a page's request into a CommandRequest and a CommandResponse into an HTTP answer.
 * parseSchemeRequest settles the method first; readCommand then checks content type, invoke key,
 * origin, callback ids and body in that order, and the first failure ends the request with a
 * plain-text 500. The invoke key is only copied into the call here, not compared with anything.
 * The answers all pass through withCors, because the page's origin differs from the scheme's and
 * could not read them otherwise.
 */
#include "bridge/scheme_transport.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <utility>

#include "support/http_client.h"
#include "support/percent_encoding.h"
#include "support/url.h"

namespace zora {
namespace {

using platform::SchemeResponse;

constexpr std::string_view kJson = "application/json";
constexpr std::string_view kOctetStream = "application/octet-stream";

SchemeResponse withCors(SchemeResponse response) {
  response.headers.emplace_back("Access-Control-Allow-Origin", "*");
  // A cross-origin script sees only a few standard response headers unless others are exposed;
  // without this line the page could not tell "ok" from "error".
  response.headers.emplace_back("Access-Control-Expose-Headers", "Native-Response");
  return response;
}

SchemeResponse plainText(int status, std::string text) {
  return withCors({status, "text/plain", {}, Bytes(text.begin(), text.end())});
}

// The "type/subtype" of a media type in lower case; parameters are allowed and ignored.
std::optional<std::string> mediaTypeEssence(std::string_view value) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!value.empty() && isSpace(value.front())) value.remove_prefix(1);
  // Without a ";" find returns npos and substr keeps the whole rest. "Application/JSON;
  // charset=utf-8" is cut to "Application/JSON", which the end of the function lowers to match
  // kJson.
  std::string_view essence = value.substr(0, value.find(';'));
  while (!essence.empty() && isSpace(essence.back())) essence.remove_suffix(1);
  auto slash = essence.find('/');
  // Refuses "json", "/json" and "text/": both halves must be there.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == essence.size()) {
    return std::nullopt;
  }
  // Type and subtype are tokens, as header names are.
  if (!http::isValidHeaderName(essence.substr(0, slash)) ||
      !http::isValidHeaderName(essence.substr(slash + 1))) {
    return std::nullopt;
  }
  std::string lower(essence);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The words a header's failures are told in.
struct HeaderRole {
  std::string_view name;
  std::string_view role;
};
constexpr HeaderRole kInvokeKeyHeader{"Native-Invoke-Key", "Native invoke key"};
constexpr HeaderRole kCallbackHeader{"Native-Callback", "Native callback"};
constexpr HeaderRole kErrorHeader{"Native-Error", "Native error"};

// The result is a view, so a caller copies what has to outlive the header's text.
std::expected<std::string_view, std::string> visibleHeader(const HttpHeaderMap& headers,
                                                           const HeaderRole& header) {
  auto value = headers.get(header.name);
  if (!value) return std::unexpected(fmt::format("missing {} header", header.name));
  if (!isVisibleAscii(*value)) {
    return std::unexpected(fmt::format("{} header value must be a string", header.role));
  }
  return *value;
}

// Reads an unsigned 32-bit decimal number that fills the whole value; "-1", "7x" and "4294967296"
// are refused with the same message.
std::expected<std::uint32_t, std::string> callbackId(const HttpHeaderMap& headers,
                                                     const HeaderRole& header) {
  auto value = visibleHeader(headers, header);
  if (!value) return std::unexpected(value.error());
  std::uint32_t id = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), id);
  if (value->empty() || error != std::errc() || end != value->data() + value->size()) {
    return std::unexpected(fmt::format("{} header value must be a numeric string", header.role));
  }
  return id;
}

// Compares the type exactly, so it relies on the lower-case, parameter-free form from
// mediaTypeEssence. Raw bytes are moved on without being looked at.
std::expected<Payload, std::string> readBody(const std::string& contentType, Bytes&& body) {
  if (contentType == kOctetStream) return std::move(body);
  if (contentType != kJson) {
    return std::unexpected(fmt::format("content type {} is not implemented", contentType));
  }
  // An empty body, and "{}" (a call without arguments, the most common), need no parser.
  if (body.empty() || (body.size() == 2 && body[0] == '{' && body[1] == '}')) {
    // For the empty body this is more than a shortcut: the parser would refuse empty text.
    return PageJson::object();
  }
  // Every failure of the reader, a number too large for a double ("1e999") among them, is the
  // page's error, never the program's.
  try {
    return PageJson::parse(body.begin(), body.end());
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

std::expected<CommandRequest, std::string> readCommand(platform::SchemeRequest&& request,
                                                       OriginReader& origins) {
  CommandRequest call;
  std::string_view path = request.path;
  // Only one slash goes, and before decoding, so an encoded slash at the start of the name
  // survives. "/plugin%3Afs%7Cread" becomes "plugin:fs|read".
  if (path.starts_with('/')) path.remove_prefix(1);
  call.command = url::percentDecode(path);
  // The request is emptied piece by piece, the headers here and the body at the end; from here on
  // headers are read from the call.
  call.headers = HttpHeaderMap(std::move(request.headers));

  // A request that declares no content type is taken as raw bytes, not as JSON.
  std::string contentType(kOctetStream);
  if (auto declared = call.headers.get("Content-Type")) {
    auto essence = mediaTypeEssence(*declared);
    if (!essence) return std::unexpected("unknown content type");
    contentType = *essence;
  }
  auto key = visibleHeader(call.headers, kInvokeKeyHeader);
  if (!key) return std::unexpected(key.error());
  call.invokeKey = *key;

  auto origin = call.headers.get("Origin");
  if (!origin) return std::unexpected("missing Origin header");
  auto originUrl = origins.read(*origin);
  if (!originUrl) return std::unexpected(originUrl.error());
  call.url = std::move(*originUrl);

  auto callback = callbackId(call.headers, kCallbackHeader);
  if (!callback) return std::unexpected(callback.error());
  auto error = callbackId(call.headers, kErrorHeader);
  if (!error) return std::unexpected(error.error());
  call.callback = *callback;
  call.error = *error;

  // The body comes last, so a call with a bad header is refused before any JSON is parsed.
  auto payload = readBody(contentType, std::move(request.body));
  if (!payload) return std::unexpected(payload.error());
  call.payload = std::move(*payload);
  return call;
}

}  // namespace

std::expected<std::string, std::string> OriginReader::read(std::string_view origin) {
  // An empty lastUrl_ means nothing has been read yet; without that test an empty Origin would
  // match the initial empty lastOrigin_ and be accepted.
  if (!lastUrl_.empty() && origin == lastOrigin_) return lastUrl_;
  if (!isVisibleAscii(origin)) return std::unexpected("Origin header value must be a string");
  auto parsed = url::Url::parse(origin);
  if (!parsed) return std::unexpected("Origin header is not a valid URL");
  // Stored only after a successful parse, so a bad origin leaves the previous pair in place, and
  // the two members belong to the same header.
  lastOrigin_ = origin;
  lastUrl_ = parsed->href();
  return lastUrl_;
}

// The reader lives for this one call, so nothing is remembered; callers with many requests gain
// from passing their own.
std::expected<CommandRequest, SchemeResponse> parseSchemeRequest(platform::SchemeRequest request) {
  OriginReader origins;
  return parseSchemeRequest(std::move(request), origins);
}

std::expected<CommandRequest, SchemeResponse> parseSchemeRequest(platform::SchemeRequest request,
                                                                 OriginReader& origins) {
  // A browser asks with OPTIONS before a cross-origin POST that has custom headers. There is no
  // command to run, so the answer travels on the error side of the result although its status is
  // 200.
  if (request.method == "OPTIONS") {
    SchemeResponse preflight{200, {}, {{"Access-Control-Allow-Headers", "*"}}, {}};
    return std::unexpected(withCors(std::move(preflight)));
  }
  if (request.method != "POST") {
    return std::unexpected(plainText(405, "only POST and OPTIONS are allowed"));
  }
  auto call = readCommand(std::move(request), origins);
  if (!call) return std::unexpected(schemeFailure(call.error()));
  return std::move(*call);
}

SchemeResponse schemeAnswer(CommandResponse response) {
  SchemeResponse answer;
  // A command's own error is also a 200, told apart by the "Native-Response" header; status 500 is
  // left to requests that could not be read.
  answer.status = 200;
  switch (response.kind()) {
    case CommandResponse::Kind::Raw:
      answer.contentType = kOctetStream;
      answer.body = std::move(response).bytes();
      break;
    case CommandResponse::Kind::Json:
    case CommandResponse::Kind::Error:
      answer.contentType = kJson;
      answer.body.assign(response.jsonText().begin(), response.jsonText().end());
      break;
  }
  // The kind is asked for after bytes() may have emptied the response, so this relies on the kind
  // outliving its body.
  answer.headers.emplace_back("Native-Response", response.isError() ? "error" : "ok");
  return withCors(std::move(answer));
}

SchemeResponse schemeDropped() {
  return withCors({204, {}, {}, {}});
}

SchemeResponse schemeFailure(std::string text) {
  return plainText(500, std::move(text));
}

}  // namespace zora
