#pragma once

#include <optional>
#include <string_view>

#include "base/EnumText.hpp"

namespace tallowmere {

// The closed lists that cross the capture seam and are also stored in a recording's details.
// They live at namespace scope so that the capture interfaces do not need the whole details
// document; the details records name them as their nested kinds
// (`RecordingDetails::Device::Kind` is `AudioDeviceKind`, `RecordingDetails::Source` is
// `RecordingSource`, `RecordingDetails::Camera::Device::Kind` is `CameraKind`).

// What kind of audio device a track was recorded from (an input for the microphone, the
// default output for the computer's own audio). `none` means no device at all.
enum class AudioDeviceKind { builtIn, wired, bluetooth, usb, virtualDevice, other, none };

std::string_view toText(AudioDeviceKind kind);
std::optional<AudioDeviceKind> audioDeviceKindFromText(std::string_view text);

// Which audio source a lane and its track hold.
enum class RecordingSource { microphone, system, file };

std::string_view toText(RecordingSource source);
std::optional<RecordingSource> recordingSourceFromText(std::string_view text);

// What kind of camera a picture comes from.
enum class CameraKind { builtIn, external, continuity };

std::string_view toText(CameraKind kind);
std::optional<CameraKind> cameraKindFromText(std::string_view text);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::AudioDeviceKind> {
  using E = tallowmere::AudioDeviceKind;
  static constexpr std::array<std::pair<E, std::string_view>, 7> cases{{
      {E::builtIn, "built_in"},
      {E::wired, "wired"},
      {E::bluetooth, "bluetooth"},
      {E::usb, "usb"},
      {E::virtualDevice, "virtual"},
      {E::other, "other"},
      {E::none, "none"},
  }};
};

template <>
struct base::EnumTexts<tallowmere::RecordingSource> {
  using E = tallowmere::RecordingSource;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::microphone, "microphone"}, {E::system, "system"}, {E::file, "file"}}};
};

template <>
struct base::EnumTexts<tallowmere::CameraKind> {
  using E = tallowmere::CameraKind;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::builtIn, "built_in"}, {E::external, "external"}, {E::continuity, "continuity"}}};
};
