/*
 * Adds to a window's command table the settings whose values need more than a boolean: size
 * limits, icon, pointer, colours, theme and attention. It works in two stages. A `JsonReader` for
 * each argument type checks the page's JSON and turns it into a native value or an error text;
 * then a short handler, bound to its command in `withWindowSettings`, applies the value to the
 * window. A value that fails to read never reaches its handler. Some commands stop after the
 * check, because this platform has nothing to apply them to.
 */
#include "services/core/window_settings.h"

#include <fmt/format.h>

#include "services/core/command_target.h"
#include "services/core/image.h"
#include "services/core/resource_registries.h"
#include "services/core/window_shapes.h"

namespace zora {
namespace services::core {
namespace {

using platform::Window;
using Result = CommandResult;

// The four limits of `set_size_constraints`; each absent or null one sets no limit.
struct SizeLimits {
  // Kept in the unit the page gave, because reading the JSON knows no window and so no scale;
  // `setSizeConstraints` converts them.
  std::optional<PixelUnit> minWidth, minHeight, maxWidth, maxHeight;
};

// The pointer's shapes as the page names them, with their CSS cursor names.
constexpr std::array<NamedValue<std::string_view>, 35> kCursorIcons = {{
    {"default", "default"},
    {"crosshair", "crosshair"},
    {"hand", "pointer"},
    {"arrow", "default"},
    {"move", "move"},
    {"text", "text"},
    {"wait", "wait"},
    {"help", "help"},
    {"progress", "progress"},
    {"notAllowed", "not-allowed"},
    {"contextMenu", "context-menu"},
    {"cell", "cell"},
    {"verticalText", "vertical-text"},
    {"alias", "alias"},
    {"copy", "copy"},
    {"noDrop", "no-drop"},
    {"grab", "grab"},
    {"grabbing", "grabbing"},
    {"allScroll", "all-scroll"},
    {"zoomIn", "zoom-in"},
    {"zoomOut", "zoom-out"},
    {"eResize", "e-resize"},
    {"nResize", "n-resize"},
    {"neResize", "ne-resize"},
    {"nwResize", "nw-resize"},
    {"sResize", "s-resize"},
    {"seResize", "se-resize"},
    {"swResize", "sw-resize"},
    {"wResize", "w-resize"},
    {"ewResize", "ew-resize"},
    {"nsResize", "ns-resize"},
    {"neswResize", "nesw-resize"},
    {"nwseResize", "nwse-resize"},
    {"colResize", "col-resize"},
    {"rowResize", "row-resize"},
}};

// A type of its own so that `JsonReader` can look the name up in `kCursorIcons`. The view points
// into that constant table and not into the request, so it stays valid after the JSON is gone.
struct CursorIcon {
  std::string_view cssName;
};

// A progress state of the task bar's entry: `status` and `progress`, both optional.
struct ProgressBarState {};

// Only the names matter here: the reader checks that a status is among them and drops the number
// it finds.
constexpr std::array<NamedValue<int>, 5> kProgressStatuses = {{
    {"none", 0},
    {"normal", 1},
    {"indeterminate", 2},
    {"paused", 3},
    {"error", 4},
}};

// Effects of other systems' windows: an object, kept as it is.
struct WindowEffects {};

}  // namespace
}  // namespace services::core

// Specialisations must sit in a namespace that encloses the primary template, so `services::core`
// is closed before them and opened again after. They also have to come before the command table,
// which makes use of them.
template <>
struct JsonReader<services::core::SizeLimits> {
  static std::expected<services::core::SizeLimits, std::string> read(const PageJson& value) {
    if (!value.is_object()) return std::unexpected(invalidType(value, "a size constraints object"));
    services::core::SizeLimits limits;
    // Pairs each key with the address of its field, so one loop fills all four limits and the
    // error can name the key at fault.
    for (auto [key, limit] :
         {std::pair{"minWidth", &limits.minWidth}, std::pair{"minHeight", &limits.minHeight},
          std::pair{"maxWidth", &limits.maxWidth}, std::pair{"maxHeight", &limits.maxHeight}}) {
      auto member = value.find(key);
      // An absent key leaves its limit empty. Keys other than these four are not looked at, so a
      // misspelt one goes unnoticed.
      if (member == value.end()) continue;
      auto read = readJson<std::optional<PixelUnit>>(*member);
      // Adds the key to the reader's message, since the same complaint could come from any of the
      // four.
      if (!read) return std::unexpected(fmt::format("{} for `{}`", read.error(), key));
      *limit = *read;
    }
    return limits;
  }
};

template <>
struct JsonReader<platform::Theme> {
  static std::expected<platform::Theme, std::string> read(const PageJson& value) {
    static constexpr std::array<NamedValue<platform::Theme>, 2> kThemes = {{
        {"light", platform::Theme::Light},
        {"dark", platform::Theme::Dark},
    }};
    return readNamed(value, kThemes);
  }
};

// `{"type": "Critical"}` or `{"type": "Informational"}`.
template <>
struct JsonReader<platform::AttentionRequest> {
  static std::expected<platform::AttentionRequest, std::string> read(const PageJson& value) {
    static constexpr std::array<NamedValue<platform::AttentionRequest>, 2> kKinds = {{
        {"Critical", platform::AttentionRequest::Critical},
        {"Informational", platform::AttentionRequest::Informational},
    }};
    if (!value.is_object()) return std::unexpected(invalidType(value, "an attention request"));
    auto type = value.find("type");
    // Checked before the lookup below, which dereferences the iterator.
    if (type == value.end()) return std::unexpected("missing field `type`");
    return readNamed(*type, kKinds);
  }
};

template <>
struct JsonReader<services::core::CursorIcon> {
  static std::expected<services::core::CursorIcon, std::string> read(const PageJson& value) {
    // Several names may share a shape: "arrow" and "default" both give the CSS name "default", and
    // "hand" gives "pointer".
    auto cssName = readNamed(value, services::core::kCursorIcons);
    if (!cssName) return std::unexpected(cssName.error());
    return services::core::CursorIcon{*cssName};
  }
};

template <>
struct JsonReader<services::core::ProgressBarState> {
  static std::expected<services::core::ProgressBarState, std::string> read(const PageJson& value) {
    if (!value.is_object()) return std::unexpected(invalidType(value, "a progress bar state"));
    // Absent and null count the same and pass. Anything else must be one of the known statuses,
    // even though the result is not kept.
    if (auto status = value.find("status"); status != value.end() && !status->is_null()) {
      auto known = readNamed(*status, services::core::kProgressStatuses);
      if (!known) return std::unexpected(known.error());
    }
    if (auto progress = value.find("progress"); progress != value.end() && !progress->is_null()) {
      // Must read as an unsigned 64-bit integer; no upper bound such as 100 is checked here.
      auto amount = readJson<std::uint64_t>(*progress);
      if (!amount) return std::unexpected(amount.error());
    }
    return services::core::ProgressBarState{};
  }
};

template <>
struct JsonReader<services::core::WindowEffects> {
  static std::expected<services::core::WindowEffects, std::string> read(const PageJson& value) {
    // Only the outer type is checked. What the object holds is neither read nor refused.
    if (!value.is_object()) return std::unexpected(invalidType(value, "an effects object"));
    return services::core::WindowEffects{};
  }
};

namespace services::core {
namespace {

// Settings of other systems' windows (the Dock's badge and progress, window effects, the title
// bar's style after creation): checked like any argument, then left alone, as the window record's
// options that this platform cannot honour are.
template <class Value>
CommandSpec acceptedOnly() {
  // The page gets the same null as from a setting that took effect, so the answer does not show
  // that nothing changed.
  return windowValueCommand<Value>([](Window&, const Value&) -> Result { return nullptr; });
}

// One pair of limits from `set_min_size` or `set_max_size`; null lifts both.
template <auto Width, auto Height>
Result setSizeLimit(Window& window, const std::optional<SizeArgument>& size) {
  // Starts from the limits in force so that the other pair survives: `set_min_size` with a logical
  // 400 x 300 at scale 1.5 sets a minimum of 600 x 450 and leaves the maximum alone.
  platform::SizeConstraints limits = window.sizeConstraints();
  if (size) {
    const platform::PhysicalSize pixels = size->physical(window.scaleFactor());
    limits.*Width = pixels.width;
    limits.*Height = pixels.height;
  } else {
    limits.*Width = std::nullopt;
    limits.*Height = std::nullopt;
  }
  window.setSizeConstraints(limits);
  return nullptr;
}

// Unlike `setSizeLimit`, this replaces all four limits at once. Sending only `minWidth` therefore
// also lifts any earlier maximum and minimum height.
Result setSizeConstraints(Window& window, const SizeLimits& limits) {
  const double scale = window.scaleFactor();
  // Carries "no limit" through the conversion, so an empty limit does not turn into 0 pixels.
  auto pixels = [scale](const std::optional<PixelUnit>& unit) -> std::optional<std::uint32_t> {
    if (!unit) return std::nullopt;
    return unit->physical(scale);
  };
  window.setSizeConstraints({.minWidth = pixels(limits.minWidth),
                             .minHeight = pixels(limits.minHeight),
                             .maxWidth = pixels(limits.maxWidth),
                             .maxHeight = pixels(limits.maxHeight)});
  return nullptr;
}

// The icon is an image of the caller's registry or pixels given in place; the pixels must fill
// the image, for the system reads that many.
Result setIcon(Invocation& call, Window& window) {
  // Taken as raw JSON because the value comes in more than one form, and `readImage` needs the
  // caller's registry to resolve it. That registry is found through the call, which is why this is
  // a `windowCommand` and not a `windowValueCommand`.
  auto value = Arguments(call).required<PageJson>("value");
  if (!value) return std::unexpected(value.error());
  auto registry = callerRegistry(call);
  if (!registry) return std::unexpected(registry.error());
  auto image = readImage(*value, **registry);
  if (!image) return std::unexpected(image.error());
  // Four bytes a pixel, so 32 x 32 needs 4096. Widening the first factor makes the whole product
  // 64-bit; in 32 bits, 65536 x 65536 x 4 would wrap to 0.
  const std::uint64_t needed = std::uint64_t{(*image)->width()} * (*image)->height() * 4;
  // The size must match exactly, so surplus bytes are refused as well. The test for zero catches
  // an image without width or height, whose empty pixel data would otherwise match.
  if ((*image)->rgba().size() != needed || needed == 0) {
    return std::unexpected(fmt::format("the icon's {} bytes do not make {} x {} RGBA pixels",
                                       (*image)->rgba().size(), (*image)->width(),
                                       (*image)->height()));
  }
  window.setIcon({(*image)->rgba(), (*image)->width(), (*image)->height()});
  return nullptr;
}

}  // namespace

// Takes the table by value and hands it back enlarged, so it can wrap the other steps in a single
// expression. An optional value type marks a command that accepts null: the limits are lifted, and
// for attention, colour and theme an empty optional is passed to the window.
CommandTable withWindowSettings(CommandTable table) {
  using platform::Color;
  using platform::SizeConstraints;
  table.insert({
      {"set_min_size", windowValueCommand<std::optional<SizeArgument>>(
                           setSizeLimit<&SizeConstraints::minWidth, &SizeConstraints::minHeight>)},
      {"set_max_size", windowValueCommand<std::optional<SizeArgument>>(
                           setSizeLimit<&SizeConstraints::maxWidth, &SizeConstraints::maxHeight>)},
      {"set_size_constraints", windowValueCommand<SizeLimits>(setSizeConstraints)},
      {"set_icon", windowCommand(setIcon)},
      {"request_user_attention",
       windowValueCommand<std::optional<platform::AttentionRequest>>(
           thenNull([](Window& w, const auto& request) { w.requestUserAttention(request); }))},
      {"set_cursor_icon",
       windowValueCommand<CursorIcon>(thenNull(
           [](Window& w, const CursorIcon& icon) { w.setCursorIcon(std::string(icon.cssName)); }))},
      {"set_cursor_position",
       windowValueCommand<PositionArgument>(thenNull([](Window& w, const PositionArgument& at) {
         // Converted with the scale of the window the command targets, as for `set_position`.
         w.setCursorPosition(at.physical(w.scaleFactor()));
       }))},
      {"set_background_color",
       windowValueCommand<std::optional<Color>>(thenNull(
           [](Window& w, const std::optional<Color>& color) { w.setBackgroundColor(color); }))},
      {"set_theme", windowValueCommand<std::optional<platform::Theme>>(
                        thenNull([](Window& w, const auto& theme) { w.setTheme(theme); }))},
      {"set_badge_count", acceptedOnly<std::optional<std::int64_t>>()},
      {"set_badge_label", acceptedOnly<std::optional<std::string>>()},
      {"set_progress_bar", acceptedOnly<ProgressBarState>()},
      {"set_effects", acceptedOnly<std::optional<WindowEffects>>()},
      {"set_title_bar_style", acceptedOnly<std::string>()},
  });
  return table;
}

}  // namespace services::core
}  // namespace zora
