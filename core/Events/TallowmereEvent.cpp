/*
 * Turns things that happen in the application into usage events: each builder function pairs one
 * Kind with its named properties and returns the finished event, without sending or storing it.
 * Every value is a flag, a count, a UUID or a token made from a fixed word or an error code. The
 * builders do not set the written name; nameLiteral finds it from the Kind in a table that has to
 * keep the enumeration's order, and allKinds lists the kinds for walking through. A new event
 * therefore needs its enumerator, its name, its place in allKinds and its builder together.
 */
#include "core/Events/TallowmereEvent.hpp"

namespace tallowmere {

using marlowgate::EventToken;
using marlowgate::EventValue;

namespace {

// Indexed by the Kind's number, so the order has to be the enumeration's. mark_made is the seventh
// name, so Kind::markMade has to be 6. A name put in above it at the wrong place would shift the
// names after it onto their neighbours' events, and the compiler can notice too many names but not
// a wrong order. Recorded events are known by these words, so a rename here parts new events from
// old ones.
constexpr std::array<marlowgate::FixedText, TallowmereEvent::kindCount> tallowmereEventNames{
    "app_opened",
    "recording_started",
    "recording_finished",
    "recording_discarded",
    "recording_limit_reached",
    "attendees_added",
    "mark_made",
    "transcription_started",
    "transcription_completed",
    "transcription_failed",
    "voices_named",
    "transcript_saved",
    "setting_changed",
    "feature_used",
    "diagnostics_saved",
    "error_shown",
    "store_rebuilt",
    "recording_deleted",
    "speaker_named",
    "markdown_copy_written",
    "turn_reassigned",
    "transcript_jumped",
    "export_stopped",
    "screen_recording_stopped",
    "video_pane_toggled",
    "speakers_reset",
    "login_item_changed",
    "screen_quality_changed",
    "record_imported",
    "meeting_window_shown",
    "meeting_window_closed",
    "screenshot_taken",
    "image_opened",
    "image_added",
    "image_removed",
    "still_saved",
    "screen_recording_removed",
    "camera_recording_stopped",
    "camera_recording_removed",
    "transcription_retried",
    "day_headings_changed",
    "video_pane_resized",
    "turns_selected",
    "transcript_copied",
    "people_screen_opened",
    "series_screen_opened",
    "person_deleted",
    "person_merged",
    "record_edited",
    "records_merged",
    "account_signed_in",
    "account_signed_out",
    "account_deleted",
    "sync_turned_on",
    "sync_turned_off",
    "sync_completed",
    "sync_failed",
    "daily_state",
    "record_opened",
    "terms_accepted",
    "usage_reporting_turned_off",
    "recovery_key_shown",
    "recovery_key_replaced",
    "recording_sent",
    "recording_downloaded",
    "downloaded_recordings_removed",
    "recordings_sync_answered",
    "device_approval_requested",
    "device_approved",
    "device_approval_shown",
    "device_approval_answered",
    "acknowledgements_opened",
    "web_opened",
    "record_shared",
    "share_encrypted",
    "share_withdrawn",
    "standing_share_requested",
    "standing_share_agreed",
    "standing_share_paused",
    "standing_share_stopped",
    "record_shared_automatically",
    "update_offered",
    "update_declined",
    "update_installed",
    "update_required",
    "update_checked",
    "deletion_question_answered",
    "report_opened",
    "report_submitted",
    "report_failed",
    "report_abandoned",
    "report_screenshot_taken",
    "report_image_dropped",
    "report_recording_made",
    "my_reports_opened",
    "report_page_opened",
    "report_message_added",
    "report_withdrawn",
};

}  // namespace

const std::array<TallowmereEvent::Kind, TallowmereEvent::kindCount>& TallowmereEvent::allKinds() {
  // Built on the first call and shared after it. More kinds than kindCount do not compile, but
  // fewer do, with the rest value-initialised to the Kind numbered 0, so a kind left out shows up
  // as a repeat of that one.
  static const std::array<Kind, kindCount> kinds{
      Kind::appOpened,
      Kind::recordingStarted,
      Kind::recordingFinished,
      Kind::recordingDiscarded,
      Kind::recordingLimitReached,
      Kind::attendeesAdded,
      Kind::markMade,
      Kind::transcriptionStarted,
      Kind::transcriptionCompleted,
      Kind::transcriptionFailed,
      Kind::voicesNamed,
      Kind::transcriptSaved,
      Kind::settingChanged,
      Kind::featureUsed,
      Kind::diagnosticsSaved,
      Kind::errorShown,
      Kind::storeRebuilt,
      Kind::recordingDeleted,
      Kind::speakerNamed,
      Kind::markdownCopyWritten,
      Kind::turnReassigned,
      Kind::transcriptJumped,
      Kind::exportStopped,
      Kind::screenRecordingStopped,
      Kind::videoPaneToggled,
      Kind::speakersReset,
      Kind::loginItemChanged,
      Kind::screenQualityChanged,
      Kind::recordImported,
      Kind::meetingWindowShown,
      Kind::meetingWindowClosed,
      Kind::screenshotTaken,
      Kind::imageOpened,
      Kind::imageAdded,
      Kind::imageRemoved,
      Kind::stillSaved,
      Kind::screenRecordingRemoved,
      Kind::cameraRecordingStopped,
      Kind::cameraRecordingRemoved,
      Kind::transcriptionRetried,
      Kind::dayHeadingsChanged,
      Kind::videoPaneResized,
      Kind::turnsSelected,
      Kind::transcriptCopied,
      Kind::peopleScreenOpened,
      Kind::seriesScreenOpened,
      Kind::personDeleted,
      Kind::personMerged,
      Kind::recordEdited,
      Kind::recordsMerged,
      Kind::accountSignedIn,
      Kind::accountSignedOut,
      Kind::accountDeleted,
      Kind::syncTurnedOn,
      Kind::syncTurnedOff,
      Kind::syncCompleted,
      Kind::syncFailed,
      Kind::dailyState,
      Kind::recordOpened,
      Kind::termsAccepted,
      Kind::usageReportingTurnedOff,
      Kind::recoveryKeyShown,
      Kind::recoveryKeyReplaced,
      Kind::recordingSent,
      Kind::recordingDownloaded,
      Kind::downloadedRecordingsRemoved,
      Kind::recordingsSyncAnswered,
      Kind::deviceApprovalRequested,
      Kind::deviceApproved,
      Kind::deviceApprovalShown,
      Kind::deviceApprovalAnswered,
      Kind::acknowledgementsOpened,
      Kind::webOpened,
      Kind::recordShared,
      Kind::shareEncrypted,
      Kind::shareWithdrawn,
      Kind::standingShareRequested,
      Kind::standingShareAgreed,
      Kind::standingSharePaused,
      Kind::standingShareStopped,
      Kind::recordSharedAutomatically,
      Kind::updateOffered,
      Kind::updateDeclined,
      Kind::updateInstalled,
      Kind::updateRequired,
      Kind::updateChecked,
      Kind::deletionQuestionAnswered,
      Kind::reportOpened,
      Kind::reportSubmitted,
      Kind::reportFailed,
      Kind::reportAbandoned,
      Kind::reportScreenshotTaken,
      Kind::reportImageDropped,
      Kind::reportRecordingMade,
      Kind::myReportsOpened,
      Kind::reportPageOpened,
      Kind::reportMessageAdded,
      Kind::reportWithdrawn,
  };
  return kinds;
}

marlowgate::FixedText TallowmereEvent::nameLiteral(Kind kind) {
  // A plain index with no bounds check: the kind has to be a real enumerator numbered below
  // kindCount, since reading past the end of the array is undefined behaviour.
  return tallowmereEventNames[static_cast<std::size_t>(kind)];
}

// Three of the four parameters are bools, so the compiler cannot notice two of them swapped. The
// properties follow the parameters' order, which makes a call easy to check against them.
TallowmereEvent TallowmereEvent::appOpened(bool signedIn, bool syncOn, usage::EngineWord engine, bool openedAtLogin) {
  return {Kind::appOpened,
          {{"signedIn", EventValue::flag(signedIn)},
           {"syncOn", EventValue::flag(syncOn)},
           {"engine", EventValue::token(usage::token(engine))},
           {"openedAtLogin", EventValue::flag(openedAtLogin)}}};
}

// The id allows this event to be joined with others that carry a recordID, such as
// recording_finished and transcription_started.
TallowmereEvent TallowmereEvent::recordingStarted(usage::RecordedSources sources, const base::UUID& recordID) {
  return {Kind::recordingStarted,
          {{"sources", EventValue::token(usage::token(sources))}, {"recordID", EventValue::uuid(recordID)}}};
}

// The length is told twice, as a bucket and as a number of minutes. Both come from the caller and
// nothing here compares them, so they have to be worked out from the same recording.
TallowmereEvent TallowmereEvent::recordingFinished(usage::LengthBucket length, std::int64_t minutes,
                                                   const base::UUID& recordID) {
  return {Kind::recordingFinished,
          {{"length", EventValue::token(usage::token(length))},
           {"minutes", EventValue::count(minutes)},
           {"recordID", EventValue::uuid(recordID)}}};
}

// Carries no recordID, unlike recording_finished, so a discarded recording cannot be matched by id
// with its recording_started.
TallowmereEvent TallowmereEvent::recordingDiscarded(std::int64_t minutes) {
  return {Kind::recordingDiscarded, {{"minutes", EventValue::count(minutes)}}};
}

TallowmereEvent TallowmereEvent::recordingLimitReached(usage::LimitOutcome outcome, usage::LengthBucket length) {
  return {Kind::recordingLimitReached,
          {{"outcome", EventValue::token(usage::token(outcome))}, {"length", EventValue::token(usage::token(length))}}};
}

TallowmereEvent TallowmereEvent::attendeesAdded(usage::AttendeeMethod method, std::int64_t count,
                                                usage::AttendeePlace where) {
  return {Kind::attendeesAdded,
          {{"method", EventValue::token(usage::token(method))},
           {"count", EventValue::count(count)},
           {"where", EventValue::token(usage::token(where))}}};
}

// EventValue::count is used for whole numbers of every sort here, such as this level, and not just
// for tallies.
TallowmereEvent TallowmereEvent::markMade(std::int64_t level) {
  return {Kind::markMade, {{"level", EventValue::count(level)}}};
}

TallowmereEvent TallowmereEvent::transcriptionStarted(usage::EngineWord engine, usage::LengthBucket length,
                                                      std::int64_t audioMinutes, const base::UUID& recordID) {
  return {Kind::transcriptionStarted,
          {{"engine", EventValue::token(usage::token(engine))},
           {"length", EventValue::token(usage::token(length))},
           {"audioMinutes", EventValue::count(audioMinutes)},
           {"recordID", EventValue::uuid(recordID)}}};
}

// Two pairs of parameters share a type, length with duration and audioMinutes with seconds, so a
// call with either pair swapped compiles and records wrong figures.
TallowmereEvent TallowmereEvent::transcriptionCompleted(usage::EngineWord engine, usage::LengthBucket length,
                                                        usage::LengthBucket duration, std::int64_t audioMinutes,
                                                        const base::UUID& recordID, std::int64_t seconds) {
  return {Kind::transcriptionCompleted,
          {{"engine", EventValue::token(usage::token(engine))},
           {"length", EventValue::token(usage::token(length))},
           {"duration", EventValue::token(usage::token(duration))},
           {"audioMinutes", EventValue::count(audioMinutes)},
           {"recordID", EventValue::uuid(recordID)},
           {"seconds", EventValue::count(seconds)}}};
}

// The token is made from the error code's literal, so the event tells the code and no message.
// parts_done and parts_missing are spelled with underscores where names such as audioMinutes use
// capitals. The spelling is part of the recorded event, so changing it would break one property
// into two for whoever reads the data.
TallowmereEvent TallowmereEvent::transcriptionFailed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing,
                                                     usage::EngineWord engine, const base::UUID& recordID) {
  return {Kind::transcriptionFailed,
          {{"code", EventValue::token(EventToken(literal(code)))},
           {"parts_done", EventValue::count(partsDone)},
           {"parts_missing", EventValue::count(partsMissing)},
           {"engine", EventValue::token(usage::token(engine))},
           {"recordID", EventValue::uuid(recordID)}}};
}

