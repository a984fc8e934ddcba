#pragma once
// Admission: the grant entries that let a call run. A denial for the caller's origin wins over
// every grant of the same command.

#include <optional>
#include <string_view>
#include <vector>

#include "bridge/acl/origin.h"
#include "bridge/acl/resolved_grant.h"

namespace zora::acl {

// The allowed entries whose context accepts the origin and whose web-view or window patterns
// accept the labels; nothing when none does or when a denial's context accepts the origin.
std::optional<std::vector<GrantEntry>> admittingEntries(const ResolvedGrant& grant,
                                                        std::string_view commandKey,
                                                        std::string_view windowLabel,
                                                        std::string_view webviewLabel,
                                                        const Origin& origin);

// Whether one of `entries` accepts the origin and the labels.
bool anyEntryAdmits(const std::vector<GrantEntry>& entries, std::string_view windowLabel,
                    std::string_view webviewLabel, const Origin& origin);

}  // namespace zora::acl
