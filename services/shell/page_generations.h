#pragma once
// Which document a web view shows, as a number that changes whenever its page goes: a new
// document starts loading or the web view is destroyed. A stream made for one document stops
// delivering once the number has moved on, since that document's channels are gone.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace zora::services::shell {

class PageGenerations {
 public:
  std::uint64_t current(const std::string& webviewLabel) const {
    std::scoped_lock lock(mutex_);
    auto found = generations_.find(webviewLabel);
    return found == generations_.end() ? 0 : found->second;
  }

  void pageGone(const std::string& webviewLabel) {
    std::scoped_lock lock(mutex_);
    ++generations_[webviewLabel];
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t> generations_;
};

}  // namespace zora::services::shell