// Three numbers of one type, told apart by their order alone: voicesNamed(2, 1, 3) records named
// 2, remembered 1 and left 3.
TallowmereEvent TallowmereEvent::voicesNamed(std::int64_t named, std::int64_t remembered, std::int64_t left) {
  return {Kind::voicesNamed,
          {{"named", EventValue::count(named)},
           {"remembered", EventValue::count(remembered)},
           {"left", EventValue::count(left)}}};
}

TallowmereEvent TallowmereEvent::transcriptSaved(usage::EngineWord engine, usage::SaveTiming timing) {
  return {Kind::transcriptSaved,
          {{"engine", EventValue::token(usage::token(engine))}, {"timing", EventValue::token(usage::token(timing))}}};
}

// Tells which setting was changed but not its new value. Settings with an event of their own, such
// as login_item_changed and screen_quality_changed, do carry one.
TallowmereEvent TallowmereEvent::settingChanged(usage::ChangedSetting setting) {
  return {Kind::settingChanged, {{"setting", EventValue::token(usage::token(setting))}}};
}

// The feature is written under the property name, so a query has to look for name and not for
// feature.
TallowmereEvent TallowmereEvent::featureUsed(usage::UsedFeature feature, usage::EntryMethod entry) {
  return {Kind::featureUsed,
          {{"name", EventValue::token(usage::token(feature))}, {"entry", EventValue::token(usage::token(entry))}}};
}

