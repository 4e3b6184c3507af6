#include "testsupport/PrivateBusDaemon.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tallowmere::testsupport {

namespace {

constexpr int addressDescriptor = 3;

// Reads the daemon's first line, its address, from `descriptor`; empty when it closes first or says
// nothing for a minute (a busy machine starts it in well under a second).
std::string readAddress(int descriptor) {
  std::string line;
  char byte = 0;
  pollfd waiting{descriptor, POLLIN, 0};
  while (::poll(&waiting, 1, 60'000) == 1 && ::read(descriptor, &byte, 1) == 1) {
    if (byte == '\n') return line;
    line += byte;
  }
  return {};
}

void endChild(pid_t child) {
  ::kill(child, SIGTERM);
  ::waitpid(child, nullptr, 0);
}

}  // namespace

bool tieToTestProcess(pid_t testProcess, int lastKept) {
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != testProcess) return false;
  ::close_range(static_cast<unsigned>(lastKept) + 1, ~0U, 0);
  return true;
}

std::unique_ptr<PrivateBusDaemon> PrivateBusDaemon::start() {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return nullptr;
  const pid_t test = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls that are safe between fork and exec in a process with threads.
    if (::dup2(pipeEnds[1], addressDescriptor) < 0 || !tieToTestProcess(test, addressDescriptor)) ::_exit(126);
    const int nothing = ::open("/dev/null", O_RDWR);
    ::dup2(nothing, STDIN_FILENO);
    ::dup2(nothing, STDOUT_FILENO);
    ::dup2(nothing, STDERR_FILENO);
    if (nothing > addressDescriptor) ::close(nothing);
    ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=3", nullptr);
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  if (child < 0) {
    ::close(pipeEnds[0]);
    return nullptr;
  }
  std::string address = readAddress(pipeEnds[0]);
  ::close(pipeEnds[0]);
  if (address.empty()) {
    endChild(child);
    return nullptr;
  }
  return std::unique_ptr<PrivateBusDaemon>(new PrivateBusDaemon(std::move(address), child));
}

PrivateBusDaemon::~PrivateBusDaemon() { endChild(pid_); }

}  // namespace tallowmere::testsupport
