#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Capture/ScreenQuality.hpp"
#include "core/Settings/RecordingFolderBookmark.hpp"
#include "core/Settings/SettingsGroup.hpp"

namespace tallowmere {

// The choices of what a recording captures and where it is kept: microphone, the computer's
// own audio, screen and camera, the maximum length, the recordings folders.
class RecordingSettings : public SettingsGroup {
 public:
  using SettingsGroup::SettingsGroup;

  bool microphoneOn() const { return values_.flag(SettingsKey::microphoneOn, true); }
  void setMicrophoneOn(bool value) { values_.setFlag(SettingsKey::microphoneOn, value); }
  bool systemAudioOn() const { return values_.flag(SettingsKey::systemAudioOn, true); }
  void setSystemAudioOn(bool value) { values_.setFlag(SettingsKey::systemAudioOn, value); }
  bool hasReceivedSystemAudio() const { return values_.flag(SettingsKey::hasReceivedSystemAudio, false); }
  void setHasReceivedSystemAudio(bool value) { values_.setFlag(SettingsKey::hasReceivedSystemAudio, value); }
  // One of 1, 2, 3, 4, 6, 8 or 12; anything else stored reads 4. Written unchecked.
  std::int64_t maximumRecordingHours() const;
  void setMaximumRecordingHours(std::int64_t value);
  bool screenOn() const { return values_.flag(SettingsKey::screenOn, false); }
  void setScreenOn(bool value) { values_.setFlag(SettingsKey::screenOn, value); }
  ScreenQuality screenQuality() const;
  void setScreenQuality(ScreenQuality value);
  bool cameraOn() const { return values_.flag(SettingsKey::cameraOn, false); }
  void setCameraOn(bool value) { values_.setFlag(SettingsKey::cameraOn, value); }
  std::optional<std::string> cameraDevice() const { return values_.text(SettingsKey::cameraDevice); }
  void setCameraDevice(const std::optional<std::string>& value) { values_.setText(SettingsKey::cameraDevice, value); }
  std::vector<RecordingFolderBookmark> recordingFolders() const;
  void setRecordingFolders(const std::vector<RecordingFolderBookmark>& value);
};

}  // namespace tallowmere
