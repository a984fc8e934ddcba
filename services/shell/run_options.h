#pragma once
// The page's options for running a program: external program or not, working folder,
// environment and the form of its output.

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json_read.h"

namespace zora::services::shell {

struct RunOptions {
  bool sidecar = false;
  std::optional<std::string> cwd;
  // The program starts with an empty environment ("env": null) instead of the application's.
  bool clearEnvironment = false;
  // Variables set on top of the inherited environment.
  std::map<std::string, std::string> environment;
  // Absent: UTF-8 text; "raw": bytes; any other text names an encoding.
  std::optional<std::string> encoding;
};

// The program's whole environment as "NAME=value" entries: the application's (unless cleared)
// with the options' variables set over it.
std::vector<std::string> environmentFor(const RunOptions& options);

}  // namespace zora::services::shell

namespace zora {

template <>
struct JsonReader<services::shell::RunOptions> {
  static std::expected<services::shell::RunOptions, std::string> read(const PageJson& value);
};

}  // namespace zora
