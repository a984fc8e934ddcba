/*
 * Compiles a component pattern by way of a list of parts. parsePatternString tokenises the text
 * and groups the tokens into parts; generateRegex and generatePatternString each walk such a list,
 * one to build the matching expression, the other to write normalised pattern text. With "/" as
 * delimiter and prefix and an encoder that changes nothing, "/books/:id" becomes fixed text
 * "/books" plus a segment wildcard named id with prefix "/", and the regex
 * "^\/books(?:\/([^\/]+?))$". A part does not record its options, so the generators need the same
 * ones as the parse.
 */
#include "support/url_pattern_parser.h"

#include <algorithm>

#include "support/url_pattern_tokenizer.h"
#include "support/url_utf8.h"

namespace zora::url {

namespace {

// Going byte by byte is correct for UTF-8, because no byte of a multi-byte character equals an
// ASCII character, and the special sets are ASCII.
std::string escapeWith(std::string_view input, std::string_view special) {
  std::string result;
  result.reserve(input.size());
  for (char c : input) {
    if (special.find(c) != std::string_view::npos) result.push_back('\\');
    result.push_back(c);
  }
  return result;
}

std::string escapeRegexString(std::string_view input) {
  return escapeWith(input, ".+*?^${}()[]|/\\");
}

// The delimiter "/" gives "[^\/]+?". An empty delimiter gives "[^]+?", which relies on the regex
// engine reading "[^]" as any character.
std::string segmentWildcardRegex(const PatternOptions& options) {
  return "[^" + escapeRegexString(options.delimiter) + "]+?";
}

std::string_view modifierText(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::Optional:
      return "?";
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::OneOrMore:
      return "+";
    case PartModifier::None:
      break;
  }
  return "";
}

// Passes false for the first-character flag because the text would continue a name already begun,
// where digits count too: ":id" followed by "2" reads as ":id2".
bool startsWithNameCodePoint(std::string_view text) {
  return !text.empty() && isValidNameCodePoint(decodeUtf8(text, 0).value, false);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The name stays empty, so fixed text can never collide in addPart's duplicate-name check.
Part fixedTextPart(std::string value, PartModifier modifier) {
  Part part;
  part.value = std::move(value);
  part.modifier = modifier;
  return part;
}

// Walks the token list once; run moves the parts out, so an instance serves a single call. The
// options and the encoder are held by reference and must outlive it. Literal text gathers in
// pendingFixedValue_ until a group or the end turns it into a part, so neighbouring characters and
// plain brace groups merge: "a{b}c" becomes the one part "abc".
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options,
                const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(encode),
        segmentWildcard_(segmentWildcardRegex(options)) {}

  std::expected<std::vector<Part>, std::string> run() {
    // Each step consumes at least one token or fails, so the loop ends.
    while (index_ < tokens_.size()) {
      if (auto status = step(); !status) return std::unexpected(status.error());
    }
    return std::move(parts_);
  }

 private:
  using Status = std::expected<void, std::string>;

  // Returns null without advancing when the type differs or the tokens have run out. The pointer
  // refers into tokens_, which does not change during parsing, so it stays valid across later
  // calls.
  const Token* tryConsume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }

  const Token* tryConsumeModifier() {
    if (const Token* token = tryConsume(TokenType::OtherModifier)) return token;
    return tryConsume(TokenType::Asterisk);
  }

  // A regexp group, or (only when no name precedes it) "*".
  const Token* tryConsumeRegexpOrWildcard(const Token* nameToken) {
    const Token* token = tryConsume(TokenType::Regexp);
    // After a name the "*" is left for tryConsumeModifier: ":id*" is a repeated named group,
    // whereas "**" is a wildcard with a modifier.
    if (!nameToken && !token) token = tryConsume(TokenType::Asterisk);
    return token;
  }

  std::string consumeText() {
    std::string result;
    while (true) {
      const Token* token = tryConsume(TokenType::Char);
      if (!token) token = tryConsume(TokenType::EscapedChar);
      if (!token) return result;
      result += token->value;
    }
  }

  Status consumeRequired(TokenType type) {
    if (tryConsume(type)) return {};
    return std::unexpected("unexpected token in pattern");
  }

