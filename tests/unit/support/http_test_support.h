#pragma once
// What the HTTP client's tests share: one call of http::get with everything it handed over
// recorded, and a clean proxy environment for each test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "tests/unit/fakes/test_certificates.h"
#include "tests/unit/support/minisign_peer.h"

namespace zora::testing {

struct Fetched {
  std::expected<void, http::Error> result;
  int headCalls = 0;
  http::ResponseHead head;
  std::vector<std::string> chunks;
  bool chunkBeforeHead = false;

  std::string body() const {
    std::string joined;
    for (const auto& chunk : chunks) joined += chunk;
    return joined;
  }
};

// Sends `request`; the head handler answers `readBody`.
inline Fetched fetch(const http::Request& request, bool readBody = true) {
  Fetched fetched;
  fetched.result = http::get(
      request,
      [&](const http::ResponseHead& head) {
        ++fetched.headCalls;
        fetched.head = head;
        return readBody;
      },
      [&](std::span<const std::uint8_t> chunk) {
        if (fetched.headCalls == 0) fetched.chunkBeforeHead = true;
        fetched.chunks.emplace_back(chunk.begin(), chunk.end());
      });
  return fetched;
}

// Every variable the client's proxy choice reads is cleared for the test (the machine's own
// settings must not route the tests' requests) and put back afterwards.
class ProxyEnvironment {
 public:
  static constexpr std::array<const char*, 9> kNames = {
      "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",   "all_proxy",
      "ALL_PROXY",  "no_proxy",   "NO_PROXY",    "REQUEST_METHOD"};

  ProxyEnvironment() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (const char* value = std::getenv(kNames[i])) saved_[i] = value;
      unsetenv(kNames[i]);
    }
  }
  ~ProxyEnvironment() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

  void set(const std::string& name, const std::string& value) {
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::array<std::optional<std::string>, kNames.size()> saved_;
};

// A test certificate authority whose certificate is in a PEM file, for Request::extraRootsFile.
class TrustedAuthority {
 public:
  TrustedAuthority() : file_(directory_.path() / "authority.pem") {
    std::ofstream(file_) << authority_.certificatePem();
  }

  const TestAuthority& authority() const { return authority_; }
  std::string file() const { return file_.string(); }

 private:
  TestAuthority authority_;
  TemporaryDirectory directory_;
  std::filesystem::path file_;
};

}  // namespace zora::testing
