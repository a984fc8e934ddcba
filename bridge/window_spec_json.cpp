/*
 * Reads window descriptions, web-view options and colours from JSON into platform records. Two
 * tables pair each key with a reader for one member, and readRecord walks a table row by row and
 * stops at the first error, so the table's order, not the JSON's, decides which error is reported.
 * Keys that no row names are ignored. The tables are built on first use and only read afterwards.
 * Colours also have an entry point of their own, colorFromJson, which the background colour row
 * goes through.
 */
#include "bridge/window_spec_json.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <optional>

namespace zora {
namespace {

using nlohmann::json;
using platform::Color;
using platform::WebViewSpec;
using platform::WindowSpec;
using Result = std::expected<void, std::string>;

// The record a pointer to member belongs to.
template <class>
struct MemberOf;
// Matches a pointer to member and picks out its class: for &WindowSpec::x the type is WindowSpec.
// The general template has no definition, so anything else fails to compile. A member inherited
// from a base would yield the base, so the tables need members declared in the record itself.
template <class Record, class Value>
struct MemberOf<Value Record::*> {
  using type = Record;
};
template <auto Member>
using MemberOwner = typename MemberOf<decltype(Member)>::type;

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::unexpected<std::string> typeError(std::string_view key, std::string_view expected) {
  return std::unexpected(fmt::format("invalid type for `{}`: expected {}", key, expected));
}

// Readers from one JSON value into one field; each refuses a value of the wrong type.
Result read(std::string_view key, const json& v, bool& out) {
  // Nothing is converted: 1, "true" and null are all refused.
  if (!v.is_boolean()) return typeError(key, "a boolean");
  out = v.get<bool>();
  return {};
}
Result read(std::string_view key, const json& v, double& out) {
  // Integers and fractions both pass, so 800 is read as 800.0.
  if (!v.is_number()) return typeError(key, "a number");
  out = v.get<double>();
  return {};
}
Result read(std::string_view key, const json& v, std::string& out) {
  if (!v.is_string()) return typeError(key, "a string");
  out = v.get<std::string>();
  return {};
}
// Null clears the field, whereas an absent key leaves its default, since no reader is then called.
// The value is read into a temporary, so a refused one leaves the field as it was. A new plain
// overload must be declared above this template: the inner call finds names in this namespace only
// if they come before it.
template <class T>
Result read(std::string_view key, const json& v, std::optional<T>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  T value{};
  if (auto ok = read(key, v, value); !ok) return ok;
  out = std::move(value);
  return {};
}

Result readUrl(std::string_view key, const json& v, platform::WindowUrl& out) {
  std::string text;
  if (auto ok = read(key, v, text); !ok) return ok;
  // An absolute URL starts with a scheme: a letter, then letters, digits, "+", "-" or ".", then
  // ":". Everything else is a path inside the application.
  auto colon = text.find(':');
  // "data:text" is External. "settings/a:b" is an AppPath because "/" cannot be in a scheme, and
  // so are "index.html" (no colon) and ":x" (nothing before the colon).
  bool absolute = colon != std::string::npos && colon > 0 &&
                  std::isalpha(static_cast<unsigned char>(text[0])) &&
                  std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                              [](unsigned char c) {
                                return std::isalnum(c) || c == '+' || c == '-' || c == '.';
                              });
  out = {absolute ? platform::WindowUrl::Kind::External : platform::WindowUrl::Kind::AppPath,
         std::move(text)};
  return {};
}

Result readTheme(std::string_view key, const json& v, std::optional<platform::Theme>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  // Comparing a JSON value that is not a string with text is simply false, so a number ends in the
  // type error below. The match is case-sensitive: "Dark" is refused.
  if (v == "light") {
    out = platform::Theme::Light;
  } else if (v == "dark") {
    out = platform::Theme::Dark;
  } else {
    return typeError(key, "\"light\" or \"dark\"");
  }
  return {};
}

Result readTitleBarStyle(std::string_view key, const json& v, platform::TitleBarStyle& out) {
  if (!v.is_string()) return typeError(key, "a string");
  // Only the type can be refused here; an unknown name becomes the Visible style.
  out = titleBarStyleFromText(v.get<std::string>());
  return {};
}

// Values kept as the page wrote them.
Result readRaw(std::string_view, const json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
  } else {
    // A string is stored without its quotes, anything else as compact JSON text, so {"a": 1}
    // becomes {"a":1}. No type is refused, and whoever uses the text has to interpret it.
    out = v.is_string() ? v.get<std::string>() : v.dump();
  }
  return {};
}