// The empty braces are the property list, so the event tells only that it happened.
TallowmereEvent TallowmereEvent::diagnosticsSaved() { return {Kind::diagnosticsSaved, {}}; }

// transcription_failed, sync_failed and report_failed also have a code property made from an
// ErrorCode's literal, so one code can be followed across all four events.
TallowmereEvent TallowmereEvent::errorShown(ErrorCode code) {
  return {Kind::errorShown, {{"code", EventValue::token(EventToken(literal(code)))}}};
}

TallowmereEvent TallowmereEvent::storeRebuilt(usage::StoreRebuildReason reason, std::int64_t records) {
  return {Kind::storeRebuilt,
          {{"reason", EventValue::token(usage::token(reason))}, {"records", EventValue::count(records)}}};
}

TallowmereEvent TallowmereEvent::recordingDeleted(std::int64_t count) {
  return {Kind::recordingDeleted, {{"count", EventValue::count(count)}}};
}

TallowmereEvent TallowmereEvent::speakerNamed(usage::NamingMethod method) {
  return {Kind::speakerNamed, {{"method", EventValue::token(usage::token(method))}}};
}

TallowmereEvent TallowmereEvent::markdownCopyWritten(usage::CopyReason reason, usage::CopyOutcome outcome) {
  return {Kind::markdownCopyWritten,
          {{"reason", EventValue::token(usage::token(reason))}, {"outcome", EventValue::token(usage::token(outcome))}}};
}

