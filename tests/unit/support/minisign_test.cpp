#include "support/minisign.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/base64.h"
#include "support/random.h"
#include "tests/unit/support/minisign_peer.h"

namespace zora::minisign {
namespace {

using testing::MinisignPeer;
using testing::readFileBytes;
using testing::readFileText;
using testing::writeFile;

std::string fileBase64(const std::filesystem::path& path) {
  return base64::encode(readFileText(path));
}

std::vector<std::uint8_t> randomBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  EXPECT_TRUE(random::fill(bytes));
  return bytes;
}

// Replaces line `index` (0-based) of a minisign file.
std::string withLine(const std::string& fileText, std::size_t index, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = fileText.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(fileText.substr(start, end - start));
  }
  lines.at(index) = line;
  std::string joined;
  for (const auto& each : lines) joined += each + "\n";
  return joined;
}

class MinisignPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto available = MinisignPeer::available();
    ASSERT_TRUE(available) << available.error();
    auto generated = peer_.generateKey();
    ASSERT_TRUE(generated) << generated.error();
    package_ = randomBytes(100'000);
    writeFile(packagePath(), package_);
  }

  std::filesystem::path packagePath() const { return peer_.directory() / "package.tar.gz"; }

  std::filesystem::path signPackage(bool legacy, const std::string& comment = "release 1.0.1") {
    auto signature = peer_.sign(packagePath(), legacy, comment);
    EXPECT_TRUE(signature) << signature.error();
    return signature.value_or(std::filesystem::path{});
  }

  std::string publicKeyBase64() const { return fileBase64(peer_.publicKeyPath()); }

  MinisignPeer peer_;
  std::vector<std::uint8_t> package_;
};

TEST_F(MinisignPeerTest, AcceptsPrehashedAndLegacySignaturesOfTheTool) {
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    const auto signaturePath = signPackage(legacy);
    const auto signature = Signature::parse(readFileText(signaturePath));
    ASSERT_TRUE(signature) << signature.error();
    EXPECT_EQ(signature->prehashed, !legacy);
    EXPECT_EQ(signature->trustedComment, "release 1.0.1");

    const auto verified = verifyBase64(package_, fileBase64(signaturePath), publicKeyBase64());
    EXPECT_TRUE(verified) << verified.error();
  }
}

TEST_F(MinisignPeerTest, AcceptsFilesWithCrLfLineEnds) {
  std::string signature = readFileText(signPackage(false));
  std::string publicKey = readFileText(peer_.publicKeyPath());
  for (std::string* text : {&signature, &publicKey}) {
    for (std::size_t at = 0; (at = text->find('\n', at)) != std::string::npos; at += 2) {
      text->insert(at, "\r");
    }
  }
  const auto verified =
      verifyBase64(package_, base64::encode(signature), base64::encode(publicKey));
  EXPECT_TRUE(verified) << verified.error();
}

TEST_F(MinisignPeerTest, RejectsTamperingWithTheFailureOfEachCheck) {
  MinisignPeer otherPeer;
  ASSERT_TRUE(otherPeer.generateKey());

  struct Case {
    std::string name;
    bool legacy;
    // Returns the package and the signature file text to check against our public key.
    std::function<std::pair<std::vector<std::uint8_t>, std::string>(std::vector<std::uint8_t>,
                                                                    std::string)>
        tamper;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"package altered by one byte (prehashed)", false,
       [](auto package, auto signature) {
         package[package.size() / 2] ^= 0x01;
         return std::pair(package, signature);
       },
       "InvalidSignature"},
      {"package altered by one byte (legacy)", true,
       [](auto package, auto signature) {
         package.front() ^= 0x80;
         return std::pair(package, signature);
       },
       "InvalidSignature"},
      {"trusted comment changed", false,
       [](auto package, auto signature) {
         return std::pair(package, withLine(signature, 2, "trusted comment: release 9.9.9"));
       },
       "InvalidSignature"},
      {"signature made with another key", false,
       [&](auto package, auto) {
         const auto other = otherPeer.sign(packagePath(), false, "release 1.0.1");
         return std::pair(package, readFileText(other.value()));
       },
       "UnexpectedKeyId"},
      {"another key's signature carrying our key id", false,
       [&](auto package, auto ours) {
         const auto other = otherPeer.sign(packagePath(), false, "release 1.0.1");
         const auto otherText = readFileText(other.value());
         const auto ourSignature = Signature::parse(ours).value();
         auto otherSignature = Signature::parse(otherText).value();
         std::vector<std::uint8_t> payload = {'E', 'D'};
         payload.insert(payload.end(), ourSignature.keyId.begin(), ourSignature.keyId.end());
         payload.insert(payload.end(), otherSignature.signature.begin(),
                        otherSignature.signature.end());
         return std::pair(package, withLine(otherText, 1, base64::encode(payload)));
       },
       "InvalidSignature"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const std::string signature = readFileText(signPackage(testCase.legacy));
    const auto [package, tampered] = testCase.tamper(package_, signature);
    const auto verified = verifyBase64(package, base64::encode(tampered), publicKeyBase64());
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), testCase.expected);

    // The tool agrees that the tampered pair does not verify.
    const auto tamperedPackage = peer_.directory() / "tampered.bin";
    const auto tamperedSignature = peer_.directory() / "tampered.minisig";
    writeFile(tamperedPackage, package);
    writeFile(tamperedSignature,
              std::span(reinterpret_cast<const std::uint8_t*>(tampered.data()), tampered.size()));
    EXPECT_FALSE(peer_.verify(tamperedPackage, tamperedSignature));
  }
}

