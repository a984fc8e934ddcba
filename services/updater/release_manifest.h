#pragma once
// The update manifest an endpoint answers with: the offered version, its notes and publication
// time, and where each platform's package and signature are. The static form lists every
// platform under "platforms"; the dynamic form answers for one platform with a top-level "url"
// and "signature".

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "services/updater/json_with_repeats.h"
#include "support/rfc3339.h"
#include "support/semver.h"

namespace zora::services::updater {

struct PlatformEntry {
  std::string url;        // an absolute URL, serialized
  std::string signature;  // base64 of the package's minisign signature file
};

using PlatformTable = std::map<std::string, PlatformEntry, std::less<>>;

struct ReleaseManifest {
  semver::Version version;  // leading "v"s removed
  std::optional<std::string> notes;
  std::optional<rfc3339::DateTime> pubDate;
  // Every platform's entry (static form), or the one entry of the dynamic form.
  std::variant<PlatformTable, PlatformEntry> platforms;

  // Fails with the first problem found: a field given twice, a missing or mistyped field, a
  // version or date that does not parse, a dynamic manifest without "url" or "signature".
  static std::expected<ReleaseManifest, std::string> read(const JsonWithRepeats& document);

  // The entry for this platform key; the dynamic form's entry whatever the key.
  std::expected<PlatformEntry, std::string> entryFor(std::string_view platformKey) const;

  // A rendering for debug records; every text from the manifest is JSON-quoted.
  std::string describe() const;
};

}  // namespace zora::services::updater