  // Handles one construct per call. The leading character is consumed before it is known whether a
  // group follows; if none does, fixedToken picks it up as literal text.
  Status step() {
    const Token* charToken = tryConsume(TokenType::Char);
    const Token* nameToken = tryConsume(TokenType::Name);
    const Token* regexpOrWildcard = tryConsumeRegexpOrWildcard(nameToken);
    if (nameToken || regexpOrWildcard) {
      std::string prefix = charToken ? std::string(charToken->value) : std::string();
      // Only the configured prefix joins the group. With prefix "/", the modifier in "/:id?" also
      // covers the slash, while in "a:id?" the "a" stays fixed text.
      if (!prefix.empty() && prefix != options_.prefix) {
        pendingFixedValue_ += prefix;
        prefix.clear();
      }
      if (auto status = flushPendingFixedValue(); !status) return status;
      const Token* modifier = tryConsumeModifier();
      return addPart(prefix, nameToken, regexpOrWildcard, "", modifier);
    }
    const Token* fixedToken = charToken ? charToken : tryConsume(TokenType::EscapedChar);
    if (fixedToken) {
      pendingFixedValue_ += fixedToken->value;
      return {};
    }
    if (tryConsume(TokenType::Open)) {
      // Inside braces, literal text of any length can be prefix or suffix: "{v:major.x}?" has the
      // prefix "v" and the suffix ".x", both made optional with the group.
      const std::string prefix = consumeText();
      const Token* groupName = tryConsume(TokenType::Name);
      const Token* groupRegexp = tryConsumeRegexpOrWildcard(groupName);
      const std::string suffix = consumeText();
      if (auto status = consumeRequired(TokenType::Close); !status) return status;
      const Token* modifier = tryConsumeModifier();
      return addPart(prefix, groupName, groupRegexp, suffix, modifier);
    }
    // No other construct fits, so this has to be the end; a stray "}" or a leading "+" fails here.
    if (auto status = flushPendingFixedValue(); !status) return status;
    return consumeRequired(TokenType::End);
  }

  Status flushPendingFixedValue() {
    if (pendingFixedValue_.empty()) return {};
    // The encoder gets the gathered run in one call, not character by character.
    auto encoded = encode_(pendingFixedValue_);
    if (!encoded) return std::unexpected(encoded.error());
    pendingFixedValue_.clear();
    parts_.push_back(fixedTextPart(std::move(*encoded), PartModifier::None));
    return {};
  }

  static PartModifier modifierOf(const Token* token) {
    if (!token) return PartModifier::None;
    if (token->value == "?") return PartModifier::Optional;
    if (token->value == "*") return PartModifier::ZeroOrMore;
    return PartModifier::OneOrMore;
  }

  Status addPart(const std::string& prefix, const Token* nameToken, const Token* regexpOrWildcard,
                 const std::string& suffix, const Token* modifierToken) {
    const PartModifier modifier = modifierOf(modifierToken);
    // Braces around plain text without a modifier change nothing, so the text joins the pending
    // run. The suffix is empty in this case, because the first consumeText has already taken all
    // the text as prefix.
    if (!nameToken && !regexpOrWildcard && modifier == PartModifier::None) {
      pendingFixedValue_ += prefix;
      return {};
    }
    if (auto status = flushPendingFixedValue(); !status) return status;
    if (!nameToken && !regexpOrWildcard) {
      // "{}?" repeats nothing and adds no part.
      if (prefix.empty()) return {};
      auto encoded = encode_(prefix);
      if (!encoded) return std::unexpected(encoded.error());
      parts_.push_back(fixedTextPart(std::move(*encoded), modifier));
      return {};
    }
    std::string regexValue;
    if (!regexpOrWildcard) {
      regexValue = segmentWildcard_;
    } else if (regexpOrWildcard->type == TokenType::Asterisk) {
      regexValue = kFullWildcardRegex;
    } else {
      regexValue = regexpOrWildcard->value;
    }
    PartType type = PartType::Regexp;
    // A regexp spelled like a wildcard is folded into that type, so "(.*)" gives the same part as
    // "*". The value is cleared because the generators rebuild it from the type.
    if (regexValue == segmentWildcard_) {
      type = PartType::SegmentWildcard;
      regexValue.clear();
    } else if (regexValue == kFullWildcardRegex) {
      type = PartType::FullWildcard;
      regexValue.clear();
    }
    std::string name;
    if (nameToken) {
      name = nameToken->value;
    } else {
      name = std::to_string(nextNumericName_++);
    }
    if (std::any_of(parts_.begin(), parts_.end(),
                    [&name](const Part& part) { return part.name == name; })) {
      return std::unexpected("duplicate group name in pattern");
    }
    auto encodedPrefix = encode_(prefix);
    if (!encodedPrefix) return std::unexpected(encodedPrefix.error());
    auto encodedSuffix = encode_(suffix);
    if (!encodedSuffix) return std::unexpected(encodedSuffix.error());
    parts_.push_back(Part{.type = type,
                          .value = std::move(regexValue),
                          .modifier = modifier,
                          .name = std::move(name),
                          .prefix = std::move(*encodedPrefix),
                          .suffix = std::move(*encodedSuffix)});
    return {};
  }

  std::vector<Token> tokens_;
  const PatternOptions& options_;
  const EncodingCallback& encode_;
  std::string segmentWildcard_;
  std::vector<Part> parts_;
  std::string pendingFixedValue_;
  std::size_t index_ = 0;
  int nextNumericName_ = 0;
};

}  // namespace

std::string escapePatternString(std::string_view input) {
  return escapeWith(input, "+*?:{}()\\");
}

std::expected<std::vector<Part>, std::string> parsePatternString(std::string_view input,
                                                                 const PatternOptions& options,
                                                                 const EncodingCallback& encode) {
  // The strict policy stops at the first malformed construct, so no InvalidChar token reaches the
  // parser.
  auto tokens = tokenize(input, TokenizePolicy::Strict);
  if (!tokens) return std::unexpected(tokens.error());
  return PatternParser(std::move(*tokens), options, encode).run();
}

