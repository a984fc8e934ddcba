#pragma once
// One message of a spawned program before it takes its page form: a line or chunk of output,
// an error text, or how the program ended.

#include <string>

#include "services/shell/program_process.h"

namespace zora::services::shell {

struct ChildEvent {
  enum class Kind { Stdout, Stderr, Error, Terminated };
  Kind kind;
  std::string data;   // the output's bytes, or the error text
  ExitStatus status;  // Terminated only
};

}  // namespace zora::services::shell
