/*
 * Checks data against a minisign key and signature, leaving the cryptography to libsodium. Text
 * flows one way: verifyBase64 removes the outer base64, the two parse functions split the result
 * into lines and cut the decoded payloads into fixed-size fields, and verify works on those fields
 * alone. Steps return std::expected, and the first failure ends the check with its text. The
 * exception is a libsodium that cannot start: that is a panic, because no verdict on the data is
 * possible then.
 */
#include "support/minisign.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <vector>

#include "support/base64.h"
#include "support/panic.h"
#include "support/utf8.h"

namespace zora::minisign {
namespace {

// The final space is part of the prefix, so the stored comment begins at offset 17 of the line and
// a line without that space is refused.
constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";
constexpr std::size_t kAlgorithmSize = 2;
// 2 + 8 + 32 = 42 bytes here and 2 + 8 + 64 = 74 for a signature. The parsers cut at offsets 2 and
// 10, so these sums and those offsets must change together.
constexpr std::size_t kPublicKeyLineSize = kAlgorithmSize + 8 + 32;
constexpr std::size_t kSignatureLineSize = kAlgorithmSize + 8 + 64;
constexpr std::size_t kGlobalSignatureSize = 64;

std::unexpected<std::string> failure(std::string_view name) {
  return std::unexpected(std::string(name));
}

// Lines end at LF; a CR before the LF is not part of the line. Text after the last LF is a line
// of its own when it is not empty.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without an LF, end is npos and substr takes all that remains, which becomes the last line.
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r') && end != std::string_view::npos) line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

// The base64 payload of a key or signature line, which must have exactly `size` bytes.
std::expected<std::vector<std::uint8_t>, std::string> decodeLine(std::string_view line,
                                                                 std::size_t size) {
  auto bytes = base64::decode(line);
  // The exact size is what lets the callers index and cut the payload without further checks.
  // Undecodable text and a wrong length give the same failure.
  if (!bytes || bytes->size() != size) return failure(kInvalidEncoding);
  return std::move(*bytes);
}

// Needs a payload of at least two bytes, which decodeLine has ensured for both callers.
bool hasAlgorithm(std::span<const std::uint8_t> payload, char second) {
  return payload[0] == 'E' && payload[1] == static_cast<std::uint8_t>(second);
}

// Takes the first N bytes and ignores the rest, so a caller may pass a span that runs to the end
// of the payload. The span must hold at least N bytes.
template <std::size_t N>
std::array<std::uint8_t, N> copyArray(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, N> out{};
  std::ranges::copy(bytes.first(N), out.begin());
  return out;
}

bool verifyDetached(std::span<const std::uint8_t, 64> signature,
                    std::span<const std::uint8_t> message, const PublicKey& publicKey) {
  // Calling sodium_init again is harmless: it returns 1 when the library is already set up, so
  // only a negative result is a failure.
  if (sodium_init() < 0) panic("libsodium could not be initialised");
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(),
                                     publicKey.key.data()) == 0;
}

std::array<std::uint8_t, crypto_generichash_BYTES_MAX> blake2b512(
    std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  // The null key of length 0 selects plain, unkeyed hashing.
  crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
  return digest;
}

}  // namespace

std::expected<PublicKey, std::string> PublicKey::parse(std::string_view fileText) {
  const auto lines = splitLines(fileText);
  // The first line is not examined, and lines after the second are ignored.
  if (lines.size() < 2) return failure(kInvalidEncoding);
  auto payload = decodeLine(lines[1], kPublicKeyLineSize);
  if (!payload) return std::unexpected(payload.error());
  if (!hasAlgorithm(*payload, 'd') && !hasAlgorithm(*payload, 'D')) {
    return failure(kUnsupportedAlgorithm);
  }
  const auto bytes = std::span<const std::uint8_t>(*payload);
  return PublicKey{copyArray<8>(bytes.subspan(2)), copyArray<32>(bytes.subspan(10))};
}