Result readColor(std::string_view, const json& v, std::optional<Color>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  auto color = colorFromJson(v);
  // The colour's own message is passed on as it is, without the key.
  if (!color) return std::unexpected(color.error());
  out = *color;
  return {};
}

// One key of a record read from the page, with the reader of its member.
template <class Record>
struct Field {
  std::string_view key;
  std::string_view alias;  // kebab-case form, empty when there is none
  // Takes the key as an argument so that an error names the spelling the page used. The member is
  // already fixed inside the function, which lets members of different types share one table.
  std::function<Result(std::string_view, const json&, Record&)> apply;
  bool required = false;
};

// The member's type chooses the read overload at compile time, so a member whose type has no
// overload does not build; such a member needs custom with a reader of its own.
template <auto Member, class Record = MemberOwner<Member>>
Field<Record> field(std::string_view key, std::string_view alias = {}) {
  return {key, alias, [](std::string_view k, const json& v, Record& record) {
            return read(k, v, record.*Member);
          }};
}

template <auto Member, class Record = MemberOwner<Member>>
Field<Record> requiredField(std::string_view key) {
  Field<Record> f = field<Member>(key);
  // Required means that the key is present; whether its value is acceptable is still up to the
  // reader.
  f.required = true;
  return f;
}

// For members whose type alone does not settle the format. An optional string, for instance, goes
// through field when it must be text and through readRaw when any JSON will do.
template <auto Member, auto Reader, class Record = MemberOwner<Member>>
Field<Record> custom(std::string_view key, std::string_view alias = {}) {
  return {key, alias, [](std::string_view k, const json& v, Record& record) {
            return Reader(k, v, record.*Member);
          }};
}

// Absent keys keep the record's defaults; a required one missing is refused.
template <class Record>
std::expected<Record, std::string> readRecord(const json& value,
                                              const std::vector<Field<Record>>& fields) {
  // Starts from the record's defaults and is filled in place; on an error the half-filled record
  // is discarded.
  Record record;
  for (const Field<Record>& f : fields) {
    auto found = value.find(f.key);
    std::string_view key = f.key;
    // The alias is looked up only when the main key is absent. With "minWidth": 300 and
    // "min-width": 400 the result is 300, and the second value is not even checked for its type.
    if (found == value.end() && !f.alias.empty()) {
      found = value.find(f.alias);
      key = f.alias;
    }
    if (found == value.end()) {
      // Uses f.key, so a missing field is reported under its main name.
      if (f.required) return std::unexpected(fmt::format("missing field `{}`", f.key));
      continue;
    }
    if (auto ok = f.apply(key, *found, record); !ok) return std::unexpected(ok.error());
  }
  return record;
}

