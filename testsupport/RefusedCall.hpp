#pragma once

#include <cstdint>
#include <functional>

namespace tallowmere::testsupport {

// A system call the kernel refuses on one thread, as a failing disk or a file system without a
// feature would: the call numbered `number` fails with `error` whenever its argument at
// `argument` (0 to 5) has any of the bits of `flags`.
struct RefusedCall {
  long number;
  unsigned argument;
  std::uint32_t flags;
  int error;
};

// Runs `body` on a thread of its own on which `call` is refused; the filter lives and dies with
// that thread, the rest of the process is untouched. Answers false, having run nothing, where
// the kernel takes no system call filters. `body` should first check that the call is refused.
bool onAThreadRefusing(RefusedCall call, const std::function<void()>& body);

// Opens of a folder fail with EIO, as on a disk that fails under the program: no folder can be
// flushed.
RefusedCall folderOpens();
// Whether opening a folder fails so on this thread: the first check of a body run with `folderOpens`.
bool folderOpensAreRefused();

}  // namespace tallowmere::testsupport
