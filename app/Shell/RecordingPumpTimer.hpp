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

// Drives the application model while a recording runs or is paused: a precise timer beats 30
// times a second and, by the pump's rule, refreshes the model at 30 beats a second while the
// panel with its live meters is shown, 10 while it is hidden, 1 while paused. The timer exists
// only while the model records or is paused, and the beat count starts again with each
// recording. Each beat first runs `everyBeat` (the shell publishes the status item's screen
// there). Main thread only; the Qt timer beats also while menus and modal questions are open.
class RecordingPumpTimer {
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
  std::int64_t beats() const { return beats_; }
  // One beat, as the timer gives it; open for tests that count without waiting.
  void beat();

 private:
  void follow();
  void start();
  void stop();

  std::shared_ptr<AppRecording> model_;
  Hooks hooks_;
  std::unique_ptr<QTimer> timer_;
  std::int64_t beats_ = 0;
  base::Observation observation_;
};

}  // namespace tallowmere::app
