/*
 * Converts a domain name to ASCII with ICU. domainToAscii limits the input size and refuses an
 * empty result, while runUts46 does the conversion with one processor object shared by all calls;
 * every failure comes back as the same error text.
 */
#include "support/url_idna.h"

#include <unicode/uidna.h>

#include <cstdint>

namespace zora::url {

namespace {

constexpr std::string_view kIdnaError = "invalid international domain name";

// UTS #46 errors the URL standard does not ask for: hyphen placement (CheckHyphens=false) and
// label or name lengths (VerifyDnsLength=false).
constexpr std::uint32_t kIgnoredErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// ICU's UTS46 object is immutable once opened and safe to share between threads.
const UIDNA* processor() {
  // A function-local static is initialized once even when threads race here. A failed open is
  // remembered as nullptr, so later calls fail as well without trying again.
  static const UIDNA* const instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const UIDNA* opened =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return U_SUCCESS(status) ? opened : nullptr;
  }();
  return instance;
}

std::expected<std::string, std::string> runUts46(std::string_view domain) {
  const UIDNA* idna = processor();
  if (idna == nullptr) return std::unexpected(std::string(kIdnaError));
  std::string result(domain.size() + 16, '\0');
  // On overflow ICU reports the length it needs, so the second pass has a buffer of that size.
  // Status and info start fresh each time because ICU refuses to run with a failed status.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()),
                               result.data(), static_cast<int32_t>(result.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      result.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) break;
    result.resize(static_cast<std::size_t>(length));
    return result;
  }
  return std::unexpected(std::string(kIdnaError));
}

}  // namespace

std::expected<std::string, std::string> domainToAscii(std::string_view domain) {
  // Keeps the int32_t casts in runUts46 in range, including the 16 spare bytes.
  if (domain.size() > INT32_MAX / 4) return std::unexpected(std::string(kIdnaError));
  auto result = runUts46(domain);
  if (result && result->empty()) return std::unexpected(std::string(kIdnaError));
  return result;
}

}  // namespace zora::url