// The key voice_made is fixed text and does not follow the parameter's name, so renaming the
// parameter changes nothing that is recorded, while editing the key does.
TallowmereEvent TallowmereEvent::turnReassigned(usage::ReassignTarget to, bool voiceMade) {
  return {Kind::turnReassigned,
          {{"to", EventValue::token(usage::token(to))}, {"voice_made", EventValue::flag(voiceMade)}}};
}

TallowmereEvent TallowmereEvent::transcriptJumped(usage::JumpSource from) {
  return {Kind::transcriptJumped, {{"from", EventValue::token(usage::token(from))}}};
}

TallowmereEvent TallowmereEvent::exportStopped(usage::ExportStopReason reason, std::int64_t records) {
  return {Kind::exportStopped,
          {{"reason", EventValue::token(usage::token(reason))}, {"records", EventValue::count(records)}}};
}

TallowmereEvent TallowmereEvent::screenRecordingStopped(usage::ScreenStopReason reason) {
  return {Kind::screenRecordingStopped, {{"reason", EventValue::token(usage::token(reason))}}};
}

// One event serves both directions, so the number of events counts toggles; to count how often the
// pane was shown, take only those with shown true.
TallowmereEvent TallowmereEvent::videoPaneToggled(bool shown) {
  return {Kind::videoPaneToggled, {{"shown", EventValue::flag(shown)}}};
}

// Both numbers are recorded rather than their difference: going from 5 speakers to 2 is told as
// before 5 and after 2, and so stays distinct from going from 8 to 5.
TallowmereEvent TallowmereEvent::speakersReset(std::int64_t before, std::int64_t after) {
  return {Kind::speakersReset, {{"before", EventValue::count(before)}, {"after", EventValue::count(after)}}};
}

TallowmereEvent TallowmereEvent::loginItemChanged(bool on) {
  return {Kind::loginItemChanged, {{"on", EventValue::flag(on)}}};
}

TallowmereEvent TallowmereEvent::screenQualityChanged(usage::ScreenQualityWord choice) {
  return {Kind::screenQualityChanged, {{"choice", EventValue::token(usage::token(choice))}}};
}

// length, minutes and recordID have the same names and types as in recording_finished, so imported
// and recorded material can be measured alike.
TallowmereEvent TallowmereEvent::recordImported(usage::ImportedKind kind, usage::LengthBucket length,
                                                std::int64_t minutes, const base::UUID& recordID) {
  return {Kind::recordImported,
          {{"kind", EventValue::token(usage::token(kind))},
           {"length", EventValue::token(usage::token(length))},
           {"minutes", EventValue::count(minutes)},
           {"recordID", EventValue::uuid(recordID)}}};
}

TallowmereEvent TallowmereEvent::meetingWindowShown(usage::MeetingWindowShowing how) {
  return {Kind::meetingWindowShown, {{"how", EventValue::token(usage::token(how))}}};
}

TallowmereEvent TallowmereEvent::meetingWindowClosed() { return {Kind::meetingWindowClosed, {}}; }

TallowmereEvent TallowmereEvent::screenshotTaken(std::int64_t count) {
  return {Kind::screenshotTaken, {{"count", EventValue::count(count)}}};
}

