/*
 * Splits a whole pattern string into the component patterns of a UrlPatternInit. The text is
 * tokenized, then a state machine walks the tokens, going back to componentStart_ to reread a
 * stretch once it is known what that stretch is. changeState() stores the finished piece on
 * leaving a state, while rewindAndSetState() stores nothing, so a component's text is kept only
 * when its state is left through the former.
 */
#include "support/url_pattern_constructor.h"

#include <vector>

#include "support/url_pattern_canonicalize.h"
#include "support/url_pattern_component.h"
#include "support/url_pattern_tokenizer.h"

namespace zora::url {

namespace {

// Init and Authority only look ahead, for ":" or "@" and the like, to learn what the text is; they
// own no component of the result.
enum class State {
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done
};

InitField fieldOf(State state) {
  switch (state) {
    case State::Protocol:
      return &UrlPatternInit::protocol;
    case State::Username:
      return &UrlPatternInit::username;
    case State::Password:
      return &UrlPatternInit::password;
    case State::Hostname:
      return &UrlPatternInit::hostname;
    case State::Port:
      return &UrlPatternInit::port;
    case State::Pathname:
      return &UrlPatternInit::pathname;
    case State::Search:
      return &UrlPatternInit::search;
    case State::Hash:
      return &UrlPatternInit::hash;
    default:
      return nullptr;
  }
}

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  std::expected<UrlPatternInit, std::string> run() {
    while (tokenIndex_ < tokens_.size()) {
      // Rewinding and changing state set this to 0, so that the token they land on is read under
      // the new state; each round must start from 1 again.
      tokenIncrement_ = 1;
      if (tokens_[tokenIndex_].type == TokenType::End) {
        if (state_ == State::Init) {
          // No scheme was found: the whole string is a path, or starts with "?" or "#".
          rewind();
          // Leaving Init stores nothing and fills no gaps, so "?q" sets only the search, and the
          // other components stay open for a base URL or "*".
          if (isHashPrefix()) {
            changeState(State::Hash, 1);
          } else if (isSearchPrefix()) {
            changeState(State::Search, 1);
          } else {
            changeState(State::Pathname, 0);
          }
          tokenIndex_ += tokenIncrement_;
          continue;
        }
        if (state_ == State::Authority) {
          rewindAndSetState(State::Hostname);
          tokenIndex_ += tokenIncrement_;
          continue;
        }
        changeState(State::Done, 0);
        break;
      }
      if (tokens_[tokenIndex_].type == TokenType::Open) {
        ++groupDepth_;
        tokenIndex_ += tokenIncrement_;
        continue;
      }
      // Delimiters inside braces are ignored: the "#" of "/{a#b}" does not start a hash. The
      // closing brace itself goes on to step().
      if (groupDepth_ > 0) {
        if (tokens_[tokenIndex_].type != TokenType::Close) {
          tokenIndex_ += tokenIncrement_;
          continue;
        }
        --groupDepth_;
      }
      if (auto status = step(); !status) return std::unexpected(status.error());
      tokenIndex_ += tokenIncrement_;
    }
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
  }

 private:
  using Status = std::expected<void, std::string>;

  Status step() {
    switch (state_) {
      case State::Init:
        if (isNonSpecialPatternChar(tokenIndex_, ":")) rewindAndSetState(State::Protocol);
        break;
      case State::Protocol:
        if (isNonSpecialPatternChar(tokenIndex_, ":")) return protocolEnds();
        break;
      case State::Authority:
        // A ":" seen here may precede a password or a port, so "@" decides: with it the text is
        // reread as a username, otherwise as a hostname.
        if (isNonSpecialPatternChar(tokenIndex_, "@")) {
          rewindAndSetState(State::Username);
        } else if (isNonSpecialPatternChar(tokenIndex_, "/") || isSearchPrefix() ||
                   isHashPrefix()) {
          rewindAndSetState(State::Hostname);
        }
        break;
      case State::Username:
        if (isNonSpecialPatternChar(tokenIndex_, ":")) {
          changeState(State::Password, 1);
        } else if (isNonSpecialPatternChar(tokenIndex_, "@")) {
          changeState(State::Hostname, 1);
        }
        break;
      case State::Password:
        if (isNonSpecialPatternChar(tokenIndex_, "@")) changeState(State::Hostname, 1);
        break;
      case State::Hostname:
        // The colons inside the brackets of "[::1]:80" belong to the address, so only the last one
        // starts the port.
        if (isNonSpecialPatternChar(tokenIndex_, "[")) {
          ++ipv6BracketDepth_;
        } else if (isNonSpecialPatternChar(tokenIndex_, "]")) {
          --ipv6BracketDepth_;
        } else if (isNonSpecialPatternChar(tokenIndex_, ":") && ipv6BracketDepth_ == 0) {
          changeState(State::Port, 1);
        } else {
          endOfAuthorityPart();
        }
        break;
      case State::Port:
        endOfAuthorityPart();
        break;
      case State::Pathname:
        if (isSearchPrefix()) {
          changeState(State::Search, 1);
        } else if (isHashPrefix()) {
          changeState(State::Hash, 1);
        }
        break;
      case State::Search:
        if (isHashPrefix()) changeState(State::Hash, 1);
        break;
      case State::Hash:
      case State::Done:
        break;
    }
    return {};
  }

