#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Capture/ScreenQuality.hpp"
#include "core/Settings/ExportFormat.hpp"
#include "core/Settings/KeyValueStore.hpp"
#include "core/Settings/LibraryViewChoices.hpp"
#include "core/Settings/OpenAIKeyState.hpp"
#include "core/Settings/RecordingFolderBookmark.hpp"
#include "core/Settings/RecordingsSyncAnswer.hpp"
#include "core/Settings/SettingsKey.hpp"
#include "core/Settings/StoredFrame.hpp"
#include "core/Settings/StoredPoint.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Settings/TranscriptionTransportChoice.hpp"
#include "core/Settings/UpdateChannel.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The typed face of the person's stored choices: one property per key, each with a fixed type,
// default and stored form. Reading never fails (anything unreadable reads as the default);
// writing an absent value removes the key. Nothing is cached here: copies share the store, and
// the store answers from memory.
class Settings {
 public:
  static constexpr std::int64_t currentVersion = 19;

  // Performs the version step, which may write "settingsVersion" and nothing else.
  explicit Settings(std::shared_ptr<KeyValueStore> store);

  const std::shared_ptr<KeyValueStore>& store() const { return store_; }
  // The stored settings version, or the current one when none is stored.
  std::int64_t version() const;
  bool wereWrittenByANewerBuild() const { return newerBuild_; }
  bool needsMarkdownCopyMigration() const { return markdownCopyMigration_; }

  // Removes every key, "settingsVersion" included, so that the next Settings starts afresh.
  static void eraseAll(KeyValueStore& store);

  std::optional<TranscriptionEngine> engine() const;
  void setEngine(std::optional<TranscriptionEngine> value);
  std::string userName() const;
  void setUserName(const std::string& value);
  OpenAIKeyState openAIKeyState() const;
  void setOpenAIKeyState(OpenAIKeyState value);
  std::optional<base::Bytes> transcriptsFolderBookmark() const;
  void setTranscriptsFolderBookmark(const std::optional<base::Bytes>& value);
  std::vector<RecordingFolderBookmark> recordingFolders() const;
  void setRecordingFolders(const std::vector<RecordingFolderBookmark>& value);

  bool microphoneOn() const { return flag(SettingsKey::microphoneOn, true); }
  void setMicrophoneOn(bool value) { setFlag(SettingsKey::microphoneOn, value); }
  bool systemAudioOn() const { return flag(SettingsKey::systemAudioOn, true); }
  void setSystemAudioOn(bool value) { setFlag(SettingsKey::systemAudioOn, value); }
  bool hasReceivedSystemAudio() const { return flag(SettingsKey::hasReceivedSystemAudio, false); }
  void setHasReceivedSystemAudio(bool value) { setFlag(SettingsKey::hasReceivedSystemAudio, value); }
  bool firstLaunchDone() const { return flag(SettingsKey::firstLaunchDone, false); }
  void setFirstLaunchDone(bool value) { setFlag(SettingsKey::firstLaunchDone, value); }

  std::optional<StoredPoint> meetingDetailsWindowOrigin() const;
  void setMeetingDetailsWindowOrigin(const std::optional<StoredPoint>& value);
  // One of 1, 2, 3, 4, 6, 8 or 12; anything else stored reads 4. Written unchecked.
  std::int64_t maximumRecordingHours() const;
  void setMaximumRecordingHours(std::int64_t value);
  std::optional<StoredFrame> libraryWindowFrame() const;
  void setLibraryWindowFrame(const std::optional<StoredFrame>& value);

