/*
 * Builds a URL matcher out of eight separately compiled component patterns and runs URLs through
 * it. A pattern string is first parsed into a UrlPatternInit, so both ways of building meet in the
 * create overload that fills gaps with "*", and compile() then turns each text into a
 * PatternComponent. Matching has the same shape: a URL or an init is broken into eight plain
 * strings, which match() tests one by one. Unusable input to exec() gives an empty result, whereas
 * a failing match gives an error.
 */
#include "support/url_pattern.h"

#include <array>

#include "support/percent_encoding.h"
#include "support/url.h"
#include "support/url_pattern_canonicalize.h"
#include "support/url_pattern_constructor.h"

namespace zora::url {

namespace {

constexpr std::string_view kPatternWithoutBase = "relative pattern without a base URL";

const PatternOptions kDefaultOptions{};

// The "." delimiter confines a named group such as ":sub" to one label of the hostname.
PatternOptions hostnameOptions() {
  return PatternOptions{.delimiter = ".", .prefix = ""};
}

// With "/" as prefix, the slash in "/:id?" belongs to the optional group, so "/books/:id?" also
// matches "/books".
PatternOptions pathnameOptions(bool ignoreCase) {
  return PatternOptions{.delimiter = "/", .prefix = "/", .ignoreCase = ignoreCase};
}

// "[...]", "\[..." and "{[..." start an IPv6 address, whose pattern text is not a domain.
bool isIpv6HostnamePattern(std::string_view pattern) {
  // The pattern[1] read below needs two characters, so a lone "[" is not taken for an address.
  if (pattern.size() < 2) return false;
  return pattern[0] == '[' || ((pattern[0] == '{' || pattern[0] == '\\') && pattern[1] == '[');
}

// Text from callers may hold invalid UTF-8; it is matched as if each bad sequence were U+FFFD.
std::optional<std::string> repairedUtf8(std::string_view text) {
  // Nullopt means the text was already valid and the caller should go on using its own.
  if (validUtf8Prefix(text) == text.size()) return std::nullopt;
  return toValidUtf8(text);
}

std::optional<std::string> repaired(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto fixed = repairedUtf8(*text);
  return fixed ? fixed : text;
}

UrlPatternInit repairedInit(const UrlPatternInit& init) {
  UrlPatternInit result;
  for (InitField field : kInitComponents) result.*field = repaired(init.*field);
  result.baseURL = repaired(init.baseURL);
  return result;
}

}  // namespace

// The eight members share one type and are filled by position in compile(), so a swapped pair
// would still build and silently mix up two components.
struct UrlPattern::Components {
  PatternComponent protocol, username, password, hostname, port, pathname, search, hash;
};

UrlPattern::UrlPattern(Components c)
    : protocol_(std::move(c.protocol)),
      username_(std::move(c.username)),
      password_(std::move(c.password)),
      hostname_(std::move(c.hostname)),
      port_(std::move(c.port)),
      pathname_(std::move(c.pathname)),
      search_(std::move(c.search)),
      hash_(std::move(c.hash)) {}

std::expected<UrlPattern, std::string> UrlPattern::create(std::string_view pattern,
                                                          std::optional<std::string_view> baseUrl,
                                                          UrlPatternOptions options) {
  // This local has to outlive the parse, because only a view of it is passed on.
  const auto fixedPattern = repairedUtf8(pattern);
  auto init = parseConstructorString(fixedPattern ? *fixedPattern : pattern);
  if (!init) return std::unexpected(init.error());
  if (!baseUrl && !init->protocol) return std::unexpected(std::string(kPatternWithoutBase));
  if (baseUrl) init->baseURL = std::string(*baseUrl);
  return create(*init, options);
}

std::expected<UrlPattern, std::string> UrlPattern::create(const UrlPatternInit& init,
                                                          UrlPatternOptions options) {
  auto processed = processInit(repairedInit(init), InitType::Pattern);
  if (!processed) return std::unexpected(processed.error());
  for (InitField field : kInitComponents) {
    // After this loop each component holds a value, which the dereferences below and in compile()
    // depend on.
    if (!(*processed.*field)) *processed.*field = "*";
  }
  // The default port of a special scheme is written as no port, as URLs write it.
  const auto defaultPortOfScheme = defaultPort(*processed->protocol);
  // For "https" with port "443" the port becomes "", the same text exec() produces for a URL
  // without a port.
  if (defaultPortOfScheme && *processed->port == std::to_string(*defaultPortOfScheme)) {
    processed->port = "";
  }
  return compile(*processed, options);
}

std::expected<UrlPattern, std::string> UrlPattern::compile(const UrlPatternInit& processed,
                                                           UrlPatternOptions options) {
  std::optional<std::string> error;
  // Keeps only the first error and lets the remaining components compile, so that one check can
  // cover several calls.
  const auto component = [&error](const std::string& text, const EncodingCallback& encode,
                                  const PatternOptions& patternOptions) {
    auto compiled = PatternComponent::compile(text, encode, patternOptions);
    if (!compiled && !error) error = compiled.error();
    return compiled;
  };
  // The wrapper fits canonicalizePort, which has a second parameter, to a callback that passes
  // only the text.
  const auto canonicalPort = [](std::string_view value) { return canonicalizePort(value); };
  auto protocol = component(*processed.protocol, canonicalizeProtocol, kDefaultOptions);
  auto username = component(*processed.username, canonicalizeUsername, kDefaultOptions);
  auto password = component(*processed.password, canonicalizePassword, kDefaultOptions);
  auto hostname = component(
      *processed.hostname,
      isIpv6HostnamePattern(*processed.hostname) ? canonicalizeIpv6Hostname : canonicalizeHostname,
      hostnameOptions());
  auto port = component(*processed.port, canonicalPort, kDefaultOptions);
  // This check must come before matchesSpecialScheme(), since protocol holds no value if its
  // compilation failed.
  if (error) return std::unexpected(*error);
  // Special schemes have hierarchical paths split at "/"; other schemes have opaque paths.
  const PatternOptions otherOptions{
      .delimiter = "", .prefix = "", .ignoreCase = options.ignoreCase};
  // The protocol is tested as a pattern, so "http{s}?" and "*" both select the hierarchical path
  // rules.
  auto pathname = protocol->matchesSpecialScheme()
                      ? component(*processed.pathname, canonicalizePathname,
                                  pathnameOptions(options.ignoreCase))
                      : component(*processed.pathname, canonicalizeOpaquePathname, otherOptions);
  auto search = component(*processed.search, canonicalizeSearch, otherOptions);
  auto hash = component(*processed.hash, canonicalizeHash, otherOptions);
  if (error) return std::unexpected(*error);
  return UrlPattern(Components{std::move(*protocol), std::move(*username), std::move(*password),
                               std::move(*hostname), std::move(*port), std::move(*pathname),
                               std::move(*search), std::move(*hash)});
}

bool UrlPattern::hasRegExpGroups() const {
  return protocol_.hasRegexpGroups() || username_.hasRegexpGroups() ||
         password_.hasRegexpGroups() || hostname_.hasRegexpGroups() || port_.hasRegexpGroups() ||
         pathname_.hasRegexpGroups() || search_.hasRegexpGroups() || hash_.hasRegexpGroups();
}

std::expected<bool, std::string> UrlPattern::test(std::string_view url,
                                                  std::optional<std::string_view> baseUrl) const {
  auto result = exec(url, baseUrl);
  if (!result) return std::unexpected(result.error());
  return result->has_value();
}

std::expected<bool, std::string> UrlPattern::test(const UrlPatternInit& input) const {
  auto result = exec(input);
  if (!result) return std::unexpected(result.error());
  return result->has_value();
}

std::expected<std::optional<UrlPatternResult>, std::string> UrlPattern::exec(
    std::string_view url, std::optional<std::string_view> baseUrl) const {
  std::optional<Url> base;
  if (baseUrl) {
    auto parsed = Url::parse(*baseUrl);
    // A base that does not parse means no match, even if `url` is absolute and would parse alone.
    if (!parsed) return std::nullopt;
    base = std::move(*parsed);
  }
  auto parsed = Url::parse(url, base ? &*base : nullptr);
  if (!parsed) return std::nullopt;
  UrlPatternInit components;
  components.protocol = std::string(parsed->scheme());
  components.username = std::string(parsed->username());
  components.password = std::string(parsed->password());
  components.hostname = std::string(parsed->hostname());
  components.port = parsed->port() ? std::to_string(*parsed->port()) : std::string();
  components.pathname = std::string(parsed->pathname());
  // A missing query or fragment is matched as empty text, so a pattern cannot tell "/a" from
  // "/a?".
  components.search = std::string(parsed->query().value_or(""));
  components.hash = std::string(parsed->fragment().value_or(""));
  return match(components);
}

std::expected<std::optional<UrlPatternResult>, std::string> UrlPattern::exec(
    const UrlPatternInit& input) const {
  auto components = processInit(repairedInit(input), InitType::Url);
  // A processing failure here means no match, whereas create() reports a failure of the same call
  // as an error.
  if (!components) return std::nullopt;
  return match(*components);
}

std::expected<std::optional<UrlPatternResult>, std::string> UrlPattern::match(
    const UrlPatternInit& components) const {
  UrlPatternResult result;
  // This list and kInitComponents are walked with one index, so their orders must agree; otherwise
  // a value would be matched against another component's pattern.
  const std::array<std::pair<const PatternComponent*, UrlPatternComponentResult*>, 8> targets{{
      {&protocol_, &result.protocol},
      {&username_, &result.username},
      {&password_, &result.password},
      {&hostname_, &result.hostname},
      {&port_, &result.port},
      {&pathname_, &result.pathname},
      {&search_, &result.search},
      {&hash_, &result.hash},
  }};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // Each component is dereferenced here, so callers must pass all eight set, with "" for an
    // absent one.
    auto matched = targets[i].first->exec(*(components.*kInitComponents[i]));
    if (!matched) return std::unexpected(matched.error());
    // One mismatch settles the answer, and the results gathered so far are discarded.
    if (!*matched) return std::nullopt;
    *targets[i].second = std::move(**matched);
  }
  return result;
}

}  // namespace zora::url
