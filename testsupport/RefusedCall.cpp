/*
 * Turns a RefusedCall into a seccomp filter, installs it on a short-lived thread and runs the body
 * there. The caller joins that thread before reading the result, so the body may use the caller's
 * locals.
 */
#include "testsupport/RefusedCall.hpp"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <thread>

namespace tallowmere::testsupport {

bool onAThreadRefusing(RefusedCall call, const std::function<void()>& body) {
#if defined(__x86_64__)
  constexpr std::uint32_t architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr std::uint32_t architecture = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  bool ran = false;
  std::thread([&] {
    // Jump counts are relative to the next instruction: another call number skips 3, over the
    // load, the flag test and the error, to the final allow.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call.number), 0, 3),
        // The low half of the argument, where every flag of these calls lies.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                 static_cast<std::uint32_t>(offsetof(seccomp_data, args) + call.argument * sizeof(std::uint64_t))),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, call.flags, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<std::uint32_t>(call.error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
    // The first prctl must precede the second, or the kernel denies an unprivileged thread its
    // filter.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
      return;
    body();
    ran = true;
  }).join();
  return ran;
}

// Argument 2, counted from 0, holds openat's flags, so opens without O_DIRECTORY still pass.
RefusedCall folderOpens() { return {__NR_openat, 2, O_DIRECTORY, EIO}; }

bool folderOpensAreRefused() {
  const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Nothing is closed after a failed open, so its errno reaches the comparison unchanged.
  if (fd >= 0) ::close(fd);
  return fd < 0 && errno == EIO;
}

}  // namespace tallowmere::testsupport
