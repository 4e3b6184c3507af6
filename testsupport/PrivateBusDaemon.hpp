#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tallowmere::testsupport {

// A session bus daemon of one test's own, started as a child of the test process. It ends when the
// test process ends, even when a test dies or never reaches its clean-up (a fixture kept for the
// whole process, a failed assertion, a crash), and it holds none of the test process's open files,
// so nothing the test opened stays open after it. Start it from a thread that lives as long as the
// daemon is needed: the kernel ends the daemon when the thread that started it ends.
class PrivateBusDaemon {
 public:
  // Nothing when the machine has no dbus-daemon or it gave no address within a minute.
  static std::unique_ptr<PrivateBusDaemon> start();
  ~PrivateBusDaemon();
  PrivateBusDaemon(const PrivateBusDaemon&) = delete;
  PrivateBusDaemon& operator=(const PrivateBusDaemon&) = delete;

  const std::string& address() const { return address_; }
  pid_t pid() const { return pid_; }

 private:
  PrivateBusDaemon(std::string address, pid_t pid) : address_(std::move(address)), pid_(pid) {}

  std::string address_;
  pid_t pid_;
};

// Makes the calling process, a child just forked by a test, end when the test process ends and
// drop every open file above `lastKept`. Answers false when the test process is already gone.
bool tieToTestProcess(pid_t testProcess, int lastKept = 2);

}  // namespace tallowmere::testsupport
