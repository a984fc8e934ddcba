/*
 * Runs installation steps on the real file system while counting them by kind, and makes chosen
 * calls fail so that a test can stop an installation at an exact step. Each counted operation asks
 * injected() first; a matching fault returns its error and the real operation does not run,
 * otherwise the call is forwarded. Writers handed out by entryWriter() report back to the same
 * counters, so entry numbers run on across writers. Counts last as long as the object, so a fresh
 * object is needed for numbering to start again at one.
 */
#pragma once
// The real installation file system with faults injected: the n-th call of a chosen operation
// fails with a chosen system error instead of running.

#include <cerrno>
#include <map>
#include <system_error>
#include <utility>
#include <vector>

#include "services/updater/install_file_system.h"

namespace zora::services::updater::testing {

enum class Op { MakeWorkingDirectory, EntryWrite, Rename, Exchange, RemoveAll };

struct Fault {
  // A fault hits one call only; later calls of the same operation run normally unless they have a
  // fault of their own. The code must not be zero, because a zero error code tests as false and
  // the call would go ahead.
  Op op;
  int occurrence;  // 1 for the first call of `op`
  int code;        // errno
};

class FaultyFileSystem final : public InstallFileSystem {
 public:
  explicit FaultyFileSystem(std::vector<Fault> faults = {}) : faults_(std::move(faults)) {}

  // How often each operation was called, failed calls included.
  int calls(Op op) const {
    auto found = calls_.find(op);
    return found == calls_.end() ? 0 : found->second;
  }

  std::expected<std::filesystem::path, std::string> makeWorkingDirectory(
      const std::filesystem::path& parent, std::string_view prefix) override {
    if (auto fault = injected(Op::MakeWorkingDirectory)) return std::unexpected(fault.message());
    return real_.makeWorkingDirectory(parent, prefix);
  }

  std::expected<std::unique_ptr<tar::ExtractTarget>, std::string> entryWriter(
      const std::filesystem::path& root) override {
    // Making the writer is not counted. A failure here is a real one and is passed on unwrapped.
    auto writer = real_.entryWriter(root);
    if (!writer) return writer;
    return std::make_unique<FaultyTarget>(*this, std::move(*writer));
  }

  std::error_code rename(const std::filesystem::path& from,
                         const std::filesystem::path& to) override {
    if (auto fault = injected(Op::Rename)) return fault;
    return real_.rename(from, to);
  }

  std::error_code exchange(const std::filesystem::path& a,
                           const std::filesystem::path& b) override {
    if (auto fault = injected(Op::Exchange)) return fault;
    return real_.exchange(a, b);
  }

  std::error_code removeAll(const std::filesystem::path& path) override {
    if (auto fault = injected(Op::RemoveAll)) return fault;
    return real_.removeAll(path);
  }

 private:
  // Counts the call; the error to return instead of running it, if any.
  std::error_code injected(Op op) {
    // Counting before comparing makes the first call number 1 and includes calls that then fail.
    const int occurrence = ++calls_[op];
    for (const Fault& fault : faults_) {
      if (fault.op == op && fault.occurrence == occurrence) {
        // The system category gives the usual errno text, so ENOSPC reads "No space left on
        // device" on Linux.
        return {fault.code, std::system_category()};
      }
    }
    return {};
  }

  // Each entry written counts as one EntryWrite.
  class FaultyTarget final : public tar::ExtractTarget {
   public:
    FaultyTarget(FaultyFileSystem& owner, std::unique_ptr<tar::ExtractTarget> real)
        : owner_(owner), real_(std::move(real)) {}
    std::expected<void, std::string> makeDirectory(std::string_view path,
                                                   std::uint32_t permissions) override {
      if (auto fault = owner_.injected(Op::EntryWrite)) return std::unexpected(fault.message());
      return real_->makeDirectory(path, permissions);
    }
    std::expected<void, std::string> writeFile(const tar::FileEntry& entry,
                                               tar::FileContents& contents) override {
      if (auto fault = owner_.injected(Op::EntryWrite)) return std::unexpected(fault.message());
      return real_->writeFile(entry, contents);
    }
    std::expected<void, std::string> makeSymlink(std::string_view path,
                                                 std::string_view target) override {
      if (auto fault = owner_.injected(Op::EntryWrite)) return std::unexpected(fault.message());
      return real_->makeSymlink(path, target);
    }
    // Finishing is neither counted nor failed, so the EntryWrite count equals the number of
    // entries attempted.
    std::expected<void, std::string> finish() override { return real_->finish(); }

   private:
    // The writer counts through this reference, so it must not outlive the file system that made
    // it.
    FaultyFileSystem& owner_;
    std::unique_ptr<tar::ExtractTarget> real_;
  };

  SystemFileSystem real_;
  std::vector<Fault> faults_;
  std::map<Op, int> calls_;
};

}  // namespace zora::services::updater::testing
