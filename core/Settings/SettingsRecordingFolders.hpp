#pragma once

#include "core/Settings/RecordingFolderBookmark.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/Settings.hpp"

namespace tallowmere {

// The recording store's list of chosen folders, kept in the setting "recordingFolders".
class SettingsRecordingFolders final : public RecordingFolderList {
 public:
  explicit SettingsRecordingFolders(Settings settings) : settings_(std::move(settings)) {}
  std::vector<RecordingFolderBookmark> read() const override { return settings_.recording().recordingFolders(); }
  void write(const std::vector<RecordingFolderBookmark>& folders) override {
    settings_.recording().setRecordingFolders(folders);
  }

 private:
  Settings settings_;
};

}  // namespace tallowmere
