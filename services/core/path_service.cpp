/*
 * Answers the page's path commands: a handler reads its arguments, calls the lexical functions of
 * the nested `path` namespace and returns their result as JSON, or the first error as text. Only
 * `resolve_directory` and `resolve` look beyond their arguments, at the platform's base
 * directories and at the process's working directory. Some lexical functions return views into the
 * argument string, so their results are copied before that string goes away.
 */
#include "services/core/path_service.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

#include "bridge/arguments.h"
#include "bridge/page_template.h"
#include "page/scripts.h"
#include "platform/base_directories.h"
#include "services/core/path_components.h"
#include "services/core/path_normalization.h"

namespace zora {

// The `directory` argument: the number of a base directory.
template <>
struct JsonReader<platform::BaseDirectory> {
  static std::expected<platform::BaseDirectory, std::string> read(const PageJson& value) {
    auto number = readJson<std::uint16_t>(value);
    if (!number) return std::unexpected(number.error());
    // Must come before the cast: 0 or a number above the count fits 16 bits but stands for no base
    // directory.
    if (*number < 1 || *number > platform::kBaseDirectoryCount) {
      return std::unexpected(
          fmt::format("invalid value: integer `{}`, expected a base directory from 1 to {}",
                      *number, platform::kBaseDirectoryCount));
    }
    return static_cast<platform::BaseDirectory>(*number);
  }
};

namespace services::core {
namespace {

using nlohmann::json;
using Result = std::expected<json, std::string>;

Result resolveDirectory(Invocation& call) {
  Arguments args(call);
  auto directory = args.required<platform::BaseDirectory>("directory");
  if (!directory) return std::unexpected(directory.error());
  auto tail = args.optional<std::string>("path");
  if (!tail) return std::unexpected(tail.error());
  auto base = platform::baseDirectory(*directory, call.app.directories());
  if (!base) return std::unexpected(base.error());
  if (!*tail) return base->string();
  // Leading "/" characters of the tail are dropped, so "/a" below "/base" gives "/base/a". The
  // result is joined but not normalized.
  return path::appendBelow(base->string(), **tail);
}

Result resolve(Invocation& call) {
  auto elements = Arguments(call).required<std::vector<std::string>>("paths");
  if (!elements) return std::unexpected(elements.error());
  std::error_code error;
  // The error_code overload turns a failure into a returned text instead of an exception. The
  // directory is read even when an absolute element will replace it.
  const auto cwd = std::filesystem::current_path(error);
  if (error) return std::unexpected("failed to read current dir: " + error.message());
  // From "/home/u", the elements "a" and "../b" give "/home/u/a/../b", normalized to "/home/u/b".
  return path::resolve(cwd.string(), *elements);
}

Result join(Invocation& call) {
  auto elements = Arguments(call).required<std::vector<std::string>>("paths");
  if (!elements) return std::unexpected(elements.error());
  return path::join(*elements);
}

// A command of one `path` argument answered by `answer`.
template <class Fn>
CommandSpec onePath(Fn answer) {
  // `answer` is copied into the command, and the string it receives lives only for the call, so
  // its result must own its text.
  return valueCommand(CommandThread::Main, [answer](Invocation& call) -> Result {
    auto text = Arguments(call).required<std::string>("path");
    if (!text) return std::unexpected(text.error());
    return answer(*text);
  });
}

// A part of a path, or the refusal when the path has none.
Result partOr(std::optional<std::string_view> part, const char* refusal) {
  if (!part) return std::unexpected(refusal);
  // The view points into the caller's argument; the copy lets the answer outlive it.
  return std::string(*part);
}

Result basename(Invocation& call) {
  Arguments args(call);
  auto text = args.required<std::string>("path");
  if (!text) return std::unexpected(text.error());
  auto ext = args.optional<std::string>("ext");
  if (!ext) return std::unexpected(ext.error());
  auto name = path::fileName(*text);
  if (!name) return std::unexpected("path does not have a basename");
  // A plain text comparison, with no dot implied: "a.txt" becomes "a" with ".txt" but "a." with
  // "txt".
  if (*ext && name->ends_with(**ext)) name->remove_suffix((*ext)->size());
  return std::string(*name);
}

class PathService final : public ServicePlugin {
 public:
  PathService() : ServicePlugin("path") {}

  const CommandTable& commands() const override {
    using enum CommandThread;
    // Built on the first call and shared by all instances, which works because no entry captures
    // `this`.
    static const CommandTable kCommands = {
        {"resolve_directory", valueCommand(Main, resolveDirectory)},
        {"resolve", valueCommand(Main, resolve)},
        {"normalize",
         onePath([](const std::string& text) -> Result { return path::normalize(text); })},
        {"join", valueCommand(Main, join)},
        {"dirname", onePath([](const std::string& text) {
           return partOr(path::parent(text), "path does not have a parent");
         })},
        {"extname", onePath([](const std::string& text) {
           return partOr(path::extension(text), "path does not have an extension");
         })},
        {"basename", valueCommand(Main, basename)},
        {"is_absolute",
         onePath([](const std::string& text) -> Result { return path::isAbsolute(text); })},
    };
    return kCommands;
  }

  std::optional<std::string> pageScript() const override {
    return fillTemplate(page::scripts::kPathConstants, {{"__ZORA_TEMPLATE_PATH_SEP__", "/"},
                                                        {"__ZORA_TEMPLATE_PATH_DELIMITER__", ":"}});
  }
};

}  // namespace

std::unique_ptr<ServicePlugin> makePathService() {
  return std::make_unique<PathService>();
}

}  // namespace services::core
}  // namespace zora
