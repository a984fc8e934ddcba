/*
 * Splits pattern text into tokens in one pass from left to right, closing with an End token.
 * Tokenizer::step looks at one code point and either emits a token directly or hands over to name
 * or regexp, which scan further. index_ marks the start of the current token and moves only in
 * addToken, while nextIndex_ is the end of the code point read last. Under the strict policy a
 * malformed construct ends the run; otherwise it becomes an InvalidChar token and scanning goes
 * on.
 */
#include "support/url_pattern_tokenizer.h"

#include <unicode/uchar.h>

#include "support/url_utf8.h"

namespace zora::url {

// Code points after the first may also be digits or the zero-width joiner and non-joiner, so "a1"
// is a valid name and "1a" is not.
bool isValidNameCodePoint(char32_t codePoint, bool first) {
  const auto c = static_cast<UChar32>(codePoint);
  if (first) return c == '$' || c == '_' || u_hasBinaryProperty(c, UCHAR_ID_START);
  return c == '$' || c == 0x200C || c == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

namespace {

class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  std::expected<std::vector<Token>, std::string> run() {
    while (index_ < input_.size()) {
      if (auto status = step(); !status) return std::unexpected(status.error());
    }
    // The End token has an empty value and is emitted even for empty input.
    addToken(TokenType::End, index_, index_);
    return std::move(tokens_);
  }

 private:
  using Status = std::expected<void, std::string>;

  // Reads the code point at `position` and moves nextIndex_ past it.
  char32_t codePointAt(std::size_t position) {
    const DecodedCodePoint decoded = decodeUtf8(input_, position);
    nextIndex_ = position + decoded.length;
    return decoded.value;
  }

  void addToken(TokenType type, std::size_t nextPosition, std::size_t valuePosition,
                std::size_t valueLength) {
    // Records index_ as the token's start, so the push has to come before index_ moves on.
    tokens_.push_back(Token{type, index_, input_.substr(valuePosition, valueLength)});
    index_ = nextPosition;
  }
  void addToken(TokenType type, std::size_t nextPosition, std::size_t valuePosition) {
    addToken(type, nextPosition, valuePosition, nextPosition - valuePosition);
  }
  void addToken(TokenType type) { addToken(type, nextIndex_, index_); }

  // When not strict, scanning resumes at nextPosition, so callers choose how much text the invalid
  // token swallows.
  Status error(std::size_t nextPosition, std::size_t valuePosition, std::string_view message) {
    if (policy_ == TokenizePolicy::Strict) return std::unexpected(std::string(message));
    addToken(TokenType::InvalidChar, nextPosition, valuePosition);
    return {};
  }

  Status step() {
    const char32_t c = codePointAt(index_);
    switch (c) {
      case '*':
        addToken(TokenType::Asterisk);
        return {};
      case '+':
      case '?':
        addToken(TokenType::OtherModifier);
        return {};
      case '\\': {
        if (nextIndex_ >= input_.size()) {
          return error(nextIndex_, index_, "pattern ends with a backslash");
        }
        // The token's value starts after the backslash: "\:" gives ":" as literal text. The
        // escaped code point may be longer than one byte, hence the decoding.
        const std::size_t escapedIndex = nextIndex_;
        codePointAt(escapedIndex);
        addToken(TokenType::EscapedChar, nextIndex_, escapedIndex);
        return {};
      }
      case '{':
        addToken(TokenType::Open);
        return {};
      case '}':
        addToken(TokenType::Close);
        return {};
      case ':':
        return name();
      case '(':
        return regexp();
      default:
        addToken(TokenType::Char);
        return {};
    }
  }

  // For ":id/" the name starts at 1 and the scan stops at 3, giving "id". The end is kept in
  // position because nextIndex_ has already passed the code point that stopped the scan. For ":1"
  // or a lone ":" nothing is accepted, and when not strict only the colon becomes invalid.
  Status name() {
    const std::size_t nameStart = nextIndex_;
    std::size_t position = nameStart;
    while (position < input_.size()) {
      const char32_t c = codePointAt(position);
      if (!isValidNameCodePoint(c, position == nameStart)) break;
      position = nextIndex_;
    }
    if (position <= nameStart) return error(nameStart, index_, "missing group name");
    addToken(TokenType::Name, position, nameStart);
    return {};
  }

  // Finds the matching ")" by counting depth. Parentheses inside a character class count as well,
  // so they need a backslash there. On an error that is not strict, only the opening "(" becomes
  // an invalid token and the content is scanned again as ordinary pattern text.
  Status regexp() {
    constexpr std::string_view kInvalid = "invalid regular expression group";
    int depth = 1;
    const std::size_t regexpStart = nextIndex_;
    std::size_t position = regexpStart;
    while (position < input_.size()) {
      const char32_t c = codePointAt(position);
      if (c >= 0x80) return error(regexpStart, index_, "non-ASCII character in regular expression");
      if (position == regexpStart && c == '?') return error(regexpStart, index_, kInvalid);
      if (c == '\\') {
        if (position == input_.size() - 1) return error(regexpStart, index_, kInvalid);
        // Reads the escaped character together with its backslash, so "\)" neither closes the
        // group nor changes the depth.
        if (codePointAt(nextIndex_) >= 0x80) {
          return error(regexpStart, index_, "non-ASCII character in regular expression");
        }
        position = nextIndex_;
        continue;
      }
      if (c == ')') {
        if (--depth == 0) {
          position = nextIndex_;
          break;
        }
      } else if (c == '(') {
        ++depth;
        if (position == input_.size() - 1) return error(regexpStart, index_, kInvalid);
        // Groups inside a regexp must not capture: "(" has to start "(?".
        const std::size_t afterParen = nextIndex_;
        if (codePointAt(afterParen) != '?') return error(regexpStart, index_, kInvalid);
        // The check above only peeks at the next character; resetting nextIndex_ lets the loop
        // read it in turn.
        nextIndex_ = afterParen;
      }
      position = nextIndex_;
    }
    if (depth != 0) return error(regexpStart, index_, "unbalanced regular expression group");
    // Position is just past the closing parenthesis, which the value leaves out: for "(\d+)" the
    // length is 5 - 1 - 1 = 3, giving "\d+".
    const std::size_t length = position - regexpStart - 1;
    if (length == 0) return error(regexpStart, index_, "empty regular expression group");
    addToken(TokenType::Regexp, position, regexpStart, length);
    return {};
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t nextIndex_ = 0;
};

}  // namespace

std::expected<std::vector<Token>, std::string> tokenize(std::string_view input,
                                                        TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace zora::url
