#include "platform/Crash/NoCoreDumps.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tallowmere::platform::NoCoreDumps {

bool apply() {
  const rlimit none{0, 0};
  const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
  // No mapping kind is dumped: private and shared anonymous memory, file mappings, huge pages.
  bool filtered = false;
  const int filter = ::open("/proc/self/coredump_filter", O_WRONLY | O_CLOEXEC);
  if (filter >= 0) {
    filtered = ::write(filter, "0", 1) == 1;
    ::close(filter);
  }
  return limited && filtered;
}

}  // namespace tallowmere::platform::NoCoreDumps