// No row is required, so an empty object gives a WindowSpec with its defaults. A new member needs
// a row here to be readable, and a kebab-case alias if that spelling is to work; without one, such
// a key is silently ignored.
const std::vector<Field<WindowSpec>>& windowFields() {
  static const std::vector<Field<WindowSpec>> kFields = {
      field<&WindowSpec::label>("label"),
      field<&WindowSpec::create>("create"),
      custom<&WindowSpec::url, readUrl>("url"),
      field<&WindowSpec::userAgent>("userAgent", "user-agent"),
      field<&WindowSpec::dragDropEnabled>("dragDropEnabled", "drag-drop-enabled"),
      field<&WindowSpec::center>("center"),
      field<&WindowSpec::x>("x"),
      field<&WindowSpec::y>("y"),
      field<&WindowSpec::width>("width"),
      field<&WindowSpec::height>("height"),
      field<&WindowSpec::minWidth>("minWidth", "min-width"),
      field<&WindowSpec::minHeight>("minHeight", "min-height"),
      field<&WindowSpec::maxWidth>("maxWidth", "max-width"),
      field<&WindowSpec::maxHeight>("maxHeight", "max-height"),
      field<&WindowSpec::resizable>("resizable"),
      field<&WindowSpec::maximizable>("maximizable"),
      field<&WindowSpec::minimizable>("minimizable"),
      field<&WindowSpec::closable>("closable"),
      field<&WindowSpec::title>("title"),
      field<&WindowSpec::fullscreen>("fullscreen"),
      field<&WindowSpec::focus>("focus"),
      field<&WindowSpec::transparent>("transparent"),
      field<&WindowSpec::maximized>("maximized"),
      field<&WindowSpec::visible>("visible"),
      field<&WindowSpec::decorations>("decorations"),
      field<&WindowSpec::alwaysOnBottom>("alwaysOnBottom", "always-on-bottom"),
      field<&WindowSpec::alwaysOnTop>("alwaysOnTop", "always-on-top"),
      field<&WindowSpec::visibleOnAllWorkspaces>("visibleOnAllWorkspaces",
                                                 "visible-on-all-workspaces"),
      field<&WindowSpec::contentProtected>("contentProtected", "content-protected"),
      field<&WindowSpec::skipTaskbar>("skipTaskbar", "skip-taskbar"),
      field<&WindowSpec::windowClassname>("windowClassname"),
      custom<&WindowSpec::theme, readTheme>("theme"),
      custom<&WindowSpec::titleBarStyle, readTitleBarStyle>("titleBarStyle", "title-bar-style"),
      field<&WindowSpec::hiddenTitle>("hiddenTitle", "hidden-title"),
      field<&WindowSpec::acceptFirstMouse>("acceptFirstMouse", "accept-first-mouse"),
      field<&WindowSpec::tabbingIdentifier>("tabbingIdentifier", "tabbing-identifier"),
      field<&WindowSpec::additionalBrowserArgs>("additionalBrowserArgs", "additional-browser-args"),
      field<&WindowSpec::shadow>("shadow"),
      custom<&WindowSpec::windowEffects, readRaw>("windowEffects", "window-effects"),
      field<&WindowSpec::incognito>("incognito"),
      field<&WindowSpec::parent>("parent"),
      field<&WindowSpec::proxyUrl>("proxyUrl", "proxy-url"),
      field<&WindowSpec::zoomHotkeysEnabled>("zoomHotkeysEnabled", "zoom-hotkeys-enabled"),
      field<&WindowSpec::browserExtensionsEnabled>("browserExtensionsEnabled",
                                                   "browser-extensions-enabled"),
      field<&WindowSpec::useHttpsScheme>("useHttpsScheme", "use-https-scheme"),
      field<&WindowSpec::devtools>("devtools"),
      custom<&WindowSpec::backgroundColor, readColor>("backgroundColor", "background-color"),
      custom<&WindowSpec::backgroundThrottling, readRaw>("backgroundThrottling",
                                                         "background-throttling"),
  };
  return kFields;
}

// Unlike a window, a further web view must state its position and size. No row has an alias, so
// "user-agent" is ignored here although the window table accepts it.
const std::vector<Field<WebViewSpec>>& webViewFields() {
  static const std::vector<Field<WebViewSpec>> kFields = {
      custom<&WebViewSpec::url, readUrl>("url"),
      field<&WebViewSpec::userAgent>("userAgent"),
      field<&WebViewSpec::dragDropEnabled>("dragDropEnabled"),
      requiredField<&WebViewSpec::x>("x"),
      requiredField<&WebViewSpec::y>("y"),
      requiredField<&WebViewSpec::width>("width"),
      requiredField<&WebViewSpec::height>("height"),
      field<&WebViewSpec::transparent>("transparent"),
      field<&WebViewSpec::focus>("focus"),
      field<&WebViewSpec::acceptFirstMouse>("acceptFirstMouse"),
      custom<&WebViewSpec::windowEffects, readRaw>("windowEffects"),
      field<&WebViewSpec::incognito>("incognito"),
      field<&WebViewSpec::zoomHotkeysEnabled>("zoomHotkeysEnabled"),
      custom<&WebViewSpec::backgroundThrottling, readRaw>("backgroundThrottling"),
  };
  return kFields;
}

// Expects two digits, which keeps the value within a byte: "ff" is 15 * 16 + 15 = 255. A longer
// text would be cut down by the cast.
std::expected<std::uint8_t, std::string> hexPair(std::string_view pair) {
  int value = 0;
  for (char c : pair) {
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                            : -1;
    if (digit < 0) return std::unexpected("invalid digit found in string");
    value = value * 16 + digit;
  }
  return static_cast<std::uint8_t>(value);
}

