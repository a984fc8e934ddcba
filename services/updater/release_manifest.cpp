/*
 * Turns a parsed manifest into a version, notes, date and package locations, stopping at the first
 * problem and returning its message. The known top-level fields are collected first, then checked
 * in the order version, notes, date, platforms, so an earlier problem hides a later one. A
 * `platforms` value that is present and not null selects the table form; otherwise the top-level
 * `url` and `signature` form a single entry. Lookup and rendering later branch on which
 * alternative the variant holds.
 */
#include "services/updater/release_manifest.h"

#include <fmt/format.h>

#include "services/updater/record_fields.h"
#include "support/url.h"

namespace zora::services::updater {
namespace {

using nlohmann::json;

// The version may also come under "name"; a manifest that gives both keys is refused as a
// duplicate `version`.
constexpr FieldName kManifestFields[] = {
    {"version", "name"}, {"notes"}, {"pub_date"}, {"platforms"}, {"url"}, {"signature"},
};

constexpr FieldName kEntryFields[] = {{"url"}, {"signature"}};

std::string jsonQuoted(std::string_view text) {
  // Dumping a JSON string adds the quotes and escapes inner quotes and line breaks, so the text
  // stays on one line of a log record.
  return json(text).dump();
}

std::expected<std::string, std::string> absoluteUrl(const std::string& text) {
  auto parsed = url::Url::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  // The parser's serialized form is kept, not the text as the manifest wrote it.
  return parsed->href();
}

std::expected<semver::Version, std::string> readVersion(const RecordFields& fields) {
  auto text = fields.required<std::string>("version");
  if (!text) return std::unexpected(text.error());
  // The view points into `text`, which must live until the parse is done. Each leading "v" is
  // dropped, so "vv1.2.3" is parsed as "1.2.3".
  std::string_view version = *text;
  while (version.starts_with('v')) version.remove_prefix(1);
  return semver::Version::parse(version);
}

std::expected<std::optional<rfc3339::DateTime>, std::string> readPubDate(
    const RecordFields& fields) {
  auto text = fields.optional<std::string>("pub_date");
  if (!text) return std::unexpected(text.error());
  // A missing or null date is accepted as no date, while a string that does not parse fails the
  // whole manifest.
  if (!*text) return std::nullopt;
  auto date = rfc3339::DateTime::parse(**text);
  if (!date) return std::unexpected("invalid value for `pub_date`: " + date.error());
  return *date;
}

std::expected<PlatformEntry, std::string> readEntry(const json& value,
                                                    std::span<const std::string> repeats) {
  auto fields = RecordFields::read(value, kEntryFields, repeats);
  if (!fields) return std::unexpected(fields.error());
  auto urlText = fields->required<std::string>("url");
  if (!urlText) return std::unexpected(urlText.error());
  auto url = absoluteUrl(*urlText);
  if (!url) return std::unexpected(url.error());
  auto signature = fields->required<std::string>("signature");
  if (!signature) return std::unexpected(signature.error());
  return PlatformEntry{std::move(*url), std::move(*signature)};
}

std::expected<PlatformTable, std::string> readPlatformTable(const JsonWithRepeats& document,
                                                            const nlohmann::json& value) {
  if (!value.is_object()) return std::unexpected(invalidType(value, "a map"));
  const std::string tablePointer = childPointer("", "platforms");
  PlatformTable table;
  // Entries for other platforms are read too, so one malformed entry fails the manifest even when
  // this platform's entry is sound.
  for (const auto& [key, entryValue] : value.items()) {
    // The pointer must match the one noted during parsing: the key "linux-x86_64" is looked up as
    // "/platforms/linux-x86_64".
    auto entry = readEntry(entryValue, document.repeatsAt(childPointer(tablePointer, key)));
    if (!entry) return std::unexpected(entry.error());
    table.emplace(key, std::move(*entry));
  }
  return table;
}

// The top-level "url" and "signature" of a manifest without "platforms".
std::expected<PlatformEntry, std::string> readDynamicEntry(const RecordFields& fields) {
  // Reading the field as optional lets a missing and a null `url` share the message below, in
  // place of the "missing field" text that a table entry gets. The signature is handled alike.
  auto urlText = fields.optional<std::string>("url");
  if (!urlText) return std::unexpected(urlText.error());
  if (!*urlText) return std::unexpected("the `url` field was not set on the updater response");
  auto url = absoluteUrl(**urlText);
  if (!url) return std::unexpected(url.error());
  auto signature = fields.optional<std::string>("signature");
  if (!signature) return std::unexpected(signature.error());
  if (!*signature) {
    return std::unexpected("the `signature` field was not set on the updater response");
  }
  return PlatformEntry{std::move(*url), std::move(**signature)};
}

std::string describeEntry(const PlatformEntry& entry) {
  // Doubled braces are the format library's escape for a single literal brace.
  return fmt::format("{{ url: {}, signature: {} }}", jsonQuoted(entry.url),
                     jsonQuoted(entry.signature));
}

}  // namespace

std::expected<ReleaseManifest, std::string> ReleaseManifest::read(const JsonWithRepeats& document) {
  auto fields = RecordFields::read(document.value, kManifestFields, document.repeatsAt(""));
  if (!fields) return std::unexpected(fields.error());
  ReleaseManifest manifest;

  auto version = readVersion(*fields);
  if (!version) return std::unexpected(version.error());
  manifest.version = std::move(*version);

  auto notes = fields->optional<std::string>("notes");
  if (!notes) return std::unexpected(notes.error());
  manifest.notes = std::move(*notes);

  auto pubDate = readPubDate(*fields);
  if (!pubDate) return std::unexpected(pubDate.error());
  manifest.pubDate = *pubDate;

  // An explicit null counts as absent and leads to the dynamic form, but an empty object is a
  // valid table with no entries, for which entryFor then finds no platform.
  if (const nlohmann::json* platforms = fields->find("platforms");
      platforms != nullptr && !platforms->is_null()) {
    auto table = readPlatformTable(document, *platforms);
    if (!table) return std::unexpected(table.error());
    manifest.platforms = std::move(*table);
  } else {
    auto entry = readDynamicEntry(*fields);
    if (!entry) return std::unexpected(entry.error());
    manifest.platforms = std::move(*entry);
  }
  return manifest;
}

std::expected<PlatformEntry, std::string> ReleaseManifest::entryFor(
    std::string_view platformKey) const {
  if (const auto* entry = std::get_if<PlatformEntry>(&platforms)) return *entry;
  const auto& table = std::get<PlatformTable>(platforms);
  // The table's transparent comparison lets the view be looked up without building a string.
  auto found = table.find(platformKey);
  if (found == table.end()) {
    return std::unexpected(fmt::format(
        "the platform `{}` was not found on the response `platforms` object", platformKey));
  }
  return found->second;
}

std::string ReleaseManifest::describe() const {
  std::string platformText;
  if (const auto* entry = std::get_if<PlatformEntry>(&platforms)) {
    // The word "dynamic" tells a single entry from a table in the log, where the table form lists
    // its entries by quoted key inside braces.
    platformText = "dynamic " + describeEntry(*entry);
  } else {
    for (const auto& [key, each] : std::get<PlatformTable>(platforms)) {
      if (!platformText.empty()) platformText += ", ";
      platformText += jsonQuoted(key) + ": " + describeEntry(each);
    }
    platformText = "{ " + platformText + " }";
  }
  return fmt::format("ReleaseManifest {{ version: {}, notes: {}, pub_date: {}, platforms: {} }}",
                     jsonQuoted(version.toString()), notes ? jsonQuoted(*notes) : "None",
                     pubDate ? pubDate->toDisplayString() : "None", platformText);
}

}  // namespace zora::services::updater
