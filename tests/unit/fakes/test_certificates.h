#pragma once
// Certificates made at test time with OpenSSL: a certificate authority of the test's own, server
// certificates it issues (valid, expired, for another host) and self-signed ones, all as PEM text.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zora::testing {

// What a TLS server presents.
struct TlsIdentity {
  std::string certificatePem;
  std::string privateKeyPem;
};

// When a certificate is valid, relative to now.
struct Validity {
  std::chrono::seconds from = -std::chrono::hours(1);
  std::chrono::seconds until = std::chrono::hours(24);
};

// Hosts a certificate names: IP addresses ("127.0.0.1") or DNS names ("localhost").
using HostNames = std::vector<std::string>;

// Frees OpenSSL's objects.
struct OpenSslFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using PrivateKey = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using Certificate = std::unique_ptr<X509, OpenSslFree>;

class TestAuthority {
 public:
  TestAuthority();

  std::string certificatePem() const;
  TlsIdentity issue(const HostNames& hosts, Validity validity = {}) const;

 private:
  PrivateKey key_;
  Certificate certificate_;
};

// A certificate that vouches for itself, trusted by no one.
TlsIdentity selfSignedIdentity(const HostNames& hosts);

}  // namespace zora::testing
