// Verifying a 64 MiB update package with a prehashed minisign signature: our verifier, the
// minisign tool's own verification of the same file (run as a process, so it includes reading the
// file and starting up), and a bare BLAKE2b-512 pass over the buffer, the floor for both.

#include <benchmark/benchmark.h>
#include <sodium.h>

#include "support/base64.h"
#include "support/minisign.h"
#include "support/random.h"
#include "tests/unit/support/minisign_peer.h"

namespace {

using zora::testing::MinisignPeer;

constexpr std::size_t kPackageSize = 64 * 1024 * 1024;

// Made once: a key pair and a prehashed signature of the package by the minisign tool.
class SignedPackage {
 public:
  SignedPackage() : bytes(kPackageSize), path(peer.directory() / "package.tar.gz") {
    if (auto made = make(); !made) error = made.error();
  }

  MinisignPeer peer;
  std::vector<std::uint8_t> bytes;
  std::filesystem::path path;
  std::filesystem::path signaturePath;
  std::string signatureBase64;
  std::string publicKeyBase64;
  std::string error;  // set when the setup failed

 private:
  std::expected<void, std::string> make() {
    auto ready = MinisignPeer::available();
    if (ready) ready = zora::random::fill(bytes);
    if (ready) ready = peer.generateKey();
    if (!ready) return ready;
    zora::testing::writeFile(path, bytes);
    auto signature = peer.sign(path, false, "benchmark package");
    if (!signature) return std::unexpected(signature.error());
    signaturePath = *signature;
    signatureBase64 = zora::base64::encode(zora::testing::readFileText(signaturePath));
    publicKeyBase64 = zora::base64::encode(zora::testing::readFileText(peer.publicKeyPath()));
    return {};
  }
};

SignedPackage& signedPackage() {
  static SignedPackage package;
  return package;
}

void BM_OurVerifyPrehashed(benchmark::State& state) {
  auto& package = signedPackage();
  if (!package.error.empty()) return state.SkipWithError(package.error.c_str());
  for (auto _ : state) {
    auto verified = zora::minisign::verifyBase64(package.bytes, package.signatureBase64,
                                                 package.publicKeyBase64);
    if (!verified) return state.SkipWithError(verified.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageSize));
}
BENCHMARK(BM_OurVerifyPrehashed)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinisignToolVerify(benchmark::State& state) {
  auto& package = signedPackage();
  if (!package.error.empty()) return state.SkipWithError(package.error.c_str());
  for (auto _ : state) {
    auto verified = package.peer.verify(package.path, package.signaturePath);
    if (!verified) return state.SkipWithError(verified.error().c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageSize));
}
BENCHMARK(BM_MinisignToolVerify)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Blake2b512Floor(benchmark::State& state) {
  auto& package = signedPackage();
  if (!package.error.empty()) return state.SkipWithError(package.error.c_str());
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  for (auto _ : state) {
    crypto_generichash(digest.data(), digest.size(), package.bytes.data(), package.bytes.size(),
                       nullptr, 0);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageSize));
}
BENCHMARK(BM_Blake2b512Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
