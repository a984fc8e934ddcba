#pragma once
// The window or web view a command acts on: the one its present, non-empty `label` names, else
// the caller's own.

#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge/arguments.h"
#include "bridge/invocation.h"
#include "platform/window.h"

namespace zora::services::core {

// Fails with "window not found" when no window has the label. Main thread only.
std::expected<platform::Window*, std::string> targetWindow(Invocation& call);
// Fails with "webview not found" when no web view has the label. Main thread only.
std::expected<platform::WebView*, std::string> targetWebview(Invocation& call);

using CommandResult = std::expected<nlohmann::ordered_json, std::string>;

// A command on its target: `fn(call, target)` gives the answer. Windows and web views are touched
// on the main thread only, and every state is read at the moment of the call.
template <auto Resolve, class Fn>
CommandSpec targetCommand(Fn fn) {
  return valueCommand(CommandThread::Main, [fn = std::move(fn)](Invocation& call) -> CommandResult {
    auto target = Resolve(call);
    if (!target) return std::unexpected(target.error());
    return fn(call, **target);
  });
}

// An action with no further arguments, answered with null.
template <class Target, class Fn>
auto answeringNull(Fn act) {
  return [act = std::move(act)](Invocation&, Target& target) -> CommandResult {
    act(target);
    return nullptr;
  };
}

template <class Fn>
CommandSpec windowCommand(Fn fn) {
  return targetCommand<targetWindow>(std::move(fn));
}

template <class Fn>
CommandSpec webviewCommand(Fn fn) {
  return targetCommand<targetWebview>(std::move(fn));
}

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// A window command with the one argument `value` of type `Value`; when `Value` is an optional,
// a missing or null value reads as nullopt. `fn(window, value)` gives the answer.
template <class Value, class Fn>
CommandSpec windowValueCommand(Fn fn) {
  return windowCommand(
      [fn = std::move(fn)](Invocation& call, platform::Window& window) -> CommandResult {
        Arguments args(call);
        auto value = [&] {
          if constexpr (kIsOptional<Value>) {
            return args.optional<typename Value::value_type>("value");
          } else {
            return args.required<Value>("value");
          }
        }();
        if (!value) return std::unexpected(value.error());
        return fn(window, *value);
      });
}

// An action on a target with a value, answered with null.
template <class Fn>
auto thenNull(Fn act) {
  return [act = std::move(act)](auto& target, const auto& value) -> CommandResult {
    act(target, value);
    return nullptr;
  };
}

}  // namespace zora::services::core
