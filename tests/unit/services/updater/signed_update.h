#pragma once
// An update offered by a local endpoint: a manifest for 1.0.1 at "/latest.json" naming the
// package at "/package", signed with a minisign key the test makes with the minisign tool.

#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "support/base64.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/support/minisign_peer.h"

namespace zora::services::updater::testing {

// Base64 of the signature file the tool makes for `bytes`, prehashed unless `legacy`.
inline std::string minisignSignature(zora::testing::MinisignPeer& peer, const std::string& bytes,
                                     bool legacy = false) {
  const std::filesystem::path file = peer.directory() / "package.tar.gz";
  zora::testing::writeFile(
      file, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  auto signature = peer.sign(file, legacy, "release 1.0.1");
  EXPECT_TRUE(signature) << signature.error();
  return base64::encode(zora::testing::readFileText(signature.value_or(std::filesystem::path{})));
}

// The key as the updater's settings hold it.
inline std::string publicKeyBase64(const zora::testing::MinisignPeer& peer) {
  return base64::encode(zora::testing::readFileText(peer.publicKeyPath()));
}

// Routes the manifest of an offer whose package has this signature.
inline void routeOffer(zora::testing::LocalHttpServer& server, const std::string& signature) {
  server.route("/latest.json",
               zora::testing::Response::text(200, nlohmann::json{{"version", "1.0.1"},
                                                                 {"url", server.url("/package")},
                                                                 {"signature", signature}}
                                                      .dump()));
}

}  // namespace zora::services::updater::testing