TallowmereEvent TallowmereEvent::imageOpened(usage::ImageKind kind) {
  return {Kind::imageOpened, {{"kind", EventValue::token(usage::token(kind))}}};
}

TallowmereEvent TallowmereEvent::imageAdded(usage::ImageAdding how, usage::ImageKind kind) {
  return {Kind::imageAdded,
          {{"how", EventValue::token(usage::token(how))}, {"kind", EventValue::token(usage::token(kind))}}};
}

TallowmereEvent TallowmereEvent::imageRemoved(usage::ImageKind kind) {
  return {Kind::imageRemoved, {{"kind", EventValue::token(usage::token(kind))}}};
}

TallowmereEvent TallowmereEvent::stillSaved(std::int64_t count) {
  return {Kind::stillSaved, {{"count", EventValue::count(count)}}};
}

// The bucket here is a usage::SizeBucket under the key size. recording_sent uses
// RecordingSizeBucket and share_encrypted ShareSizeBucket, both under sizeBucket. These are three
// separate types, so do not take their bounds to be the same.
TallowmereEvent TallowmereEvent::screenRecordingRemoved(usage::LengthBucket length, usage::SizeBucket size) {
  return {Kind::screenRecordingRemoved,
          {{"length", EventValue::token(usage::token(length))}, {"size", EventValue::token(usage::token(size))}}};
}

TallowmereEvent TallowmereEvent::cameraRecordingStopped(usage::CameraStopReason reason) {
  return {Kind::cameraRecordingStopped, {{"reason", EventValue::token(usage::token(reason))}}};
}

// Tells neither length nor size, unlike screen_recording_removed.
TallowmereEvent TallowmereEvent::cameraRecordingRemoved() { return {Kind::cameraRecordingRemoved, {}}; }

TallowmereEvent TallowmereEvent::transcriptionRetried(usage::RetrySource from) {
  return {Kind::transcriptionRetried, {{"from", EventValue::token(usage::token(from))}}};
}

TallowmereEvent TallowmereEvent::dayHeadingsChanged(bool on) {
  return {Kind::dayHeadingsChanged, {{"on", EventValue::flag(on)}}};
}

// The parameter is a whole number, so a fraction would be lost on the way in: 0.35 passed for 35
// percent converts to 0. Pass 35.
TallowmereEvent TallowmereEvent::videoPaneResized(std::int64_t percent) {
  return {Kind::videoPaneResized, {{"percent", EventValue::count(percent)}}};
}

TallowmereEvent TallowmereEvent::turnsSelected(std::int64_t count) {
  return {Kind::turnsSelected, {{"count", EventValue::count(count)}}};
}

TallowmereEvent TallowmereEvent::transcriptCopied(usage::CopyScope scope, std::int64_t turns) {
  return {Kind::transcriptCopied,
          {{"scope", EventValue::token(usage::token(scope))}, {"turns", EventValue::count(turns)}}};
}

TallowmereEvent TallowmereEvent::peopleScreenOpened() { return {Kind::peopleScreenOpened, {}}; }

TallowmereEvent TallowmereEvent::seriesScreenOpened() { return {Kind::seriesScreenOpened, {}}; }

// The caller should gather both values before it deletes the person, because afterwards there may
// be nothing left to count.
TallowmereEvent TallowmereEvent::personDeleted(std::int64_t records, bool hadVoice) {
  return {Kind::personDeleted, {{"records", EventValue::count(records)}, {"hadVoice", EventValue::flag(hadVoice)}}};
}

TallowmereEvent TallowmereEvent::personMerged(std::int64_t records, usage::PersonMergeSource from) {
  return {Kind::personMerged,
          {{"records", EventValue::count(records)}, {"from", EventValue::token(usage::token(from))}}};
}

// Only the word for the field goes in, never its old or new content.
TallowmereEvent TallowmereEvent::recordEdited(usage::EditedField field) {
  return {Kind::recordEdited, {{"field", EventValue::token(usage::token(field))}}};
}

TallowmereEvent TallowmereEvent::recordsMerged(std::int64_t count, usage::LengthBucket length) {
  return {Kind::recordsMerged,
          {{"count", EventValue::count(count)}, {"length", EventValue::token(usage::token(length))}}};
}

TallowmereEvent TallowmereEvent::accountSignedIn() { return {Kind::accountSignedIn, {}}; }

TallowmereEvent TallowmereEvent::accountSignedOut() { return {Kind::accountSignedOut, {}}; }

// The service writes an event of the same name without properties, so localDataDeleted is found
// only on the application's.
TallowmereEvent TallowmereEvent::accountDeleted(bool localDataDeleted) {
  return {Kind::accountDeleted, {{"localDataDeleted", EventValue::flag(localDataDeleted)}}};
}

