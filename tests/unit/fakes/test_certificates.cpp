/*
 * Builds P-256 keys and X.509 certificates in memory with OpenSSL and returns them as PEM text.
 * Each path describes the wanted certificate in a Subject and passes it to makeCertificate, which
 * fills in the fields, adds the extensions and signs last. A null issuer makes the certificate its
 * own issuer; otherwise the authority's certificate and key are used. pemText then turns the
 * OpenSSL objects into strings, so the objects behind an issued identity are freed on return. A
 * failed OpenSSL step throws std::runtime_error through require.
 */
#include "tests/unit/fakes/test_certificates.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <functional>
#include <random>
#include <stdexcept>
#include <utility>

namespace zora::testing {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct KeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

void require(bool done, const char* what) {
  if (!done) throw std::runtime_error(std::string("cannot make a test certificate: ") + what);
}

PrivateKey newKey() {
  const std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(
      EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  // Stays null until EVP_PKEY_keygen fills it. The && chain keeps the order OpenSSL needs, init,
  // then curve, then generation, and stops at the first failure.
  EVP_PKEY* key = nullptr;
  require(context && EVP_PKEY_keygen_init(context.get()) == 1 &&
              EVP_PKEY_CTX_set_group_name(context.get(), "P-256") == 1 &&
              EVP_PKEY_keygen(context.get(), &key) == 1,
          "key generation");
  return PrivateKey(key);
}

std::string subjectAltNames(const HostNames& hosts) {
  std::string names;
  for (const auto& host : hosts) {
    in_addr ip{};
    if (!names.empty()) names += ',';
    names += (inet_pton(AF_INET, host.c_str(), &ip) == 1 ? "IP:" : "DNS:") + host;
  }
  return names;
}

struct Subject {
  // Borrowed: the caller's PrivateKey must outlive the makeCertificate call.
  EVP_PKEY* key;
  std::string commonName;
  Validity validity;
  std::vector<std::pair<int, std::string>> extensions;  // NID and OpenSSL's text form
};

// Signed by `issuerKey` on behalf of `issuer`, or by the subject's own key when `issuer` is null.
Certificate makeCertificate(const Subject& subject, X509* issuer, EVP_PKEY* issuerKey) {
  Certificate certificate(X509_new());
  require(certificate != nullptr, "X509_new");
  X509* const made = certificate.get();
  std::random_device random;
  const auto name = reinterpret_cast<const unsigned char*>(subject.commonName.c_str());
  // The subject name is set before the issuer name because a self-signed certificate copies its
  // own subject there. The serial joins two 32-bit draws, the first shifted by 31, so it stays
  // below 2^63. X509_gmtime_adj counts seconds from now, so a `from` of -3600 means an hour ago.
  require(X509_set_version(made, X509_VERSION_3) == 1 &&
              ASN1_INTEGER_set_uint64(X509_get_serialNumber(made),
                                      (std::uint64_t{random()} << 31) | random()) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(made), subject.validity.from.count()) &&
              X509_gmtime_adj(X509_getm_notAfter(made), subject.validity.until.count()) &&
              X509_NAME_add_entry_by_txt(X509_get_subject_name(made), "CN", MBSTRING_ASC, name, -1,
                                         -1, 0) == 1 &&
              X509_set_issuer_name(made, X509_get_subject_name(issuer ? issuer : made)) == 1 &&
              X509_set_pubkey(made, subject.key) == 1,
          "fields");
  X509V3_CTX context{};
  // Gives text extensions the certificates they refer to. The "hash" key identifier is computed
  // from the subject's public key, so X509_set_pubkey must have run already.
  X509V3_set_ctx(&context, issuer ? issuer : made, made, nullptr, nullptr, 0);
  for (const auto& [nid, value] : subject.extensions) {
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    require(extension != nullptr, "extension");
    // X509_add_ext stores a copy, so this one must still be freed. The result is kept until after
    // the free because require may throw.
    const bool added = X509_add_ext(made, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    require(added, "extension");
  }
  // The signature covers the fields and extensions, so nothing may change after this. X509_sign
  // returns the signature's length, hence the test for > 0.
  require(X509_sign(made, issuerKey, EVP_sha256()) > 0, "signature");
  return certificate;
}

std::string pemText(const std::function<int(BIO*)>& write) {
  const std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  require(bio && write(bio.get()) == 1, "PEM");
  // Sized to exactly what the writer left in the memory BIO, so a read of any other length counts
  // as a failure.
  std::string text(BIO_ctrl_pending(bio.get()), '\0');
  require(BIO_read(bio.get(), text.data(), static_cast<int>(text.size())) ==
              static_cast<int>(text.size()),
          "PEM");
  return text;
}

std::string certificatePemOf(X509* certificate) {
  return pemText([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate); });
}

std::string privateKeyPemOf(EVP_PKEY* key) {
  return pemText([&](BIO* bio) {
    // No cipher and no passphrase: the key is written unencrypted, and a server can load it
    // without a prompt.
    return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  });
}

Subject serverSubject(EVP_PKEY* key, const HostNames& hosts, Validity validity) {
  return {key,
          hosts.empty() ? "server" : hosts.front(),
          validity,
          {{NID_basic_constraints, "CA:FALSE"},
           {NID_key_usage, "critical,digitalSignature"},
           {NID_ext_key_usage, "serverAuth"},
           {NID_subject_alt_name, subjectAltNames(hosts)}}};
}

}  // namespace

TestAuthority::TestAuthority() : key_(newKey()) {
  // CA:TRUE and keyCertSign are what let a verifier accept this certificate as an issuer. Its 30
  // days outlast the 24 hours an issued certificate gets by default.
  const Subject subject{key_.get(),
                        "Zoraradod Test Authority",
                        {.from = -std::chrono::hours(1), .until = std::chrono::hours(24 * 30)},
                        {{NID_basic_constraints, "critical,CA:TRUE"},
                         {NID_key_usage, "critical,keyCertSign,cRLSign"},
                         {NID_subject_key_identifier, "hash"}}};
  certificate_ = makeCertificate(subject, nullptr, key_.get());
}

std::string TestAuthority::certificatePem() const {
  return certificatePemOf(certificate_.get());
}

// Makes a new key pair on each call. The PEM holds the issued certificate alone, so a client needs
// certificatePem() as its root to verify it. A negative `until`, such as from -2h until -1h, gives
// an expired one.
TlsIdentity TestAuthority::issue(const HostNames& hosts, Validity validity) const {
  const PrivateKey key = newKey();
  const Certificate certificate =
      makeCertificate(serverSubject(key.get(), hosts, validity), certificate_.get(), key_.get());
  return {certificatePemOf(certificate.get()), privateKeyPemOf(key.get())};
}

TlsIdentity selfSignedIdentity(const HostNames& hosts) {
  const PrivateKey key = newKey();
  const Certificate certificate =
      makeCertificate(serverSubject(key.get(), hosts, {}), nullptr, key.get());
  return {certificatePemOf(certificate.get()), privateKeyPemOf(key.get())};
}

}  // namespace zora::testing
