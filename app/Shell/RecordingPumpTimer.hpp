#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/ChangeNotifier.hpp"

class QTimer;

namespace tallowmere {
class AppRecording;
}  // namespace tallowmere

namespace tallowmere::app {

// Drives the application model while a recording runs or is paused: beats come 30 times a second
// and, by the pump's rule, refresh the model at 30 beats a second while the panel with its live
// meters is shown, 1 while paused, and just after each turn of the recording's clock while the
// panel is hidden. The precise timer wakes only for the refreshes (it counts the beats between as
// passed), so a hidden panel costs the program one wake-up a second; `panelShown` brings the next
// beat at once. The timer exists
// only while the model records or is paused, and the beat count starts again with each
// recording. Each wake first runs `everyBeat` (the shell publishes the status item's screen
// there). Main thread only; the Qt timer beats also while menus and modal questions are open.
class RecordingPumpTimer {
  // The tests' way to its parts (app/Shell/tests/ShellParts.hpp).
  friend class RecordingPumpTimerParts;

 public:
  struct Hooks {
    std::function<bool()> panelIsShown;
    std::function<void()> everyBeat;
  };

  RecordingPumpTimer(std::shared_ptr<AppRecording> model, Hooks hooks);
  ~RecordingPumpTimer();
  RecordingPumpTimer(const RecordingPumpTimer&) = delete;
  RecordingPumpTimer& operator=(const RecordingPumpTimer&) = delete;

  bool isRunning() const;
  // One wake, as the timer gives it: the beats since the last one pass; open for tests that
  // count without waiting.
  void beat();
  // The panel with the live meters just opened: the next beat comes at once.
  void panelShown();

 private:
  void follow();
  void start();
  void stop();
  void planNextWake();

  std::shared_ptr<AppRecording> model_;
  Hooks hooks_;
  std::unique_ptr<QTimer> timer_;
  std::int64_t beats_ = 0;
  std::int64_t beatsPerWake_ = 1;
  bool wokeForClockTurn_ = false;  // the next wake was planned for the clock's turn
  base::Observation observation_;
};

}  // namespace tallowmere::app