TallowmereEvent TallowmereEvent::syncTurnedOn() { return {Kind::syncTurnedOn, {}}; }

TallowmereEvent TallowmereEvent::syncTurnedOff() { return {Kind::syncTurnedOff, {}}; }

// Four numbers of one type in a row, so only their order keeps them apart. Zeros are not dropped:
// syncCompleted(0, 0, 0, 0) still gives an event with all four properties.
TallowmereEvent TallowmereEvent::syncCompleted(std::int64_t sent, std::int64_t received, std::int64_t images,
                                               std::int64_t conflictsKept) {
  return {Kind::syncCompleted,
          {{"sent", EventValue::count(sent)},
           {"received", EventValue::count(received)},
           {"images", EventValue::count(images)},
           {"conflictsKept", EventValue::count(conflictsKept)}}};
}

// The failure takes three steps: usage::error maps it to an ErrorCode, literal gives that code's
// text, and EventToken wraps the text. Other enumerations go straight through usage::token, but
// SyncFailure has no table of words beside its declaration, so it is told by its error code.
TallowmereEvent TallowmereEvent::syncFailed(usage::SyncFailure code) {
  return {Kind::syncFailed, {{"code", EventValue::token(EventToken(literal(usage::error(code))))}}};
}

// signedIn, syncOn and engine are named as in app_opened, so the two events can be compared.
// recordingsPreviousDay is named for the day before, so it should not be read as a figure for the
// day of the event.
TallowmereEvent TallowmereEvent::dailyState(bool signedIn, bool syncOn, usage::EngineWord engine, std::int64_t records,
                                            std::int64_t recordingsPreviousDay, bool loginItem) {
  return {Kind::dailyState,
          {{"signedIn", EventValue::flag(signedIn)},
           {"syncOn", EventValue::flag(syncOn)},
           {"engine", EventValue::token(usage::token(engine))},
           {"records", EventValue::count(records)},
           {"recordingsPreviousDay", EventValue::count(recordingsPreviousDay)},
           {"loginItem", EventValue::flag(loginItem)}}};
}

TallowmereEvent TallowmereEvent::recordOpened(usage::OpenSource from, const base::UUID& recordID) {
  return {Kind::recordOpened,
          {{"from", EventValue::token(usage::token(from))}, {"recordID", EventValue::uuid(recordID)}}};
}

// Two numbers of one type, the terms first and the policy second; a swapped call would record the
// wrong versions and still compile.
TallowmereEvent TallowmereEvent::termsAccepted(std::int64_t termsVersion, std::int64_t policyVersion) {
  return {Kind::termsAccepted,
          {{"termsVersion", EventValue::count(termsVersion)}, {"policyVersion", EventValue::count(policyVersion)}}};
}

TallowmereEvent TallowmereEvent::usageReportingTurnedOff() { return {Kind::usageReportingTurnedOff, {}}; }

// The function takes no argument, so the key itself cannot reach the event.
TallowmereEvent TallowmereEvent::recoveryKeyShown() { return {Kind::recoveryKeyShown, {}}; }

TallowmereEvent TallowmereEvent::recoveryKeyReplaced() { return {Kind::recoveryKeyReplaced, {}}; }

TallowmereEvent TallowmereEvent::recordingSent(usage::RecordingKind kind, usage::RecordingSizeBucket size) {
  return {Kind::recordingSent,
          {{"kind", EventValue::token(usage::token(kind))}, {"sizeBucket", EventValue::token(usage::token(size))}}};
}

// Carries kind and sizeBucket as recording_sent does, so that sendings and downloads can be
// compared, and adds the reason, which a sending does not have.
TallowmereEvent TallowmereEvent::recordingDownloaded(usage::RecordingKind kind, usage::RecordingSizeBucket size,
                                                     usage::DownloadReason reason) {
  return {Kind::recordingDownloaded,
          {{"kind", EventValue::token(usage::token(kind))},
           {"sizeBucket", EventValue::token(usage::token(size))},
           {"reason", EventValue::token(usage::token(reason))}}};
}

TallowmereEvent TallowmereEvent::downloadedRecordingsRemoved(std::int64_t count, usage::RemovedBy by) {
  return {Kind::downloadedRecordingsRemoved,
          {{"count", EventValue::count(count)}, {"by", EventValue::token(usage::token(by))}}};
}