  void endOfAuthorityPart() {
    if (isNonSpecialPatternChar(tokenIndex_, "/")) {
      changeState(State::Pathname, 0);
    } else if (isSearchPrefix()) {
      changeState(State::Search, 1);
    } else if (isHashPrefix()) {
      changeState(State::Hash, 1);
    }
  }

  Status protocolEnds() {
    // The protocol is compiled just to learn whether it can match a special scheme. changeState()
    // reads that flag too, so it is set first.
    auto protocol = PatternComponent::compile(componentString(), canonicalizeProtocol, {});
    if (!protocol) return std::unexpected(protocol.error());
    protocolMatchesSpecialScheme_ = protocol->matchesSpecialScheme();
    State next = State::Pathname;
    std::size_t skip = 1;
    // The string "data:x" goes straight to the pathname, "https:x" still has an authority, and
    // "://" gives one to other schemes as well.
    if (isNonSpecialPatternChar(tokenIndex_ + 1, "/") &&
        isNonSpecialPatternChar(tokenIndex_ + 2, "/")) {
      next = State::Authority;
      skip = 3;
    } else if (protocolMatchesSpecialScheme_) {
      next = State::Authority;
    }
    changeState(next, skip);
    return {};
  }

  const Token& safeToken(std::size_t index) const {
    // A look-ahead of two tokens may pass the end, and then yields the last token. run() enters
    // its loop only when there are tokens, so back() is valid.
    return index < tokens_.size() ? tokens_[index] : tokens_.back();
  }

  bool isNonSpecialPatternChar(std::size_t index, std::string_view value) const {
    const Token& token = safeToken(index);
    if (token.value != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool isHashPrefix() const { return isNonSpecialPatternChar(tokenIndex_, "#"); }

  // "?" starts the search unless it is a modifier of the group before it.
  bool isSearchPrefix() const {
    if (isNonSpecialPatternChar(tokenIndex_, "?")) return true;
    if (tokens_[tokenIndex_].value != "?") return false;
    if (tokenIndex_ == 0) return true;
    // In "/:id?" the "?" follows a name and makes it optional; in "/a?x" it starts the search.
    const TokenType previous = safeToken(tokenIndex_ - 1).type;
    return previous != TokenType::Name && previous != TokenType::Regexp &&
           previous != TokenType::Close && previous != TokenType::Asterisk;
  }

  std::string componentString() const {
    const std::size_t start = safeToken(componentStart_).index;
    const std::size_t end = tokens_[tokenIndex_].index;
    return std::string(input_.substr(start, end - start));
  }

  void rewind() {
    tokenIndex_ = componentStart_;
    tokenIncrement_ = 0;
  }

  void rewindAndSetState(State state) {
    rewind();
    state_ = state;
  }

  static bool isOneOf(State state, std::initializer_list<State> states) {
    for (State candidate : states) {
      if (state == candidate) return true;
    }
    return false;
  }

  void changeState(State next, std::size_t skip) {
    // The component must be stored before tokenIndex_ and componentStart_ move, because they mark
    // its bounds.
    if (InitField field = fieldOf(state_)) result_.*field = componentString();
    if (state_ != State::Init && next != State::Done) {
      // Components skipped between the ones the string names are empty, not wildcards.
      const bool beforeHost =
          isOneOf(state_, {State::Protocol, State::Authority, State::Username, State::Password});
      if (beforeHost && isOneOf(next, {State::Port, State::Pathname, State::Search, State::Hash}) &&
          !result_.hostname) {
        result_.hostname = "";
      }
      if ((beforeHost || isOneOf(state_, {State::Hostname, State::Port})) &&
          isOneOf(next, {State::Search, State::Hash}) && !result_.pathname) {
        result_.pathname = protocolMatchesSpecialScheme_ ? "/" : "";
      }
      if ((beforeHost || isOneOf(state_, {State::Hostname, State::Port, State::Pathname})) &&
          next == State::Hash && !result_.search) {
        result_.search = "";
      }
    }
    state_ = next;
    tokenIndex_ += skip;
    componentStart_ = tokenIndex_;
    tokenIncrement_ = 0;
  }

  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t componentStart_ = 0;
  std::size_t tokenIndex_ = 0;
  std::size_t tokenIncrement_ = 1;
  std::size_t groupDepth_ = 0;
  int ipv6BracketDepth_ = 0;
  bool protocolMatchesSpecialScheme_ = false;
  State state_ = State::Init;
};

}  // namespace

std::expected<UrlPatternInit, std::string> parseConstructorString(std::string_view input) {
  // Under the lenient policy a ":" that names no group becomes a token instead of an error, and
  // isNonSpecialPatternChar() accepts it.
  auto tokens = tokenize(input, TokenizePolicy::Lenient);
  if (!tokens) return std::unexpected(tokens.error());
  return ConstructorStringParser(input, std::move(*tokens)).run();
}

}  // namespace zora::url
