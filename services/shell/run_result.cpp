/*
 * Runs the prepared program to its end and joins its exit status and its two converted outputs
 * into one JSON object, stopping at the first step that fails.
 */
#include "services/shell/run_result.h"

#include "bridge/json_text.h"
#include "services/shell/child_forwarding.h"

namespace zora::services::shell {

std::expected<std::string, std::string> runToResult(const PreparedProgram& prepared,
                                                    std::stop_token stop) {
  auto run = runToEnd(prepared.command, std::move(stop));
  if (!run) return std::unexpected(run.error());
  // A failed conversion discards the exit status too, although the program has already run.
  auto output = prepared.output.toJson(run->output);
  if (!output) return std::unexpected(output.error());
  auto error = prepared.output.toJson(run->error);
  if (!error) return std::unexpected(error.error());
  // The status must be a non-empty object, since the next key is appended after a comma.
  std::string result = jsonText(exitStatusJson(run->status));
  result.pop_back();  // the closing brace: the outputs follow
  return result + R"(,"stdout":)" + *output + R"(,"stderr":)" + *error + "}";
}

}  // namespace zora::services::shell