// Brings the short forms to eight digits, red, green, blue and alpha, and then reads them in
// pairs. Outer spaces go first and then a single "#", so " #fff " is accepted, while "##fff"
// leaves four characters and fails on length.
std::expected<Color, std::string> colorFromHex(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  if (text.starts_with('#')) text.remove_prefix(1);
  std::string digits;
  switch (text.size()) {
    case 3:
      // Each digit is doubled: "f80" becomes "ff8800", and with the opaque alpha added the
      // channels are 255, 136, 0 and 255.
      for (char c : text) digits += std::string(2, c);
      digits += "ff";
      break;
    case 6:
      digits = std::string(text) + "ff";
      break;
    case 8:
      digits = text;
      break;
    default:
      return std::unexpected(
          "Invalid hex color length, must be either 3, 6 or 8, for example: #fff, #ffffff, or "
          "#ffffffff");
  }
  std::array<std::uint8_t, 4> channels{};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // The switch leaves eight characters, so the last pair, at offset 6, is in range. Lengths
    // count bytes, so a non-ASCII character can pass the length check and is refused here.
    auto channel = hexPair(std::string_view(digits).substr(2 * i, 2));
    if (!channel) return std::unexpected(channel.error());
    channels[i] = *channel;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<std::uint8_t> channel(const json& v) {
  // A number written with a fraction is refused even when it is whole, as 255.0 is.
  if (!v.is_number_integer()) return std::nullopt;
  // An unsigned value too large for int64 turns negative in this conversion, so the range check
  // below refuses it as well.
  auto n = v.get<std::int64_t>();
  if (n < 0 || n > 255) return std::nullopt;
  return static_cast<std::uint8_t>(n);
}

std::optional<Color> colorFromArray(const json& v) {
  if (v.size() != 3 && v.size() != 4) return std::nullopt;
  // The last entry stays 255, opaque, when the array has three elements.
  std::array<std::uint8_t, 4> channels{0, 0, 0, 255};
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto c = channel(v[i]);
    if (!c) return std::nullopt;
    channels[i] = *c;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Color> colorFromObject(const json& v) {
  auto member = [&](const char* name) -> std::optional<std::uint8_t> {
    auto found = v.find(name);
    return found == v.end() ? std::nullopt : channel(*found);
  };
  auto red = member("red"), green = member("green"), blue = member("blue");
  if (!red || !green || !blue) return std::nullopt;
  std::uint8_t alpha = 255;
  // Only an absent alpha means opaque. One that is present but unusable, such as 300 or null,
  // refuses the whole colour instead of falling back to 255.
  if (v.contains("alpha")) {
    auto a = member("alpha");
    if (!a) return std::nullopt;
    alpha = *a;
  }
  return Color{*red, *green, *blue, alpha};
}

}  // namespace

platform::TitleBarStyle titleBarStyleFromText(std::string_view text) {
  auto lower = lowerAscii(text);
  if (lower == "transparent") return platform::TitleBarStyle::Transparent;
  if (lower == "overlay") return platform::TitleBarStyle::Overlay;
  // Any other text, the empty one included, gives Visible instead of an error.
  return platform::TitleBarStyle::Visible;
}

std::expected<Color, std::string> colorFromJson(const json& value) {
  // A string is settled here with its own messages about length or digits; the general message
  // below is for the other JSON types.
  if (value.is_string()) return colorFromHex(value.get_ref<const std::string&>());
  std::optional<Color> color;
  if (value.is_array()) color = colorFromArray(value);
  if (value.is_object()) color = colorFromObject(value);
  if (color) return *color;
  return std::unexpected(
      "data did not match any colour form: expected a hex string, an array of 3 or 4 numbers "
      "from 0 to 255, or an object with red, green, blue and an optional alpha");
}

std::expected<WindowSpec, std::string> windowSpecFromJson(const json& value) {
  // Must come before readRecord: find on a value that is not an object finds nothing, so an array
  // or a number would otherwise pass as a window with default settings.
  if (!value.is_object())
    return std::unexpected("invalid type: expected a window description object");
  return readRecord(value, windowFields());
}

std::expected<WebViewSpec, std::string> webViewSpecFromJson(const json& value) {
  // Without this test a value of the wrong type would be reported as the missing field `x`, the
  // first required row.
  if (!value.is_object())
    return std::unexpected("invalid type: expected a web-view options object");
  return readRecord(value, webViewFields());
}

}  // namespace zora
