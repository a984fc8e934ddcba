#pragma once
// Keeps the application's open files out of the programs it starts: between fork and exec,
// every descriptor above the standard streams is marked to close when the program loads.

namespace zora::services::shell {

// The close_range system call's shape, so that a test can stand in for a kernel without it.
using CloseRangeCall = int (*)(unsigned first, unsigned last, int flags);

// One past the highest descriptor the process may open. Call it before fork: it is not
// async-signal-safe.
int descriptorLimit();

// Marks every descriptor from `first` on to close on exec: with one close_range call where the
// kernel has one that can (Linux 5.11), else one by one below `limit`. Async-signal-safe.
void closeOnExecFrom(int first, int limit) noexcept;
void closeOnExecFrom(int first, int limit, CloseRangeCall closeRange) noexcept;

}  // namespace zora::services::shell