// The answer is written as a word and not as a flag, like the answer in device_approval_answered
// and deletion_question_answered. Each word becomes an EventToken before the condition chooses,
// since bare literals of different lengths would decay to const char* there.
TallowmereEvent TallowmereEvent::recordingsSyncAnswered(bool yes) {
  return {Kind::recordingsSyncAnswered, {{"answer", EventValue::token(yes ? EventToken("yes") : EventToken("no"))}}};
}

TallowmereEvent TallowmereEvent::deviceApprovalRequested() { return {Kind::deviceApprovalRequested, {}}; }

TallowmereEvent TallowmereEvent::deviceApproved() { return {Kind::deviceApproved, {}}; }

TallowmereEvent TallowmereEvent::deviceApprovalShown(usage::ApprovalDeviceKind deviceKind) {
  return {Kind::deviceApprovalShown, {{"deviceKind", EventValue::token(usage::token(deviceKind))}}};
}

// The answer can also be the word expired, so do not count each of these events as a choice
// somebody made.
TallowmereEvent TallowmereEvent::deviceApprovalAnswered(usage::ApprovalAnswerWord answer) {
  return {Kind::deviceApprovalAnswered, {{"answer", EventValue::token(usage::token(answer))}}};
}

TallowmereEvent TallowmereEvent::acknowledgementsOpened(usage::AcknowledgementsSource from) {
  return {Kind::acknowledgementsOpened, {{"from", EventValue::token(usage::token(from))}}};
}

TallowmereEvent TallowmereEvent::webOpened(usage::WebOpenSource from) {
  return {Kind::webOpened, {{"from", EventValue::token(usage::token(from))}}};
}

// withImages is a bool but is written as a word under with: true gives transcript_images and false
// gives transcript. ongoingAsked stays a flag, so the two are read differently.
TallowmereEvent TallowmereEvent::recordShared(const base::UUID& recordID, bool withImages, usage::ShareViaWord via,
                                              bool ongoingAsked) {
  return {Kind::recordShared,
          {{"recordID", EventValue::uuid(recordID)},
           {"with", EventValue::token(withImages ? EventToken("transcript_images") : EventToken("transcript"))},
           {"via", EventValue::token(usage::token(via))},
           {"ongoingAsked", EventValue::flag(ongoingAsked)}}};
}

// Takes a bucket and not a number of bytes, so the exact size of a copy cannot enter the event.
TallowmereEvent TallowmereEvent::shareEncrypted(usage::ShareSizeBucket size) {
  return {Kind::shareEncrypted, {{"sizeBucket", EventValue::token(usage::token(size))}}};
}

TallowmereEvent TallowmereEvent::shareWithdrawn(const base::UUID& recordID, usage::ShareKindWord kind) {
  return {Kind::shareWithdrawn,
          {{"recordID", EventValue::uuid(recordID)}, {"kind", EventValue::token(usage::token(kind))}}};
}

TallowmereEvent TallowmereEvent::standingShareRequested() { return {Kind::standingShareRequested, {}}; }

TallowmereEvent TallowmereEvent::standingShareAgreed() { return {Kind::standingShareAgreed, {}}; }

// The word in by can be them as well as me, so the event also covers a pause made by the other
// side.
TallowmereEvent TallowmereEvent::standingSharePaused(usage::SharingBy by) {
  return {Kind::standingSharePaused, {{"by", EventValue::token(usage::token(by))}}};
}

TallowmereEvent TallowmereEvent::standingShareStopped(usage::SharingBy by, bool sharedDeleted) {
  return {Kind::standingShareStopped,
          {{"by", EventValue::token(usage::token(by))}, {"sharedDeleted", EventValue::flag(sharedDeleted)}}};
}

// One event can stand for several recipients: 3 people give recipients 3, and nothing tells who
// they are.
TallowmereEvent TallowmereEvent::recordSharedAutomatically(const base::UUID& recordID, std::int64_t recipients) {
  return {Kind::recordSharedAutomatically,
          {{"recordID", EventValue::uuid(recordID)}, {"recipients", EventValue::count(recipients)}}};
}

TallowmereEvent TallowmereEvent::updateOffered(std::int64_t build) {
  return {Kind::updateOffered, {{"build", EventValue::count(build)}}};
}

TallowmereEvent TallowmereEvent::updateDeclined(std::int64_t build) {
  return {Kind::updateDeclined, {{"build", EventValue::count(build)}}};
}

// The key is fromBuild, the build the update started from, where update_offered and
// update_declined use build. They are different figures and should not be read as one.
TallowmereEvent TallowmereEvent::updateInstalled(std::int64_t fromBuild) {
  return {Kind::updateInstalled, {{"fromBuild", EventValue::count(fromBuild)}}};
}

