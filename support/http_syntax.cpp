// The HTTP texts the client checks and names: header field syntax (RFC 9110) and the standard
// reason phrases of status codes (the IANA registry).

#include <algorithm>
#include <utility>

#include "support/http_client.h"

namespace zora::http {
namespace {

// The ranges are spelled out, so the answer does not depend on the locale as isalnum's would.
// Bytes from 0x80 up match nothing and are refused.
bool isTokenCharacter(unsigned char c) {
  // As a string_view this ends before the literal's terminator, so find does not match NUL, which
  // strchr would.
  constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         kTokenPunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

// field-vchar (visible ASCII or obs-text), space or tab: every control character but the tab is
// out, CR, LF and NUL among them, so a value can never end the header line it is written on.
bool isFieldCharacter(unsigned char c) {
  // The unsigned parameter matters: 0xE9 held in a signed char would be negative and fail the
  // lower bound. At the edges, 0x1F and 0x7F are refused, 0x20 and 0x80 accepted.
  return c == '\t' || (c >= 0x20 && c != 0x7F);
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// New entries must go in ascending order of code or the assertion below stops the build. It lets
// equal neighbours through, and the lookup would then return the first of them.
constexpr std::pair<long, std::string_view> kReasonPhrases[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing"},
    {103, "Early Hints"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status"},
    {208, "Already Reported"},
    {226, "IM Used"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Content Too Large"},
    {414, "URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot"},
    {421, "Misdirected Request"},
    {422, "Unprocessable Content"},
    {423, "Locked"},
    {424, "Failed Dependency"},
    {425, "Too Early"},
    {426, "Upgrade Required"},
    {428, "Precondition Required"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {451, "Unavailable For Legal Reasons"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates"},
    {507, "Insufficient Storage"},
    {508, "Loop Detected"},
    {510, "Not Extended"},
    {511, "Network Authentication Required"},
};
// Looked up by binary search.
static_assert(std::ranges::is_sorted(kReasonPhrases, {},
                                     &std::pair<long, std::string_view>::first));

}  // namespace

bool headerNamesEqual(std::string_view a, std::string_view b) {
  // Adding 32 maps 'A' (65) to 'a' (97). Only A to Z are shifted, so '[' (91) and '{' (123), also
  // 32 apart, stay different.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::ranges::equal(a, b, {}, lower, lower);
}

bool isValidHeaderName(std::string_view name) {
  // all_of is true for an empty range, so the empty name has to be refused separately.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return isTokenCharacter(static_cast<unsigned char>(c));
  });
}

bool isValidHeaderValue(std::string_view value) {
  // The emptiness test comes first because front() and back() are undefined on an empty view. An
  // empty value therefore passes, while a single space is refused.
  if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()))) return false;
  return std::ranges::all_of(
      value, [](char c) { return isFieldCharacter(static_cast<unsigned char>(c)); });
}

std::string_view reasonPhrase(long status) {
  // Finds the first entry whose code is not below `status`, which need not be an exact match: 306
  // lands on 307, and 600 runs off the end.
  const auto found = std::ranges::lower_bound(kReasonPhrases, status, {},
                                              &std::pair<long, std::string_view>::first);
  // The end test must precede the dereference; the comparison then turns near misses such as 306
  // into the unknown text.
  if (found == std::ranges::end(kReasonPhrases) || found->first != status)
    return "<unknown status code>";
  // The view points into a string literal, so callers may keep it for the life of the program.
  return found->second;
}

}  // namespace zora::http
