/*
 * Answers questions about a parsed URL by slicing its single href_ string at stored offsets. The
 * component getters return views, so they copy nothing and last no longer than that string.
 * Origins are built as separate strings from the scheme, host name and port, and can then be
 * compared or serialized.
 */
#include "support/url.h"

#include <array>

namespace zora::url {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes{
    {{"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}}};

const SpecialScheme* findSpecial(std::string_view scheme) {
  for (const auto& special : kSpecialSchemes) {
    if (special.name == scheme) return &special;
  }
  return nullptr;
}

}  // namespace

std::optional<std::uint16_t> defaultPort(std::string_view scheme) {
  const SpecialScheme* special = findSpecial(scheme);
  // Both "file" and an unknown scheme give nullopt; isSpecialScheme tells them apart.
  return special ? special->port : std::nullopt;
}

bool isSpecialScheme(std::string_view scheme) {
  return findSpecial(scheme) != nullptr;
}

bool Url::isSpecial() const {
  return isSpecialScheme(scheme());
}

std::string_view Url::username() const {
  if (!hasHost_) return {};
  return view(schemeEnd_ + 3, usernameEnd_);
}

std::string_view Url::password() const {
  // A username without a password is followed by '@', not ':'.
  if (!hasHost_ || usernameEnd_ == hostStart_ || href_[usernameEnd_] != ':') return {};
  return view(usernameEnd_ + 1, hostStart_ - 1);
}

std::string_view Url::host() const {
  if (!hasHost_) return {};
  return view(hostStart_, pathStart_);
}

std::size_t Url::pathEnd() const {
  if (queryStart_ != kAbsent) return queryStart_;
  return queryEnd();
}

std::string_view Url::search() const {
  // A bare "?" gives an empty search, while query() still reports it as present but empty.
  if (queryStart_ == kAbsent || queryEnd() == queryStart_ + 1) return {};
  return view(queryStart_, queryEnd());
}

std::string_view Url::hash() const {
  if (fragmentStart_ == kAbsent || fragmentStart_ + 1 == href_.size()) return {};
  return view(fragmentStart_, href_.size());
}

std::optional<std::string_view> Url::query() const {
  if (queryStart_ == kAbsent) return std::nullopt;
  return view(queryStart_ + 1, queryEnd());
}

std::optional<std::string_view> Url::fragment() const {
  if (fragmentStart_ == kAbsent) return std::nullopt;
  return view(fragmentStart_ + 1, href_.size());
}

Origin Url::originTuple() const {
  const std::string_view name = scheme();
  if (name == "blob") {
    auto inner = Url::parse(pathname());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
      // Recurses one level at most, since the inner scheme is http or https, not blob.
      return inner->originTuple();
    }
    return {};
  }
  if (name == "file" || !isSpecialScheme(name)) return {};
  return Origin{false, std::string(name), std::string(hostname()), port_};
}

std::string Origin::serialize() const {
  if (opaque) return "null";
  std::string result = scheme + "://" + host;
  if (port) result += ":" + std::to_string(*port);
  return result;
}

bool Origin::isSameOrigin(const Origin& other) const {
  // An opaque origin matches nothing, not even itself.
  return !opaque && !other.opaque && scheme == other.scheme && host == other.host &&
         port == other.port;
}

}  // namespace zora::url
