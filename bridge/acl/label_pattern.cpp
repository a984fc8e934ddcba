/*
 * Matches labels by glob, with a shortcut for the pattern "*".
 */
#include "bridge/acl/label_pattern.h"

#include "support/glob.h"

namespace zora::acl {

// The flag reads text_, not the moved-from parameter, so text_ must be declared first.
LabelPattern::LabelPattern(std::string text)
    : text_(std::move(text)), matchesEverything_(text_ == "*") {}

bool LabelPattern::matches(std::string_view label) const {
  return matchesEverything_ || glob::matches(text_, label);
}

}  // namespace zora::acl
