#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "packages/events/EventDocumentation.hpp"
#include "packages/events/EventValue.hpp"
#include "packages/logging/FixedText.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// One usage event of this application: a closed vocabulary of 98 kinds. A component builds the
// event where the thing happened and hands it to the environment's record operation once. Events
// carry nothing personal: counts, flags, words of the lists in EventWords and identifiers the
// application made. Names, property names and words are the wire vocabulary the service receives.
class TallowmereEvent {
 public:
  // One kind per event, in the order the vocabulary documents list them.
  enum class Kind {
    appOpened,
    recordingStarted,
    recordingFinished,
    recordingDiscarded,
    recordingLimitReached,
    attendeesAdded,
    markMade,
    transcriptionStarted,
    transcriptionCompleted,
    transcriptionFailed,
    voicesNamed,
    transcriptSaved,
    settingChanged,
    featureUsed,
    diagnosticsSaved,
    errorShown,
    storeRebuilt,
    recordingDeleted,
    speakerNamed,
    markdownCopyWritten,
    turnReassigned,
    transcriptJumped,
    exportStopped,
    screenRecordingStopped,
    videoPaneToggled,
    speakersReset,
    loginItemChanged,
    screenQualityChanged,
    recordImported,
    meetingWindowShown,
    meetingWindowClosed,
    screenshotTaken,
    imageOpened,
    imageAdded,
    imageRemoved,
    stillSaved,
    screenRecordingRemoved,
    cameraRecordingStopped,
    cameraRecordingRemoved,
    transcriptionRetried,
    dayHeadingsChanged,
    videoPaneResized,
    turnsSelected,
    transcriptCopied,
    peopleScreenOpened,
    seriesScreenOpened,
    personDeleted,
    personMerged,
    recordEdited,
    recordsMerged,
    accountSignedIn,
    accountSignedOut,
    accountDeleted,
    syncTurnedOn,
    syncTurnedOff,
    syncCompleted,
    syncFailed,
    dailyState,
    recordOpened,
    termsAccepted,
    usageReportingTurnedOff,
    recoveryKeyShown,
    recoveryKeyReplaced,
    recordingSent,
    recordingDownloaded,
    downloadedRecordingsRemoved,
    recordingsSyncAnswered,
    deviceApprovalRequested,
    deviceApproved,
    deviceApprovalShown,
    deviceApprovalAnswered,
    acknowledgementsOpened,
    webOpened,
    recordShared,
    shareEncrypted,
    shareWithdrawn,
    standingShareRequested,
    standingShareAgreed,
    standingSharePaused,
    standingShareStopped,
    recordSharedAutomatically,
    updateOffered,
    updateDeclined,
    updateInstalled,
    updateRequired,
    updateChecked,
    deletionQuestionAnswered,
    reportOpened,
    reportSubmitted,
    reportFailed,
    reportAbandoned,
    reportScreenshotTaken,
    reportImageDropped,
    reportRecordingMade,
    myReportsOpened,
    reportPageOpened,
    reportMessageAdded,
    reportWithdrawn,
  };
  static constexpr std::size_t kindCount = 98;
  static constexpr std::int64_t vocabularyVersion = 8;
  static const std::array<Kind, kindCount>& allKinds();
  // The event's name, written in the source; also what a log line names an event by.
  static marlowgate::FixedText nameLiteral(Kind kind);