  bool markdownCopyOn() const { return flag(SettingsKey::markdownCopyOn, false); }
  void setMarkdownCopyOn(bool value) { setFlag(SettingsKey::markdownCopyOn, value); }
  bool showDayHeadings() const { return flag(SettingsKey::showDayHeadings, false); }
  void setShowDayHeadings(bool value) { setFlag(SettingsKey::showDayHeadings, value); }
  bool factsPaneShown() const { return flag(SettingsKey::factsPaneShown, true); }
  void setFactsPaneShown(bool value) { setFlag(SettingsKey::factsPaneShown, value); }
  FactsPaneView factsPaneView() const;
  void setFactsPaneView(FactsPaneView value);
  ExportFormat exportFormat() const;
  void setExportFormat(ExportFormat value);
  bool screenOn() const { return flag(SettingsKey::screenOn, false); }
  void setScreenOn(bool value) { setFlag(SettingsKey::screenOn, value); }
  bool videoPaneHidden() const { return flag(SettingsKey::videoPaneHidden, false); }
  void setVideoPaneHidden(bool value) { setFlag(SettingsKey::videoPaneHidden, value); }
  bool speakerLanesExpanded() const { return flag(SettingsKey::speakerLanesExpanded, true); }
  void setSpeakerLanesExpanded(bool value) { setFlag(SettingsKey::speakerLanesExpanded, value); }
  // A fraction, stored as whole ten-thousandths between 0 and 10000. NaN removes the key.
  std::optional<double> videoPaneHeight() const;
  void setVideoPaneHeight(std::optional<double> value);
  ScreenQuality screenQuality() const;
  void setScreenQuality(ScreenQuality value);
  bool exportIncludesRecording() const { return flag(SettingsKey::exportIncludesRecording, false); }
  void setExportIncludesRecording(bool value) { setFlag(SettingsKey::exportIncludesRecording, value); }
  bool loginItemRegisteredOnce() const { return flag(SettingsKey::loginItemRegisteredOnce, false); }
  void setLoginItemRegisteredOnce(bool value) { setFlag(SettingsKey::loginItemRegisteredOnce, value); }
  bool meetingWindowShown() const { return flag(SettingsKey::meetingWindowShown, true); }
  void setMeetingWindowShown(bool value) { setFlag(SettingsKey::meetingWindowShown, value); }
  bool cameraOn() const { return flag(SettingsKey::cameraOn, false); }
  void setCameraOn(bool value) { setFlag(SettingsKey::cameraOn, value); }
  std::optional<std::string> cameraDevice() const { return text(SettingsKey::cameraDevice); }
  void setCameraDevice(const std::optional<std::string>& value) { setText(SettingsKey::cameraDevice, value); }
  bool syncOn() const { return flag(SettingsKey::syncOn, false); }
  void setSyncOn(bool value) { setFlag(SettingsKey::syncOn, value); }
  std::optional<std::string> lastDailyStateDay() const { return text(SettingsKey::lastDailyStateDay); }
  void setLastDailyStateDay(const std::optional<std::string>& value) { setText(SettingsKey::lastDailyStateDay, value); }
  bool meetingAttendeesOpen() const { return flag(SettingsKey::meetingAttendeesOpen, true); }
  void setMeetingAttendeesOpen(bool value) { setFlag(SettingsKey::meetingAttendeesOpen, value); }
  bool meetingScreenshotsOpen() const { return flag(SettingsKey::meetingScreenshotsOpen, true); }
  void setMeetingScreenshotsOpen(bool value) { setFlag(SettingsKey::meetingScreenshotsOpen, value); }
  RecordingsSyncAnswer recordingsSyncAnswer() const;
  void setRecordingsSyncAnswer(RecordingsSyncAnswer value);
  // Never negative: a stored value below 1 reads 0, a negative value is written as 0.
  std::int64_t approvalsGiven() const { return count(SettingsKey::approvalsGiven); }
  void setApprovalsGiven(std::int64_t value) { setCount(SettingsKey::approvalsGiven, value); }
  std::int64_t approvalsReceived() const { return count(SettingsKey::approvalsReceived); }
  void setApprovalsReceived(std::int64_t value) { setCount(SettingsKey::approvalsReceived, value); }
  bool wholeExportIncludesRecordings() const { return flag(SettingsKey::wholeExportIncludesRecordings, true); }
  void setWholeExportIncludesRecordings(bool value) { setFlag(SettingsKey::wholeExportIncludesRecordings, value); }
  bool updatesOn() const { return flag(SettingsKey::updatesOn, true); }
  void setUpdatesOn(bool value) { setFlag(SettingsKey::updatesOn, value); }
  UpdateChannel updateChannel() const;
  void setUpdateChannel(UpdateChannel value);
  std::optional<std::string> updateChannelSince() const { return text(SettingsKey::updateChannelSince); }
  void setUpdateChannelSince(const std::optional<std::string>& value) {
    setText(SettingsKey::updateChannelSince, value);
  }
  std::optional<std::int64_t> lastRunBuild() const { return number(SettingsKey::lastRunBuild); }
  void setLastRunBuild(std::optional<std::int64_t> value) { setNumber(SettingsKey::lastRunBuild, value); }
  std::optional<std::int64_t> updatedFromBuild() const { return number(SettingsKey::updatedFromBuild); }
  void setUpdatedFromBuild(std::optional<std::int64_t> value) { setNumber(SettingsKey::updatedFromBuild, value); }
  bool updatesOffNoticeShown() const { return flag(SettingsKey::updatesOffNoticeShown, false); }
  void setUpdatesOffNoticeShown(bool value) { setFlag(SettingsKey::updatesOffNoticeShown, value); }
  std::optional<TranscriptionTransportChoice> transcriptionTransport() const;
  void setTranscriptionTransport(std::optional<TranscriptionTransportChoice> value);
  std::optional<marlowgate::Timestamp> reportsNotifiedThrough() const {
    return moment(SettingsKey::reportsNotifiedThrough);
  }
  void setReportsNotifiedThrough(const std::optional<marlowgate::Timestamp>& value) {
    setMoment(SettingsKey::reportsNotifiedThrough, value);
  }
  std::optional<marlowgate::Timestamp> lastUpdateCheckAt() const { return moment(SettingsKey::lastUpdateCheckAt); }
  void setLastUpdateCheckAt(const std::optional<marlowgate::Timestamp>& value) {
    setMoment(SettingsKey::lastUpdateCheckAt, value);
  }

 private:
  bool flag(SettingsKey key, bool fallback) const;
  void setFlag(SettingsKey key, bool value);
  std::optional<std::string> text(SettingsKey key) const;
  void setText(SettingsKey key, const std::optional<std::string>& value);
  std::optional<std::int64_t> number(SettingsKey key) const;
  void setNumber(SettingsKey key, std::optional<std::int64_t> value);
  std::int64_t count(SettingsKey key) const;
  void setCount(SettingsKey key, std::int64_t value);
  std::optional<marlowgate::Timestamp> moment(SettingsKey key) const;
  void setMoment(SettingsKey key, const std::optional<marlowgate::Timestamp>& value);
  std::optional<base::Bytes> bytes(SettingsKey key) const;
  void setBytes(SettingsKey key, const std::optional<base::Bytes>& value);

  std::shared_ptr<KeyValueStore> store_;
  bool newerBuild_ = false;
  bool markdownCopyMigration_ = false;
};

}  // namespace tallowmere
