#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Formats/DeviceKinds.hpp"
#include "packages/formats/Seconds.hpp"

namespace tallowmere {

// The audio of a recording as its details tell it: one track per source, with the stretches
// that hold no sound and the devices it came from (`RecordingDetails::Track` and its parts).
// Every "at" and length is on the recording's own time line.

enum class RecordingAudioFormat { cafPCM16 };

// A stretch of a track without sound, and why.
struct RecordingSilence {
  enum class Cause {
    lateFirstSound,
    sourceOff,
    sourceRestart,
    deviceChange,
    nothingReceived,
    allZeros,
    sourceStopped,
    overrun,
    mergedGap,
  };
  marlowgate::Seconds at;
  marlowgate::Seconds length;
  Cause cause = Cause::nothingReceived;
  bool operator==(const RecordingSilence&) const = default;
};

// The device a track was taken from from `at` on.
struct RecordingDevice {
  using Kind = AudioDeviceKind;
  enum class Reason { fallback, retried };
  marlowgate::Seconds at;
  Kind kind = Kind::none;
  std::optional<Reason> reason;  // only when the session itself changed the device
  bool operator==(const RecordingDevice&) const = default;
};

struct RecordingTrack {
  RecordingSource source = RecordingSource::microphone;
  RecordingAudioFormat format = RecordingAudioFormat::cafPCM16;
  std::int64_t sampleRate = 0;
  std::int64_t channels = 1;
  marlowgate::Seconds length;
  std::vector<RecordingSilence> silences;  // sorted by `at`
  std::int64_t silencesOmittedCount = 0;
  marlowgate::Seconds silencesOmittedLength;
  std::vector<RecordingDevice> devices;
  bool operator==(const RecordingTrack&) const = default;
};

// The person turned a source on or off while recording.
struct RecordingSourceSwitch {
  marlowgate::Seconds at;
  RecordingSource source = RecordingSource::microphone;
  bool on = false;
  bool operator==(const RecordingSourceSwitch&) const = default;
};

}  // namespace tallowmere