  static TallowmereEvent appOpened(bool signedIn, bool syncOn, usage::EngineWord engine, bool openedAtLogin);
  static TallowmereEvent recordingStarted(usage::RecordedSources sources, const base::UUID& recordID);
  static TallowmereEvent recordingFinished(usage::LengthBucket length, std::int64_t minutes,
                                           const base::UUID& recordID);
  static TallowmereEvent recordingDiscarded(std::int64_t minutes);
  static TallowmereEvent recordingLimitReached(usage::LimitOutcome outcome, usage::LengthBucket length);
  static TallowmereEvent attendeesAdded(usage::AttendeeMethod method, std::int64_t count, usage::AttendeePlace where);
  static TallowmereEvent markMade(std::int64_t level);
  static TallowmereEvent transcriptionStarted(usage::EngineWord engine, usage::LengthBucket length,
                                              std::int64_t audioMinutes, const base::UUID& recordID);
  static TallowmereEvent transcriptionCompleted(usage::EngineWord engine, usage::LengthBucket length,
                                                usage::LengthBucket duration, std::int64_t audioMinutes,
                                                const base::UUID& recordID, std::int64_t seconds);
  static TallowmereEvent transcriptionFailed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing,
                                             usage::EngineWord engine, const base::UUID& recordID);
  static TallowmereEvent voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left);
  static TallowmereEvent transcriptSaved(usage::EngineWord engine, usage::SaveTiming timing);
  static TallowmereEvent settingChanged(usage::ChangedSetting setting);
  static TallowmereEvent featureUsed(usage::UsedFeature feature, usage::EntryMethod entry);
  static TallowmereEvent diagnosticsSaved();
  static TallowmereEvent errorShown(ErrorCode code);
  static TallowmereEvent storeRebuilt(usage::StoreRebuildReason reason, std::int64_t records);
  static TallowmereEvent recordingDeleted(std::int64_t count);
  static TallowmereEvent speakerNamed(usage::NamingMethod method);
  static TallowmereEvent markdownCopyWritten(usage::CopyReason reason, usage::CopyOutcome outcome);
  static TallowmereEvent turnReassigned(usage::ReassignTarget to, bool voiceMade);
  static TallowmereEvent transcriptJumped(usage::JumpSource from);
  static TallowmereEvent exportStopped(usage::ExportStopReason reason, std::int64_t records);
  static TallowmereEvent screenRecordingStopped(usage::ScreenStopReason reason);
  static TallowmereEvent videoPaneToggled(bool shown);
  static TallowmereEvent speakersReset(std::int64_t before, std::int64_t after);
  static TallowmereEvent loginItemChanged(bool on);
  static TallowmereEvent screenQualityChanged(usage::ScreenQualityWord choice);
  static TallowmereEvent recordImported(usage::ImportedKind kind, usage::LengthBucket length, std::int64_t minutes,
                                        const base::UUID& recordID);
  static TallowmereEvent meetingWindowShown(usage::MeetingWindowShowing how);
  static TallowmereEvent meetingWindowClosed();
  static TallowmereEvent screenshotTaken(std::int64_t count);
  static TallowmereEvent imageOpened(usage::ImageKind kind);
  static TallowmereEvent imageAdded(usage::ImageAdding how, usage::ImageKind kind);
  static TallowmereEvent imageRemoved(usage::ImageKind kind);
  static TallowmereEvent stillSaved(std::int64_t count);
  static TallowmereEvent screenRecordingRemoved(usage::LengthBucket length, usage::SizeBucket size);
  static TallowmereEvent cameraRecordingStopped(usage::CameraStopReason reason);
  static TallowmereEvent cameraRecordingRemoved();
  static TallowmereEvent transcriptionRetried(usage::RetrySource from);
  static TallowmereEvent dayHeadingsChanged(bool on);
  static TallowmereEvent videoPaneResized(std::int64_t percent);
  static TallowmereEvent turnsSelected(std::int64_t count);
  static TallowmereEvent transcriptCopied(usage::CopyScope scope, std::int64_t turns);
  static TallowmereEvent peopleScreenOpened();
  static TallowmereEvent seriesScreenOpened();
  static TallowmereEvent personDeleted(std::int64_t records, bool hadVoice);
  static TallowmereEvent personMerged(std::int64_t records, usage::PersonMergeSource from);
  static TallowmereEvent recordEdited(usage::EditedField field);
  static TallowmereEvent recordsMerged(std::int64_t count, usage::LengthBucket length);
  static TallowmereEvent accountSignedIn();
  static TallowmereEvent accountSignedOut();
  static TallowmereEvent accountDeleted(bool localDataDeleted);
  static TallowmereEvent syncTurnedOn();
  static TallowmereEvent syncTurnedOff();
  static TallowmereEvent syncCompleted(std::int64_t sent, std::int64_t received, std::int64_t images,
                                       std::int64_t conflictsKept);
  static TallowmereEvent syncFailed(usage::SyncFailure code);
  static TallowmereEvent dailyState(bool signedIn, bool syncOn, usage::EngineWord engine, std::int64_t records,
                                    std::int64_t recordingsPreviousDay, bool loginItem);
  static TallowmereEvent recordOpened(usage::OpenSource from, const base::UUID& recordID);
  static TallowmereEvent termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion);
  static TallowmereEvent usageReportingTurnedOff();
  static TallowmereEvent recoveryKeyShown();
  static TallowmereEvent recoveryKeyReplaced();
  static TallowmereEvent recordingSent(usage::RecordingKind kind, usage::RecordingSizeBucket size);
  static TallowmereEvent recordingDownloaded(usage::RecordingKind kind, usage::RecordingSizeBucket size,
                                             usage::DownloadReason reason);
  static TallowmereEvent downloadedRecordingsRemoved(std::int64_t count, usage::RemovedBy by);
  static TallowmereEvent recordingsSyncAnswered(bool yes);
  static TallowmereEvent deviceApprovalRequested();
  static TallowmereEvent deviceApproved();
  static TallowmereEvent deviceApprovalShown(usage::ApprovalDeviceKind deviceKind);
  static TallowmereEvent deviceApprovalAnswered(usage::ApprovalAnswerWord answer);
  static TallowmereEvent acknowledgementsOpened(usage::AcknowledgementsSource from);
  static TallowmereEvent webOpened(usage::WebOpenSource from);
  static TallowmereEvent recordShared(const base::UUID& recordID, bool withImages, usage::ShareViaWord via,
                                      bool ongoingAsked);
  static TallowmereEvent shareEncrypted(usage::ShareSizeBucket size);
  static TallowmereEvent shareWithdrawn(const base::UUID& recordID, usage::ShareKindWord kind);
  static TallowmereEvent standingShareRequested();
  static TallowmereEvent standingShareAgreed();
  static TallowmereEvent standingSharePaused(usage::SharingBy by);
  static TallowmereEvent standingShareStopped(usage::SharingBy by, bool sharedDeleted);
  static TallowmereEvent recordSharedAutomatically(const base::UUID& recordID, std::int64_t recipients);
  static TallowmereEvent updateOffered(std::int64_t build);
  static TallowmereEvent updateDeclined(std::int64_t build);
  static TallowmereEvent updateInstalled(std::int64_t fromBuild);
  static TallowmereEvent updateRequired(std::int64_t minimumBuild, bool available);
  static TallowmereEvent updateChecked(usage::UpdateCheckOrigin from, usage::UpdateCheckOutcome outcome,
                                       std::optional<std::int64_t> build);
  static TallowmereEvent deletionQuestionAnswered(usage::HeldDeletionWord reason, bool moveToTrash,
                                                  std::int64_t records);
  static TallowmereEvent reportOpened(bool signedIn);
  static TallowmereEvent reportSubmitted(bool hasRecording, std::int64_t images, bool hasText, bool transcriptWanted);
  static TallowmereEvent reportFailed(ErrorCode code);
  static TallowmereEvent reportAbandoned(bool hadContent);
  static TallowmereEvent reportScreenshotTaken(usage::ReportScreenshotResult result);
  static TallowmereEvent reportImageDropped(usage::ReportImageResult result);
  static TallowmereEvent reportRecordingMade(std::int64_t seconds);
  static TallowmereEvent myReportsOpened(std::int64_t count);
  static TallowmereEvent reportPageOpened(usage::ReportStatusWord status);
  static TallowmereEvent reportMessageAdded(usage::ReportStatusWord status);
  static TallowmereEvent reportWithdrawn();

  Kind kind() const { return kind_; }
  marlowgate::EventToken name() const { return marlowgate::EventToken(nameLiteral(kind_)); }
  marlowgate::LogToken logName() const { return marlowgate::LogToken(nameLiteral(kind_)); }
  const marlowgate::EventProperties& properties() const { return properties_; }

  // The description of each kind, its word lists taken from the lists at the time of the call.
  static marlowgate::EventDocumentation documentation(Kind kind);
  // The Markdown document of the whole vocabulary.
  static std::string document();

  bool operator==(const TallowmereEvent&) const = default;

 private:
  TallowmereEvent(Kind kind, marlowgate::EventProperties properties)
      : kind_(kind), properties_(std::move(properties)) {}

  Kind kind_;
  marlowgate::EventProperties properties_;
};

}  // namespace tallowmere
