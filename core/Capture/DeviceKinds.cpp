#include "core/Capture/DeviceKinds.hpp"

#include <array>
#include <utility>

namespace tallowmere {
namespace {

template <typename Kind, std::size_t N>
std::optional<Kind> lookUp(const std::array<std::pair<Kind, std::string_view>, N>& table, std::string_view text) {
  for (const auto& [kind, raw] : table)
    if (raw == text) return kind;
  return std::nullopt;
}

template <typename Kind, std::size_t N>
std::string_view textOf(const std::array<std::pair<Kind, std::string_view>, N>& table, Kind kind) {
  for (const auto& [each, raw] : table)
    if (each == kind) return raw;
  return {};
}

constexpr std::array<std::pair<AudioDeviceKind, std::string_view>, 7> audioDeviceKinds{{
    {AudioDeviceKind::builtIn, "built_in"},
    {AudioDeviceKind::wired, "wired"},
    {AudioDeviceKind::bluetooth, "bluetooth"},
    {AudioDeviceKind::usb, "usb"},
    {AudioDeviceKind::virtualDevice, "virtual"},
    {AudioDeviceKind::other, "other"},
    {AudioDeviceKind::none, "none"},
}};

constexpr std::array<std::pair<RecordingSource, std::string_view>, 3> recordingSources{{
    {RecordingSource::microphone, "microphone"},
    {RecordingSource::system, "system"},
    {RecordingSource::file, "file"},
}};

constexpr std::array<std::pair<CameraKind, std::string_view>, 3> cameraKinds{{
    {CameraKind::builtIn, "built_in"},
    {CameraKind::external, "external"},
    {CameraKind::continuity, "continuity"},
}};

}  // namespace

std::string_view toText(AudioDeviceKind kind) { return textOf(audioDeviceKinds, kind); }
std::optional<AudioDeviceKind> audioDeviceKindFromText(std::string_view text) { return lookUp(audioDeviceKinds, text); }

std::string_view toText(RecordingSource source) { return textOf(recordingSources, source); }
std::optional<RecordingSource> recordingSourceFromText(std::string_view text) { return lookUp(recordingSources, text); }

std::string_view toText(CameraKind kind) { return textOf(cameraKinds, kind); }
std::optional<CameraKind> cameraKindFromText(std::string_view text) { return lookUp(cameraKinds, text); }

}  // namespace tallowmere
