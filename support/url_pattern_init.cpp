/*
 * Turns a partly filled init into a normalised one, either for a pattern or for a URL to match.
 * processInit starts from empty strings (Url) or no values (Pattern), takes what it may from the
 * base URL, then sets the components the caller gave. The order matters: in Url mode the port and
 * the pathname are canonicalised according to the protocol, which must be settled first. Pattern
 * text is kept as written, apart from the stripped separators and a resolved relative pathname.
 */
#include "support/url_pattern_init.h"

#include "support/url.h"
#include "support/url_pattern_canonicalize.h"
#include "support/url_pattern_parser.h"

namespace zora::url {

namespace {

// Base URL values are literal text, so in Pattern mode a path such as "/a:b" becomes "/a\:b";
// unescaped, ":b" would be read as a named group.
std::string fromBase(std::string_view value, InitType type) {
  return type == InitType::Pattern ? escapePatternString(value) : std::string(value);
}

// Pattern text may also start with an escaped slash or a brace group, so "\/a" and "{/a}" count as
// absolute, but only in Pattern mode. Empty input is relative.
bool isAbsolutePathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::Url || input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

Canonical processed(std::string_view value, InitType type,
                    Canonical (*canonicalize)(std::string_view)) {
  // Pattern text can still hold syntax such as ":id", so it is not canonicalised as a whole here.
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize(value);
}

std::string_view withoutPrefix(std::string_view value, char prefix) {
  if (!value.empty() && value.front() == prefix) value.remove_prefix(1);
  return value;
}

std::string_view withoutSuffix(std::string_view value, char suffix) {
  if (!value.empty() && value.back() == suffix) value.remove_suffix(1);
  return value;
}

// Fills the components the init leaves out from the base URL: each one is inherited only when
// no component before it is given.
void inheritFromBase(UrlPatternInit& result, const UrlPatternInit& init, const Url& base,
                     InitType type) {
  // The flags accumulate, so a given component blocks the base for itself and for what follows:
  // with only a pathname given, protocol, hostname and port are inherited, search and hash are
  // not.
  const bool protocolGiven = init.protocol.has_value();
  const bool hostnameGiven = protocolGiven || init.hostname;
  const bool portGiven = hostnameGiven || init.port;
  const bool pathnameGiven = portGiven || init.pathname;
  const bool searchGiven = pathnameGiven || init.search;
  const bool hashGiven = searchGiven || init.hash;
  if (!protocolGiven) result.protocol = fromBase(base.scheme(), type);
  // Credentials of a base URL never become part of a pattern.
  if (type != InitType::Pattern && !portGiven && !init.username) {
    result.username = fromBase(base.username(), type);
  }
  if (type != InitType::Pattern && !portGiven && !init.username && !init.password) {
    result.password = fromBase(base.password(), type);
  }
  if (!hostnameGiven) result.hostname = fromBase(base.hostname(), type);
  // A base without a port gives an empty string, not a missing value.
  if (!portGiven) result.port = base.port() ? std::to_string(*base.port()) : std::string();
  if (!pathnameGiven) result.pathname = fromBase(base.pathname(), type);
  if (!searchGiven) result.search = fromBase(base.query().value_or(""), type);
  if (!hashGiven) result.hash = fromBase(base.fragment().value_or(""), type);
}

}  // namespace

std::expected<UrlPatternInit, std::string> processInit(const UrlPatternInit& init, InitType type) {
  UrlPatternInit result;
  if (type == InitType::Url) {
    // In Url mode a component that neither the init nor the base supplies stays an empty string.
    // This also keeps the dereference of result.protocol in the port step valid.
    for (InitField field : kInitComponents) result.*field = "";
  }
  std::optional<Url> base;
  if (init.baseURL) {
    auto parsed = Url::parse(*init.baseURL);
    if (!parsed) return std::unexpected("invalid base URL");
    base = std::move(*parsed);
    // Has to precede the port and pathname steps, which use the protocol inherited here when the
    // init gives none.
    inheritFromBase(result, init, *base, type);
  }
  // The first canonicalisation error is the one reported.
  std::optional<std::string> error;
  // On failure the target keeps its earlier value and the later components are still processed; a
  // recorded error discards the whole result at the end.
  const auto assign = [&error](std::optional<std::string>& target, Canonical value) {
    if (value) {
      target = std::move(*value);
    } else if (!error) {
      error = std::move(value.error());
    }
  };
  if (init.protocol) {
    assign(result.protocol,
           processed(withoutSuffix(*init.protocol, ':'), type, canonicalizeProtocol));
  }
  if (init.username) {
    assign(result.username, processed(*init.username, type, canonicalizeUsername));
  }
  if (init.password) {
    assign(result.password, processed(*init.password, type, canonicalizePassword));
  }
  if (init.hostname) {
    assign(result.hostname, processed(*init.hostname, type, canonicalizeHostname));
  }
  if (init.port) {
    assign(result.port, type == InitType::Pattern ? Canonical(*init.port)
                                                  : canonicalizePort(*init.port, *result.protocol));
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // With the base path "/books/list", "edit" becomes "/books/edit" and the pattern ":id" becomes
    // "/books/:id". Escaping the base path leaves its slashes alone, so the search for the last
    // one still works.
    if (base && !base->hasOpaquePath() && !isAbsolutePathname(pathname, type)) {
      // A relative pathname resolves against the base's directory.
      const std::string basePath = fromBase(base->pathname(), type);
      const std::size_t slash = basePath.rfind('/');
      if (slash != std::string::npos) pathname = basePath.substr(0, slash + 1) + pathname;
    }
    if (type == InitType::Pattern) {
      result.pathname = std::move(pathname);
    } else {
      // An empty protocol is handled like a special scheme such as "https"; other schemes get the
      // opaque form.
      const std::string protocol = result.protocol.value_or("");
      assign(result.pathname, protocol.empty() || isSpecialScheme(protocol)
                                  ? canonicalizePathname(pathname)
                                  : canonicalizeOpaquePathname(pathname));
    }
  }
  if (init.search) {
    assign(result.search, processed(withoutPrefix(*init.search, '?'), type, canonicalizeSearch));
  }
  if (init.hash) {
    assign(result.hash, processed(withoutPrefix(*init.hash, '#'), type, canonicalizeHash));
  }
  if (error) return std::unexpected(std::move(*error));
  return result;
}

}  // namespace zora::url