std::expected<Signature, std::string> Signature::parse(std::string_view fileText) {
  const auto lines = splitLines(fileText);
  // The count is tested first, so lines[2] here and lines[1] and lines[3] below exist.
  if (lines.size() < 4 || !lines[2].starts_with(kTrustedCommentPrefix)) {
    return failure(kInvalidEncoding);
  }
  auto payload = decodeLine(lines[1], kSignatureLineSize);
  if (!payload) return std::unexpected(payload.error());
  auto global = decodeLine(lines[3], kGlobalSignatureSize);
  if (!global) return std::unexpected(global.error());
  const bool legacy = hasAlgorithm(*payload, 'd');
  if (!legacy && !hasAlgorithm(*payload, 'D')) return failure(kUnsupportedAlgorithm);
  const auto bytes = std::span<const std::uint8_t>(*payload);
  return Signature{
      .prehashed = !legacy,
      .keyId = copyArray<8>(bytes.subspan(2)),
      .signature = copyArray<64>(bytes.subspan(10)),
      .trustedComment = std::string(lines[2].substr(kTrustedCommentPrefix.size())),
      .globalSignature = copyArray<64>(*global),
  };
}

std::expected<void, std::string> verify(const PublicKey& publicKey,
                                        std::span<const std::uint8_t> data,
                                        const Signature& signature) {
  // Comparing the ids before any hashing gives a signature from another key its own failure name
  // instead of kInvalidSignature.
  if (signature.keyId != publicKey.keyId) return failure(kUnexpectedKeyId);
  // The legacy form leaves this array zero-filled and unread. It must be a named local because
  // message only views it.
  const auto digest = signature.prehashed ? blake2b512(data) : decltype(blake2b512(data)){};
  const auto message = signature.prehashed ? std::span<const std::uint8_t>(digest) : data;
  if (!verifyDetached(signature.signature, message, publicKey)) return failure(kInvalidSignature);

  // The global signature covers the 64 signature bytes followed by the comment without its prefix:
  // a 10-byte comment gives a 74-byte message. Storing the comment trimmed or with its prefix
  // would make this check fail.
  std::vector<std::uint8_t> globalMessage(signature.signature.begin(), signature.signature.end());
  globalMessage.insert(globalMessage.end(), signature.trustedComment.begin(),
                       signature.trustedComment.end());
  if (!verifyDetached(signature.globalSignature, globalMessage, publicKey)) {
    return failure(kInvalidSignature);
  }
  return {};
}

std::expected<std::string, std::string> decodeBase64Text(std::string_view base64Text) {
  auto bytes = base64::decode(base64Text);
  if (!bytes) return std::unexpected(bytes.error());
  if (!utf8::validate(*bytes)) {
    return std::unexpected(fmt::format(
        "The signature {} could not be decoded, please check if it is a valid base64 string. The "
        "signature must be the contents of the .sig file that the packaging tool produced, given "
        "as a string.",
        base64Text));
  }
  return std::string(bytes->begin(), bytes->end());
}

std::expected<void, std::string> verifyBase64(std::span<const std::uint8_t> data,
                                              std::string_view signatureBase64,
                                              std::string_view publicKeyBase64) {
  // The key is handled completely before the signature, so when both are bad the key's error is
  // the one reported.
  auto publicKeyText = decodeBase64Text(publicKeyBase64);
  if (!publicKeyText) return std::unexpected(publicKeyText.error());
  auto publicKey = PublicKey::parse(*publicKeyText);
  if (!publicKey) return std::unexpected(publicKey.error());
  auto signatureText = decodeBase64Text(signatureBase64);
  if (!signatureText) return std::unexpected(signatureText.error());
  auto signature = Signature::parse(*signatureText);
  if (!signature) return std::unexpected(signature.error());
  return verify(*publicKey, data, *signature);
}

}  // namespace zora::minisign
