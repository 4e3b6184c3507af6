/*
 * Turns the three device and source lists into their stored text and back through their
 * `EnumTexts` tables; `virtualDevice`, for one, is stored as "virtual", so changing a text there
 * changes the stored form.
 */
#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {

std::string_view toText(AudioDeviceKind kind) { return base::toText(kind); }
std::optional<AudioDeviceKind> audioDeviceKindFromText(std::string_view text) {
  return base::fromText<AudioDeviceKind>(text);
}

std::string_view toText(RecordingSource source) { return base::toText(source); }
std::optional<RecordingSource> recordingSourceFromText(std::string_view text) {
  return base::fromText<RecordingSource>(text);
}

std::string_view toText(CameraKind kind) { return base::toText(kind); }
std::optional<CameraKind> cameraKindFromText(std::string_view text) { return base::fromText<CameraKind>(text); }

}  // namespace tallowmere
