#pragma once

#include <memory>
#include <optional>

namespace tallowmere {

class CaptureEngine;
class SleepGuard;

// What a recording needs from outside: the capture engine, the guard that keeps the computer
// awake, and the switches a test or a debug build sets in place of the usual values.
struct RecordingEnvironment {
  struct BitRates {
    int average = 0;  // bits per second
    int peak = 0;
    bool operator==(const BitRates&) const = default;
  };

  std::shared_ptr<CaptureEngine> capture;
  std::shared_ptr<SleepGuard> sleepGuard;
  std::optional<BitRates> screenBitRateOverride;
  double countdownSeconds = 60;
  bool recordingWritesOnItsOwn = false;
  std::optional<double> maximumLengthOverrideSeconds;
  bool logsMicrophoneLevel = false;
};

}  // namespace tallowmere
