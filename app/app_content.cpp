/*
 * Answers requests for embedded assets by path and works out the origin text sent with each
 * answer. The handler joins the policy directives into one header value when it is built, then
 * looks up each request's path in the asset map. A hit and a miss both finish the reply once, and
 * only HTML answers carry the policy.
 */
#include "app/app_content.h"

#include "bridge/command.h"
#include "support/url.h"

namespace zora::app {
namespace {

std::string policyHeader(const CspDirectives& directives) {
  std::string policy;
  for (const auto& [directive, sources] : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive + " " + sources;
  }
  return policy;
}

}  // namespace

std::string webviewOrigin(const std::string& startUrl) {
  auto url = url::Url::parse(startUrl);
  if (!url || !url->hasHost() || url->hostname().empty() || url->scheme() == "data") return "null";
  std::string origin = std::string(url->scheme()) + "://" + std::string(url->hostname());
  if (url->port()) origin += ":" + std::to_string(*url->port());
  return origin;
}

platform::SchemeHandler appContentHandler(const std::map<std::string, EmbeddedAsset>& assets,
                                          const CspDirectives& contentSecurityPolicy,
                                          std::string origin) {
  // The asset map is held by reference and must outlive the handler; policy and origin are the
  // handler's own copies.
  return [&assets, policy = policyHeader(contentSecurityPolicy), origin](
             const platform::SchemeRequest& request, std::shared_ptr<platform::SchemeReply> reply) {
    // "/a.js?v=2" looks up "/a.js"; without a '?' find gives npos and the whole path is kept.
    const std::string path = request.path.substr(0, request.path.find('?'));
    auto asset = assets.find(path);
    if (asset == assets.end()) {
      std::string body = "asset not found: " + path;
      reply->finish({500,
                     "text/plain",
                     {{"Access-Control-Allow-Origin", origin}},
                     Bytes(body.begin(), body.end())});
      return;
    }
    platform::HttpHeaders headers{{"Access-Control-Allow-Origin", origin}};
    if (asset->second.contentType.starts_with("text/html")) {
      headers.emplace_back("Content-Security-Policy", policy);
    }
    reply->finish({200, asset->second.contentType, std::move(headers), asset->second.bytes});
  };
}

}  // namespace zora::app
