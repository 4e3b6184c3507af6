#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "packages/events/EventDocumentation.hpp"
#include "packages/events/EventValue.hpp"
#include "packages/logging/FixedText.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

class EventMaker;

// One usage event of this application: a closed vocabulary of 98 kinds. A component builds the
// event where the thing happened, with the function of its name in namespace events (one header
// per concern: CaptureEvents, TranscriptionEvents, LibraryEvents, AccountEvents, SharingEvents,
// ProgramEvents, ProblemReportEvents), and hands it to the environment's record operation once.
// Events carry nothing personal: counts, flags, words of the lists in EventWords and identifiers
// the application made. Names, property names and words are the wire vocabulary the service
// receives.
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

  Kind kind() const { return kind_; }
  marlowgate::EventToken name() const { return marlowgate::EventToken(nameLiteral(kind_)); }
  marlowgate::LogToken logName() const { return marlowgate::LogToken(nameLiteral(kind_)); }
  const marlowgate::EventProperties& properties() const { return properties_; }

  // The description of each kind, its word lists taken from the lists at the time of the call.
  static marlowgate::EventDocumentation documentation(Kind kind);
  // The Markdown document of the whole vocabulary.
  static std::string document();

  bool operator==(const TallowmereEvent&) const = default;

  // Only the event functions pair a kind with its properties, so every event is one of the
  // vocabulary: the maker they share is the key to this, and only it can make one (EventMaker.hpp).
  TallowmereEvent(const EventMaker& /*key*/, Kind kind, marlowgate::EventProperties properties)
      : kind_(kind), properties_(std::move(properties)) {}

 private:
  Kind kind_;
  marlowgate::EventProperties properties_;
};

}  // namespace tallowmere
