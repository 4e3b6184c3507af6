#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tallowmere::platform {

// SIGTERM (the session or service manager ending the program), SIGINT (Ctrl-C in the terminal
// that started it) and SIGHUP (that terminal closing) arrive as a callback on the Qt event loop
// instead of ending the process where it stands, so that a running recording is finished and
// written first. The signals are read from a signal file descriptor; for that they must be
// blocked in every thread, which only works when `blockInThisProcess` runs first thing in main,
// before any thread exists (threads inherit the mask they are made with).
class TerminationSignals {
 public:
  // Blocks the three signals in the calling thread and so in every thread made after it.
  static void blockInThisProcess();

  // On the thread of the Qt event loop. `received` runs there once per signal delivered.
  explicit TerminationSignals(std::function<void(int signal)> received);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the signal descriptor could not be made; the signals then keep their default end.
  bool isListening() const { return fd_ >= 0; }

 private:
  void read();

  std::function<void(int)> received_;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tallowmere::platform
