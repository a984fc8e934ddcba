#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include "support/http_client.h"
#include "support/tls_roots.h"
#include "tests/unit/fakes/local_http_server.h"
#include "tests/unit/support/http_test_support.h"

namespace zora::http {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;
using testing::Response;
using testing::TlsIdentity;

class HttpClientTls : public ::testing::Test {
 protected:
  Request requestTo(const LocalHttpServer& server, bool withTestRoots = true) const {
    Request request{.url = server.url("/secure"), .timeout = 10s};
    if (withTestRoots) request.extraRootsFile = trusted_.file();
    return request;
  }

  testing::ProxyEnvironment environment_;
  testing::TrustedAuthority trusted_;
};

TEST_F(HttpClientTls, TrustsAServerIssuedByTheExtraRoots) {
  LocalHttpServer server(trusted_.authority().issue({"127.0.0.1", "localhost"}));
  server.route("/secure", Response::text(200, "private"));
  const auto fetched = testing::fetch(requestTo(server));
  ASSERT_TRUE(fetched.result) << fetched.result.error().detail;
  EXPECT_EQ(fetched.body(), "private");
}

TEST_F(HttpClientTls, RefusesPeersItCannotVerify) {
  const struct {
    const char* name;
    TlsIdentity identity;
    bool withTestRoots;
  } cases[] = {
      {"issuer not among the built-in roots", trusted_.authority().issue({"127.0.0.1"}), false},
      {"self-signed", testing::selfSignedIdentity({"127.0.0.1"}), true},
      {"expired", trusted_.authority().issue({"127.0.0.1"}, {-48h, -24h}), true},
      {"not yet valid", trusted_.authority().issue({"127.0.0.1"}, {24h, 48h}), true},
      {"for another host", trusted_.authority().issue({"other.example"}), true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    LocalHttpServer server(testCase.identity);
    server.route("/secure", Response::text(200, "private"));
    const Request request = requestTo(server, testCase.withTestRoots);
    const auto fetched = testing::fetch(request);
    ASSERT_FALSE(fetched.result);
    EXPECT_EQ(fetched.result.error().kind, Error::Kind::Request);
    EXPECT_EQ(fetched.result.error().message,
              "error sending request for url (" + request.url + ")");
    EXPECT_TRUE(server.requests().empty());
  }
}

// The line after "-----BEGIN CERTIFICATE-----" of each certificate in `pem`.
std::vector<std::string> firstLinesOf(std::string_view pem) {
  constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----\n";
  std::vector<std::string> lines;
  for (auto at = pem.find(kBegin); at != std::string_view::npos; at = pem.find(kBegin, at + 1)) {
    const auto start = at + kBegin.size();
    lines.emplace_back(pem.substr(start, pem.find('\n', start) - start));
  }
  return lines;
}

TEST(PublicRoots, EveryBuiltInRootParses) {
  const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(kPublicRootsPem.data(), static_cast<int>(kPublicRootsPem.size())), &BIO_free);
  std::size_t parsed = 0;
  while (const testing::Certificate certificate{
      PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
    ++parsed;
  }
  ERR_clear_error();
  // The Mozilla list changes by a few roots a year.
  EXPECT_GT(parsed, 100u);
  EXPECT_EQ(parsed, firstLinesOf(kPublicRootsPem).size());
}

TEST(PublicRoots, LeaveOutTheBuildMachinesLocalAuthorities) {
  const std::filesystem::path local = "/usr/local/share/ca-certificates";
  if (!std::filesystem::is_directory(local)) GTEST_SKIP() << "no local authorities here";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(local)) {
    if (entry.path().extension() != ".crt") continue;
    for (const auto& line : firstLinesOf(testing::readFileText(entry.path()))) {
      EXPECT_EQ(kPublicRootsPem.find(line), std::string_view::npos) << entry.path();
    }
  }
}

}  // namespace
}  // namespace zora::http
