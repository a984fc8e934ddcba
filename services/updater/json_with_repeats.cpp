/*
 * Parses JSON text while a parser callback notes the keys that an object repeats, which the
 * finished value can no longer show. The callback keeps a stack of open containers, so an object's
 * repeats can be filed under its JSON pointer when it closes. Lookups must build their pointers
 * with the same childPointer escaping, or they find nothing.
 */
#include "services/updater/json_with_repeats.h"

namespace zora::services::updater {
namespace {

using nlohmann::json;

// One open object or array while the parser walks the text.
struct Container {
  bool isObject = false;
  std::string pointer;
  std::string key;        // the member being read, in an object
  std::size_t index = 0;  // the element being read, in an array
  std::map<std::string, int, std::less<>> keyCounts;
  std::vector<std::string> repeated;
};

class RepeatRecorder {
 public:
  explicit RepeatRecorder(std::map<std::string, std::vector<std::string>>& out) : out_(out) {}

  bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        open(event == json::parse_event_t::object_start);
        break;
      case json::parse_event_t::key:
        noteKey(parsed.get<std::string>());
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        close();
        break;
      case json::parse_event_t::value:
        elementDone();
        break;
    }
    return true;
  }

 private:
  void open(bool isObject) {
    std::string pointer;
    // The parent's current key or index is the new container's place, so the pointer has to be
    // built before the push.
    if (!open_.empty()) {
      const Container& parent = open_.back();
      pointer =
          childPointer(parent.pointer, parent.isObject ? parent.key : std::to_string(parent.index));
    }
    open_.push_back({.isObject = isObject, .pointer = std::move(pointer)});
  }

  void noteKey(std::string key) {
    Container& object = open_.back();
    // Only the second sighting is recorded, so a key given three times is still listed once.
    if (++object.keyCounts[key] == 2) object.repeated.push_back(key);
    object.key = std::move(key);
  }

  void close() {
    Container& done = open_.back();
    if (!done.repeated.empty()) out_.emplace(done.pointer, std::move(done.repeated));
    open_.pop_back();
    // The closed container is itself an element of its parent, and the parser sends no value event
    // for it. In [1,{"a":1,"a":2}] the 1 moves the index to 1, so the object's repeats land under
    // "/1".
    elementDone();
  }

  // A value inside an array moves the array on to its next element.
  void elementDone() {
    if (!open_.empty() && !open_.back().isObject) ++open_.back().index;
  }

  std::map<std::string, std::vector<std::string>>& out_;
  std::vector<Container> open_;
};

}  // namespace

std::span<const std::string> JsonWithRepeats::repeatsAt(const std::string& pointer) const {
  auto found = repeatedKeys.find(pointer);
  if (found == repeatedKeys.end()) return {};
  return found->second;
}

std::optional<JsonWithRepeats> parseJsonWithRepeats(std::string_view text) {
  JsonWithRepeats parsed;
  // The recorder writes through a reference because the library takes the callback by value. The
  // final false turns a syntax error into a discarded value instead of an exception.
  parsed.value = json::parse(text, RepeatRecorder(parsed.repeatedKeys), false);
  if (parsed.value.is_discarded()) return std::nullopt;
  return parsed;
}

std::string childPointer(const std::string& pointer, std::string_view key) {
  std::string out = pointer + "/";
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zora::services::updater
