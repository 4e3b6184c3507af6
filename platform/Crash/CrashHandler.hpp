#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tallowmere::platform {

// Catches this process's fatal signals (SEGV, BUS, ILL, FPE, ABRT, TRAP, SYS) and leaves a capture
// of the faulting thread's stack for the next launch to collect (core's CrashCapture is the
// format). Everything the signal handler needs is made ahead: the capture file is opened at
// install in "crash-pending/", the module table (file name, text ranges, GNU build id of every
// loaded object) is read into static storage, and the handler only walks the stack with libunwind,
// maps each address to its module and offset, and writes with write(2); then it restores the
// default action and raises the signal again, so the process still dies of it.
//
// Process-wide by nature: a signal handler can reach nothing but static storage. std::terminate
// and Qt's fatal messages already end in abort(), which this catches.
namespace CrashHandler {

// Once per process; false when the capture file cannot be made (then nothing is installed).
bool install(const std::filesystem::path& pendingFolder, std::string_view build);
// While off (the default) a crash writes nothing at all. Safe from any thread.
void setAllowed(bool allowed);
// Reads the module table again, for objects loaded since install (plug-ins).
void refreshModules();
// Gives the calling thread an alternate signal stack, so that a stack overflow is still caught.
// The main thread gets one at install.
void prepareThread();
// The file name of this run's capture in the pending folder; empty before install.
std::string captureName();
// At a clean exit: closes and deletes this run's capture file.
void finish();

// Sampling the main thread while it hangs. `watchMainThread` (on the main thread, after install)
// remembers it and installs the handler of a real-time signal that walks its stack into a fixed
// slot. A `HangCapture` is made off the main thread once a stall has gone on for two seconds: it
// opens a "kind hang" capture in the pending folder and keeps it whole after every sample, so a
// program killed during the hang is still reported at the next launch.
void watchMainThread();

class HangCapture {
 public:
  // None when the handler is not installed, crash reporting is off, or the file cannot be made.
  static std::unique_ptr<HangCapture> begin(double stalledSeconds);
  ~HangCapture();  // closes; the capture stays for the collector
  HangCapture(const HangCapture&) = delete;
  HangCapture& operator=(const HangCapture&) = delete;

  // One sample of the main thread's stack; false when it did not answer within a second.
  bool sample(double stalledSeconds);
  // The hang is over: its length and the end mark.
  void finish(double stalledSeconds);

 private:
  explicit HangCapture(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace CrashHandler
}  // namespace tallowmere::platform
