/*
 * Builds the shell command that replaces a bundle and picks the path where the old one waits
 * meanwhile; nothing is run or moved here.
 */
#include "services/updater/elevated_move.h"

#include <fmt/format.h>

#include "support/random.h"
#include "support/shell_quote.h"

namespace zora::services::updater {
namespace {

constexpr std::size_t kAsideSuffixLength = 6;

}  // namespace

std::string elevatedMoveCommand(const std::filesystem::path& bundle,
                                const std::filesystem::path& extracted,
                                const std::filesystem::path& aside) {
  const std::string b = shellQuote(bundle.string());
  const std::string e = shellQuote(extracted.string());
  const std::string a = shellQuote(aside.string());
  // If the first `mv` fails, the braces are skipped and the bundle is still in place. `|| true`
  // lets the command succeed even when the old bundle cannot be deleted. Doubled braces are fmt's
  // escape for single ones.
  return fmt::format(
      "mv -f {b} {a} && {{ if mv -f {e} {b}; then rm -rf {a} || true; "
      "else rm -rf {b}; mv -f {a} {b}; exit 1; fi; }}",
      fmt::arg("b", b), fmt::arg("e", e), fmt::arg("a", a));
}

std::expected<std::filesystem::path, std::string> elevatedAsidePath(
    const std::filesystem::path& bundle) {
  auto suffix = random::alphanumeric(kAsideSuffixLength);
  if (!suffix) return std::unexpected(suffix.error());
  // For `/Apps/Demo.app` this gives `/Apps/.Demo.app.previous-` and the random suffix.
  return bundle.parent_path() / ("." + bundle.filename().string() + ".previous-" + *suffix);
}

}  // namespace zora::services::updater