// Emits one capture of its own for each part that is not fixed text and records the part's name in
// the same order. The anchors make the expression cover the whole component.
RegexAndNames generateRegex(const std::vector<Part>& parts, const PatternOptions& options) {
  RegexAndNames result{"^", {}};
  std::string& regex = result.regex;
  for (const Part& part : parts) {
    const std::string_view modifier = modifierText(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        regex += escapeRegexString(part.value);
      } else {
        // The group makes the modifier apply to all of the text: "{ab}?" gives "(?:ab)?", not
        // "ab?".
        regex += "(?:" + escapeRegexString(part.value) + ")" + std::string(modifier);
      }
      continue;
    }
    result.names.push_back(part.name);
    std::string value = part.value;
    if (part.type == PartType::SegmentWildcard) value = segmentWildcardRegex(options);
    if (part.type == PartType::FullWildcard) value = kFullWildcardRegex;
    const bool single =
        part.modifier == PartModifier::None || part.modifier == PartModifier::Optional;
    // A repeated group has its modifier inside the capture, since a quantified capture would keep
    // only the last repetition: "(\d)+" gives "((?:\d)+)".
    if (part.prefix.empty() && part.suffix.empty()) {
      if (single) {
        regex += "(" + value + ")" + std::string(modifier);
      } else {
        regex += "((?:" + value + ")" + std::string(modifier) + ")";
      }
      continue;
    }
    const std::string prefix = escapeRegexString(part.prefix);
    const std::string suffix = escapeRegexString(part.suffix);
    // The prefix and suffix lie outside the capture but under the modifier: "/:id?" gives
    // "(?:\/([^\/]+?))?", so the slash disappears together with the value.
    if (single) {
      regex += "(?:" + prefix + "(" + value + ")" + suffix + ")" + std::string(modifier);
      continue;
    }
    // A repeated group keeps its separators inside the capture: "/a/b/c" for "(/:x)+".
    regex += "(?:" + prefix + "((?:" + value + ")(?:" + suffix + prefix + "(?:" + value + "))*)" +
             suffix + ")";
    // The expression above needs at least one value; the "?" adds the case of none.
    if (part.modifier == PartModifier::ZeroOrMore) regex += "?";
  }
  regex += "$";
  return result;
}

// Adds braces where the bare text would parse into different parts.
std::string generatePatternString(const std::vector<Part>& parts, const PatternOptions& options) {
  std::string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    const std::string_view modifier = modifierText(part.modifier);
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escapePatternString(part.value);
      } else {
        result += "{" + escapePatternString(part.value) + "}" + std::string(modifier);
      }
      continue;
    }
    // Names that start with a digit come from the parser's counter and are not written out.
    const bool customName = !isDigit(part.name[0]);
    // A suffix, or a prefix other than the configured one, needs braces: "{v:major}?" without them
    // would leave "v" as fixed text outside the modifier.
    bool needsGrouping =
        !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // Without braces, a following name character would read as part of this group's name.
    if (!needsGrouping && customName && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next && next->prefix.empty() &&
        next->suffix.empty()) {
      if (next->type == PartType::FixedText) {
        needsGrouping = startsWithNameCodePoint(next->value);
      } else {
        // An unnamed group that follows could attach to this name as its regexp: "{:a}(\d+)"
        // without the braces would be a single group.
        needsGrouping = isDigit(next->name[0]);
      }
    }
    // Without braces, a preceding fixed prefix character would be taken as this group's prefix.
    if (!needsGrouping && part.prefix.empty() && previous &&
        previous->type == PartType::FixedText && !previous->value.empty() &&
        !options.prefix.empty() && previous->value.back() == options.prefix.back()) {
      needsGrouping = true;
    }
    if (needsGrouping) result += "{";
    result += escapePatternString(part.prefix);
    if (customName) result += ":" + part.name;
    if (part.type == PartType::Regexp) {
      result += "(" + part.value + ")";
    } else if (part.type == PartType::SegmentWildcard && !customName) {
      // An unnamed segment wildcard has no short form, so its regexp is spelled out; parsing with
      // the same options folds it back.
      result += "(" + segmentWildcardRegex(options) + ")";
    } else if (part.type == PartType::FullWildcard) {
      // Right after an unmodified group, "*" would be read as that group's modifier, so "(.*)" is
      // written instead. A named wildcard needs "(.*)" as well, because ":id*" means repetition.
      if (!customName &&
          (!previous || previous->type == PartType::FixedText ||
           previous->modifier != PartModifier::None || needsGrouping || !part.prefix.empty())) {
        result += "*";
      } else {
        result += "(" + std::string(kFullWildcardRegex) + ")";
      }
    }
    // The backslash ends the name: name "id" with suffix "x" is written "{:id\x}", since "{:idx}"
    // would name the group "idx".
    if (part.type == PartType::SegmentWildcard && customName && !part.suffix.empty() &&
        startsWithNameCodePoint(part.suffix)) {
      result += "\\";
    }
    result += escapePatternString(part.suffix);
    if (needsGrouping) result += "}";
    result += modifier;
  }
  return result;
}

}  // namespace zora::url
