/*
 * Hands over from one process to the next across an update. The old process calls start(), which
 * passes its own process id on the command line; the new one reads it with earlierProcess() and
 * gives it to waitForEnd().
 */
#include "platform/Updates/Relaunch.hpp"

#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

extern char** environ;

namespace tallowmere::platform::Relaunch {

bool start(const std::filesystem::path& program) {
  const std::string path = program.string();
  // Process 4321 passes "--after-update=4321". The string is named because the argument array
  // needs writable storage that lives through the spawn.
  std::string named = std::string(argument) + std::to_string(::getpid());
  char* arguments[] = {const_cast<char*>(path.c_str()), named.data(), nullptr};
  pid_t child = 0;
  return ::posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) == 0;
}

std::optional<pid_t> earlierProcess(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view text = argv[i];
    if (!text.starts_with(argument)) continue;
    const auto number = text.substr(argument.size());
    pid_t process = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), process);
    // The whole rest must be a number: "4321x" and an empty value are passed over, as are 0, 1 and
    // negative ids, and the search goes on with the next argument.
    if (error == std::errc() && end == number.data() + number.size() && process > 1) return process;
  }
  return std::nullopt;
}

void waitForEnd(pid_t process) {
  const int descriptor = int(::syscall(SYS_pidfd_open, process, 0));
  if (descriptor < 0) return;  // gone already (or never ours to wait for)
  pollfd ready{descriptor, POLLIN, 0};
  // A pidfd becomes readable when its process ends. A signal can interrupt the poll earlier, so
  // only EINTR repeats it.
  while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
  ::close(descriptor);
}

}  // namespace tallowmere::platform::Relaunch
