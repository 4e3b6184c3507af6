#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/EnumText.hpp"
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

// ---- the stored texts of the closed lists ----

template <>
struct base::EnumTexts<tallowmere::RecordingAudioFormat> {
  using E = tallowmere::RecordingAudioFormat;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::cafPCM16, "caf_pcm16"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingSilence::Cause> {
  using E = tallowmere::RecordingSilence::Cause;
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::lateFirstSound, "late_first_sound"},
                                                                               {E::sourceOff, "source_off"},
                                                                               {E::sourceRestart, "source_restart"},
                                                                               {E::deviceChange, "device_change"},
                                                                               {E::nothingReceived, "nothing_received"},
                                                                               {E::allZeros, "all_zeros"},
                                                                               {E::sourceStopped, "source_stopped"},
                                                                               {E::overrun, "overrun"},
                                                                               {E::mergedGap, "merged_gap"}});
};

template <>
struct base::EnumTexts<tallowmere::RecordingDevice::Reason> {
  using E = tallowmere::RecordingDevice::Reason;
  static constexpr auto cases =
      std::to_array<std::pair<E, std::string_view>>({{E::fallback, "fallback"}, {E::retried, "retried"}});
};
