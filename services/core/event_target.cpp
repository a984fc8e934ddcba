/*
 * Translates event targets between the page's JSON and EventTarget, and decides which listeners an
 * emission reaches. One table gives each kind its name and says whether it carries a label;
 * reading and writing both use it, so the two directions agree. An emission's target first becomes
 * a filter through filterFor, and passes then applies that filter to one listener's target at a
 * time.
 */
#include "services/core/event_target.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <string_view>

#include "bridge/unknown_variant.h"

namespace zora {
namespace {

using Kind = EventTarget::Kind;

struct KindName {
  Kind kind;
  std::string_view name;
  // Decides whether the label member is required on reading and written on output.
  bool labelled;
};

constexpr std::array<KindName, 6> kKinds = {{
    {Kind::Any, "Any", false},
    {Kind::AnyLabel, "AnyLabel", true},
    {Kind::App, "App", false},
    {Kind::Window, "Window", true},
    {Kind::Webview, "Webview", true},
    {Kind::WebviewWindow, "WebviewWindow", true},
}};

const KindName& describe(Kind kind) {
  // The search result is dereferenced unchecked, so each kind a target can have needs a row in
  // kKinds.
  return *std::ranges::find(kKinds, kind, &KindName::kind);
}

}  // namespace

std::expected<EventTarget, std::string> JsonReader<EventTarget>::read(const PageJson& value) {
  if (!value.is_object()) return std::unexpected(invalidType(value, "internally tagged enum"));
  auto kindField = value.find("kind");
  if (kindField == value.end()) return std::unexpected("missing field `kind`");
  if (!kindField->is_string()) {
    return std::unexpected(invalidType(*kindField, "variant identifier"));
  }
  // get_ref throws on a value that is not a string, so the type check above has to come first.
  const auto& name = kindField->get_ref<const std::string&>();
  auto entry = std::ranges::find(kKinds, name, &KindName::name);
  if (entry == kKinds.end()) return std::unexpected(unknownVariant(name, kKinds | std::views::transform(&KindName::name)));
  // Any and App keep an empty label even if the page sent one, so two targets read as App never
  // differ by label.
  EventTarget target{entry->kind, {}};
  if (!entry->labelled) return target;
  auto labelField = value.find("label");
  if (labelField == value.end()) return std::unexpected("missing field `label`");
  auto label = readJson<std::string>(*labelField);
  if (!label) return std::unexpected(label.error());
  target.label = std::move(*label);
  return target;
}

nlohmann::ordered_json toJson(const EventTarget& target) {
  const KindName& entry = describe(target.kind);
  // The kind is written first and the label after it, because ordered_json keeps insertion order.
  nlohmann::ordered_json json = {{"kind", entry.name}};
  if (entry.labelled) json["label"] = target.label;
  return json;
}

namespace services::core {

// The listener kinds each emission kind reaches, for the emission's label.
TargetFilter filterFor(const EventTarget& target) {
  const std::string& label = target.label;
  switch (target.kind) {
    case Kind::Any:
      // No filter is not the same as an empty list, which would let through only listeners with
      // the target Any.
      return std::nullopt;
    case Kind::App:
      return std::vector<EventTarget>{{Kind::App, {}}};
    case Kind::AnyLabel:
      // An emission to AnyLabel main reaches listeners of all four labelled kinds on main, but no
      // App listener.
      return std::vector<EventTarget>{{Kind::AnyLabel, label},
                                      {Kind::Window, label},
                                      {Kind::Webview, label},
                                      {Kind::WebviewWindow, label}};
    case Kind::Window:
    case Kind::Webview:
    case Kind::WebviewWindow:
      // An emission to Window main reaches listeners on Window main and AnyLabel main, but not
      // those on Webview main.
      return std::vector<EventTarget>{{Kind::AnyLabel, label}, target};
  }
  return std::nullopt;
}

bool passes(const TargetFilter& filter, const EventTarget& listener) {
  if (!filter || listener.kind == Kind::Any) return true;
  return std::ranges::find(*filter, listener) != filter->end();
}

}  // namespace services::core
}  // namespace zora