TallowmereEvent TallowmereEvent::updateRequired(std::int64_t minimumBuild, bool available) {
  return {Kind::updateRequired,
          {{"minimumBuild", EventValue::count(minimumBuild)}, {"available", EventValue::flag(available)}}};
}

TallowmereEvent TallowmereEvent::updateChecked(usage::UpdateCheckOrigin from, usage::UpdateCheckOutcome outcome,
                                               std::optional<std::int64_t> build) {
  // The list is built in a variable, unlike in the other builders, because its last property may
  // be left out.
  marlowgate::EventProperties properties{{"from", EventValue::token(usage::token(from))},
                                         {"outcome", EventValue::token(usage::token(outcome))}};
  // Tests whether a build was given, not whether it is zero. An empty optional leaves the event
  // with two properties, while 120, or even 0, is written and makes three. A reader must therefore
  // not take a missing build for 0.
  if (build) properties.push_back({"build", EventValue::count(*build)});
  // properties is a named variable and would be copied without std::move. It is not used after
  // this.
  return {Kind::updateChecked, std::move(properties)};
}

// true is written as trash and false as keep, so a caller that puts the question the other way
// round has to turn its answer over first.
TallowmereEvent TallowmereEvent::deletionQuestionAnswered(usage::HeldDeletionWord reason, bool moveToTrash,
                                                          std::int64_t records) {
  return {Kind::deletionQuestionAnswered,
          {{"reason", EventValue::token(usage::token(reason))},
           {"answer", EventValue::token(moveToTrash ? EventToken("trash") : EventToken("keep"))},
           {"records", EventValue::count(records)}}};
}

TallowmereEvent TallowmereEvent::reportOpened(bool signedIn) {
  return {Kind::reportOpened, {{"signedIn", EventValue::flag(signedIn)}}};
}

// transcript records a wish, wanted or not_wanted, and not that a transcript was sent.
// hasRecording and hasText say whether there was any, never what it held.
TallowmereEvent TallowmereEvent::reportSubmitted(bool hasRecording, std::int64_t images, bool hasText,
                                                 bool transcriptWanted) {
  return {Kind::reportSubmitted,
          {{"hasRecording", EventValue::flag(hasRecording)},
           {"images", EventValue::count(images)},
           {"hasText", EventValue::flag(hasText)},
           {"transcript", EventValue::token(transcriptWanted ? EventToken("wanted") : EventToken("not_wanted"))}}};
}

TallowmereEvent TallowmereEvent::reportFailed(ErrorCode code) {
  return {Kind::reportFailed, {{"code", EventValue::token(EventToken(literal(code)))}}};
}

// Parts a report given up with something in it from an empty one that was merely closed.
TallowmereEvent TallowmereEvent::reportAbandoned(bool hadContent) {
  return {Kind::reportAbandoned, {{"hadContent", EventValue::flag(hadContent)}}};
}

// Despite the name, the result can be nothing_to_take or failed, so a count of screenshots has to
// take only the events with added.
TallowmereEvent TallowmereEvent::reportScreenshotTaken(usage::ReportScreenshotResult result) {
  return {Kind::reportScreenshotTaken, {{"result", EventValue::token(usage::token(result))}}};
}

// Images that were turned away are told too, as not_image, too_large or limit.
TallowmereEvent TallowmereEvent::reportImageDropped(usage::ReportImageResult result) {
  return {Kind::reportImageDropped, {{"result", EventValue::token(usage::token(result))}}};
}

// The length is in seconds, where recording_finished uses minutes: 180 here is as long as 3 there,
// so convert before adding them up.
TallowmereEvent TallowmereEvent::reportRecordingMade(std::int64_t seconds) {
  return {Kind::reportRecordingMade, {{"seconds", EventValue::count(seconds)}}};
}

// An empty list is recorded as well, with count 0; nothing here drops the event.
TallowmereEvent TallowmereEvent::myReportsOpened(std::int64_t count) {
  return {Kind::myReportsOpened, {{"count", EventValue::count(count)}}};
}

TallowmereEvent TallowmereEvent::reportPageOpened(usage::ReportStatusWord status) {
  return {Kind::reportPageOpened, {{"status", EventValue::token(usage::token(status))}}};
}

// Uses the same status words as report_page_opened, so a message added to a closed report can be
// told from one added while it was waiting.
TallowmereEvent TallowmereEvent::reportMessageAdded(usage::ReportStatusWord status) {
  return {Kind::reportMessageAdded, {{"status", EventValue::token(usage::token(status))}}};
}

// Nothing in the event tells which report was withdrawn or what status it had.
TallowmereEvent TallowmereEvent::reportWithdrawn() { return {Kind::reportWithdrawn, {}}; }

}  // namespace tallowmere