TEST_F(MinisignPeerTest, RawSignatureFileInsteadOfBase64FailsWithTheDecoderMessage) {
  const std::string raw = readFileText(signPackage(false));
  const auto verified = verifyBase64(package_, raw, publicKeyBase64());
  ASSERT_FALSE(verified);
  // "untrusted comment: ..." is not base64 from its first space on.
  EXPECT_EQ(verified.error(), "Invalid symbol 32, offset 9.");
}

// ---- Parsing and check order, on synthetic files -----------------------------------------------

std::string keyFile(std::string_view algorithm, std::size_t payloadSize = 42) {
  std::vector<std::uint8_t> payload(payloadSize, 0x11);
  payload[0] = static_cast<std::uint8_t>(algorithm[0]);
  payload[1] = static_cast<std::uint8_t>(algorithm[1]);
  return "untrusted comment: minisign public key\n" + base64::encode(payload) + "\n";
}

std::string signatureFile(std::string_view algorithm, std::size_t payloadSize = 74,
                          std::string_view trustedLine = "trusted comment: t",
                          std::size_t globalSize = 64) {
  std::vector<std::uint8_t> payload(payloadSize, 0x22);
  payload[0] = static_cast<std::uint8_t>(algorithm[0]);
  payload[1] = static_cast<std::uint8_t>(algorithm[1]);
  const std::vector<std::uint8_t> global(globalSize, 0x33);
  return "untrusted comment: signature\n" + base64::encode(payload) + "\n" +
         std::string(trustedLine) + "\n" + base64::encode(global) + "\n";
}

TEST(MinisignParse, PublicKeyFiles) {
  const struct {
    std::string text;
    std::string expected;  // empty: parses
  } cases[] = {
      {keyFile("Ed"), ""},
      {keyFile("ED"), ""},
      {"untrusted comment: only one line\n", "InvalidEncoding"},
      {"", "InvalidEncoding"},
      {"comment\nnot base64!\n", "InvalidEncoding"},
      {keyFile("Ed", 41), "InvalidEncoding"},
      {keyFile("Ed", 43), "InvalidEncoding"},
      {keyFile("ed"), "UnsupportedAlgorithm"},
      {keyFile("Ex"), "UnsupportedAlgorithm"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    const auto key = PublicKey::parse(testCase.text);
    if (testCase.expected.empty()) {
      ASSERT_TRUE(key) << key.error();
      KeyId expectedId;
      expectedId.fill(0x11);
      EXPECT_EQ(key->keyId, expectedId);
    } else {
      ASSERT_FALSE(key);
      EXPECT_EQ(key.error(), testCase.expected);
    }
  }
}

TEST(MinisignParse, SignatureFiles) {
  const struct {
    std::string text;
    std::string expected;  // "legacy" or "prehashed" when it parses
  } cases[] = {
      {signatureFile("Ed"), "legacy"},
      {signatureFile("ED"), "prehashed"},
      {signatureFile("ED", 74, "trusted comment: "), "prehashed"},
      {signatureFile("ED", 73), "InvalidEncoding"},
      {signatureFile("ED", 74, "trusted comment:t"), "InvalidEncoding"},
      {signatureFile("ED", 74, "untrusted comment: t"), "InvalidEncoding"},
      {signatureFile("ED", 74, "trusted comment: t", 63), "InvalidEncoding"},
      {"untrusted comment: signature\n" + base64::encode(std::string(74, 'E')) + "\n",
       "InvalidEncoding"},
      {signatureFile("Ee"), "UnsupportedAlgorithm"},
      {signatureFile("eD"), "UnsupportedAlgorithm"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.text);
    const auto signature = Signature::parse(testCase.text);
    if (testCase.expected == "legacy" || testCase.expected == "prehashed") {
      ASSERT_TRUE(signature) << signature.error();
      EXPECT_EQ(signature->prehashed, testCase.expected == "prehashed");
    } else {
      ASSERT_FALSE(signature);
      EXPECT_EQ(signature.error(), testCase.expected);
    }
  }
}

TEST(MinisignVerify, ChecksRunInOrderKeyThenSignatureThenKeyId) {
  const std::vector<std::uint8_t> data = {1, 2, 3};
  const std::string goodKey = base64::encode(keyFile("Ed"));
  const struct {
    std::string name;
    std::string signature;
    std::string key;
    std::string expected;
  } cases[] = {
      {"bad key before bad signature", "%%%%", base64::encode(keyFile("Ex")),
       "UnsupportedAlgorithm"},
      {"undecodable key before undecodable signature", "%%%%", "AB=", "Invalid padding"},
      {"malformed signature before a mismatched key id",
       base64::encode(signatureFile("ED", 74, "no trusted comment")), goodKey, "InvalidEncoding"},
      {"key id mismatch before the signature check", base64::encode(signatureFile("ED")), goodKey,
       "UnexpectedKeyId"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto verified = verifyBase64(data, testCase.signature, testCase.key);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), testCase.expected);
  }
}

TEST(MinisignBase64Text, DecodesUtf8TextAndNamesTheInputOtherwise) {
  EXPECT_EQ(decodeBase64Text("aMOpbGxv").value(), "h\xC3\xA9llo");
  EXPECT_EQ(decodeBase64Text("aGk=\n").error(), "Invalid symbol 10, offset 4.");
  const auto notUtf8 = decodeBase64Text("/w==");  // the single byte 0xFF
  ASSERT_FALSE(notUtf8);
  EXPECT_TRUE(notUtf8.error().starts_with(
      "The signature /w== could not be decoded, please check if it is a valid base64 string. "))
      << notUtf8.error();
}

}  // namespace
}  // namespace zora::minisign
