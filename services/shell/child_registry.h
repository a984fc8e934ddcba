#pragma once
// The spawned programs of one application that the page can still write to and kill, by process
// id. The table's mutex is held only to insert, find or remove an entry; a write to a program's
// input holds that program's own lock, so a program that does not read cannot hold up the rest.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "services/shell/program_process.h"
#include "support/unique_fd.h"

namespace zora::services::shell {

class ChildRegistry {
 public:
  void add(std::shared_ptr<ChildProcess> process, UniqueFd input);
  // Forgets the program without ending it (it has ended on its own).
  void remove(std::uint32_t pid);

  // Writes all the bytes to the program's input; an unregistered id does nothing. Fails with the
  // system's message.
  std::expected<void, std::string> writeInput(std::uint32_t pid,
                                              std::span<const std::uint8_t> bytes);
  // Removes the program and kills it; an unregistered id does nothing.
  std::expected<void, std::string> kill(std::uint32_t pid);
  // Removes and kills every program, ignoring failures.
  void killAll();

 private:
  struct Input {
    std::mutex mutex;
    UniqueFd fd;
  };
  struct Entry {
    std::shared_ptr<ChildProcess> process;
    std::shared_ptr<Input> input;
  };

  std::mutex mutex_;
  std::map<std::uint32_t, Entry> children_;
};

}  // namespace zora::services::shell
