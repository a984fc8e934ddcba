// Programs started detached inherit none of the application's files: only the standard streams
// (on /dev/null) reach them, also on kernels whose close_range cannot mark descriptors.

#include "services/shell/detached_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "services/shell/inherited_descriptors.h"

namespace zora::services::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A descriptor opened without close-on-exec, as a careless library would.
class InheritableFile {
 public:
  InheritableFile() : fd_(::open("/dev/null", O_RDONLY)) {}
  ~InheritableFile() { ::close(fd_); }
  InheritableFile(const InheritableFile&) = delete;
  InheritableFile& operator=(const InheritableFile&) = delete;
  int fd() const { return fd_; }
  bool closesOnExec() const { return (::fcntl(fd_, F_GETFD) & FD_CLOEXEC) != 0; }

 private:
  int fd_;
};

TEST(DetachedStart, TheProgramSeesOnlyTheStandardStreams) {
  InheritableFile inheritable;
  ASSERT_GE(inheritable.fd(), 3);
  std::string pattern = (fs::temp_directory_path() / "zora-detached-XXXXXX").string();
  const fs::path folder = ::mkdtemp(pattern.data());
  const fs::path listing = folder / "fds";
  // The shell lists its own descriptors; the file appears whole, by rename.
  const std::string script = "ls /proc/$$/fd > '" + listing.string() + ".part'; mv '" +
                             listing.string() + ".part' '" + listing.string() + "'";
  const std::string command[] = {"sh", "-c", script};
  ASSERT_TRUE(startDetached(command));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(listing) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(fs::exists(listing)) << "the program never wrote its listing";
  std::stringstream seen;
  seen << std::ifstream(listing).rdbuf();
  // The shell may hold descriptors of its own (dash keeps one at 10); what matters is that the
  // standard streams are there and nothing of ours came along.
  std::set<std::string> descriptors;
  for (std::string line; std::getline(seen, line);) descriptors.insert(line);
  for (const char* standard : {"0", "1", "2"}) EXPECT_TRUE(descriptors.contains(standard));
  EXPECT_FALSE(descriptors.contains(std::to_string(inheritable.fd())));
  fs::remove_all(folder);
}

int closeRangeFailingWith(int error) {
  errno = error;
  return -1;
}

TEST(InheritedDescriptors, WithoutAWorkingCloseRangeEachDescriptorIsMarked) {
  struct Kernel {
    const char* name;
    CloseRangeCall closeRange;
  };
  const Kernel kernels[] = {
      {"no close_range (ENOSYS)",
       [](unsigned, unsigned, int) { return closeRangeFailingWith(ENOSYS); }},
      {"no CLOSE_RANGE_CLOEXEC (EINVAL)",
       [](unsigned, unsigned, int) { return closeRangeFailingWith(EINVAL); }},
  };
  for (const Kernel& kernel : kernels) {
    SCOPED_TRACE(kernel.name);
    InheritableFile first, second;
    ASSERT_FALSE(first.closesOnExec());
    // Only this test's own descriptors, so the rest of the process is left as it is.
    const int from = std::min(first.fd(), second.fd());
    const int to = std::max(first.fd(), second.fd()) + 1;
    closeOnExecFrom(from, to, kernel.closeRange);
    EXPECT_TRUE(first.closesOnExec());
    EXPECT_TRUE(second.closesOnExec());
  }
}

}  // namespace
}  // namespace zora::services::shell
