#pragma once

namespace tallowmere {

// What the current recording is doing, as the whole interface reads it: running or paused (each
// with the recording seconds so far, pauses excluded), or nothing at all.
struct RecordingActivity {
  enum class Kind { none, recording, paused };

  Kind kind = Kind::none;
  double elapsed = 0;  // meaningful only for recording and paused

  static RecordingActivity none() { return {}; }
  static RecordingActivity recording(double elapsed) { return {Kind::recording, elapsed}; }
  static RecordingActivity paused(double elapsed) { return {Kind::paused, elapsed}; }

  bool isRecordingOrPaused() const { return kind != Kind::none; }

  // The elapsed seconds of `none` are noise and never make two activities differ.
  friend bool operator==(const RecordingActivity& a, const RecordingActivity& b) {
    if (a.kind != b.kind) return false;
    return a.kind == Kind::none || a.elapsed == b.elapsed;
  }
};

}  // namespace tallowmere
