#pragma once
// Evaluating scripts in a page from any thread: the script runs on the main thread in the web
// view with that label, if it still exists.

#include <string>

namespace zora {

class ScriptRunner {
 public:
  virtual ~ScriptRunner() = default;
  virtual void evaluate(const std::string& webviewLabel, std::string script) = 0;
};

}  // namespace zora
