#pragma once
// Verification of minisign signatures (Ed25519, legacy or over a BLAKE2b-512 prehash, with the
// global signature over the trusted comment). Keys and signatures arrive as the base64 text of
// the minisign files; the failure names are the texts the updater reports.

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zora::minisign {

inline constexpr std::string_view kInvalidEncoding = "InvalidEncoding";
inline constexpr std::string_view kUnsupportedAlgorithm = "UnsupportedAlgorithm";
inline constexpr std::string_view kUnexpectedKeyId = "UnexpectedKeyId";
inline constexpr std::string_view kInvalidSignature = "InvalidSignature";

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId keyId{};
  std::array<std::uint8_t, 32> key{};

  // The text of a public-key file: a comment line, then the base64 key line.
  static std::expected<PublicKey, std::string> parse(std::string_view fileText);
};

struct Signature {
  bool prehashed = false;  // "ED": the signature covers the BLAKE2b-512 digest of the data
  KeyId keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;
  std::array<std::uint8_t, 64> globalSignature{};

  // The text of a signature file: a comment line, the base64 signature line, the
  // "trusted comment: " line and the base64 global signature line.
  static std::expected<Signature, std::string> parse(std::string_view fileText);
};

// Checks the key id, the signature of the data, then the global signature.
std::expected<void, std::string> verify(const PublicKey& publicKey,
                                        std::span<const std::uint8_t> data,
                                        const Signature& signature);

// Base64 (canonical, nothing else allowed) of a minisign file, decoded to its UTF-8 text.
// Fails with the base64 decoder's message, or, for bytes that are not UTF-8, with
// "The signature <text> could not be decoded, please check if it is a valid base64 string. ..."
// (used for keys too).
std::expected<std::string, std::string> decodeBase64Text(std::string_view base64Text);

// The whole check of a package: decodes and parses the key, then the signature, then verifies.
std::expected<void, std::string> verifyBase64(std::span<const std::uint8_t> data,
                                              std::string_view signatureBase64,
                                              std::string_view publicKeyBase64);

}  // namespace zora::minisign
