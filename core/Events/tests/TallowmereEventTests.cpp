/*
 * Holds this application's usage events to the names, property names and values they are sent
 * with. vocabularyRows() builds one sample event for each kind, and the first test walks those
 * rows beside the list of kinds, comparing names, property order and description. The second test
 * looks at the values, which the rows leave unchecked. The last two cover equality and the one
 * optional property. A new kind needs a row at the same position as in allKinds(), and a case in
 * the second test if its values are converted in some way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Events/AccountEvents.hpp"
#include "core/Events/CaptureEvents.hpp"
#include "core/Events/LibraryEvents.hpp"
#include "core/Events/ProblemReportEvents.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Events/SharingEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/TranscriptionEvents.hpp"

namespace tallowmere {
namespace {

using marlowgate::EventToken;
using marlowgate::EventValue;

// One fixed id for the whole file, so that an expected property list can name the same id as the
// event it is compared with. The text must remain a well-formed UUID, because the parsed result is
// dereferenced at once, while the program is still starting and before a test could report
// anything.
const base::UUID sampleRecord = *base::UUID::fromText("0F1E2D3C-4B5A-4968-8776-655443322110");

// One kind of event as the service sees it: a sample event beside the strings it must produce. The
// strings are written out by hand and not taken from the code under test, so that a renamed
// property shows up as a difference.
struct VocabularyRow {
  // Its values matter little, since the rows are compared by names alone. An optional property
  // must be given a value, though, or its name would be missing from the event.
  TallowmereEvent event;
  const char* name;
  // In the order in which the event lists them; the comparison fails if two are swapped.
  std::vector<const char*> properties;
};

// The wire vocabulary: every kind's name and its property names, in order. A change here is a
// change of what the service receives.
std::vector<VocabularyRow> vocabularyRows() {
  // The order of the rows is part of the test: row i is compared with allKinds()[i], so a row in
  // the wrong place fails even when its own contents are right. There are 98 rows, numbered 0 to
  // 97. The update check is given a build, 1234, because without one it would have two properties
  // and not match its three names. An empty list of names means that the event must carry no
  // properties, as with diagnostics_saved.
  return {
      {events::appOpened(true, false, usage::EngineWord::openAI, false),
       "app_opened",
       {"signedIn", "syncOn", "engine", "openedAtLogin"}},
      {events::recordingStarted(usage::RecordedSources::bothAndScreenAndCamera, sampleRecord),
       "recording_started",
       {"sources", "recordID"}},
      {events::recordingFinished(usage::LengthBucket::overOneTwenty, 3, sampleRecord),
       "recording_finished",
       {"length", "minutes", "recordID"}},
      {events::recordingDiscarded(2), "recording_discarded", {"minutes"}},
      {events::recordingLimitReached(usage::LimitOutcome::timedOut, usage::LengthBucket::overOneTwenty),
       "recording_limit_reached",
       {"outcome", "length"}},
      {events::attendeesAdded(usage::AttendeeMethod::screenshot, 3, usage::AttendeePlace::library),
       "attendees_added",
       {"method", "count", "where"}},
      {events::markMade(2), "mark_made", {"level"}},
      {events::transcriptionStarted(usage::EngineWord::openAI, usage::LengthBucket::overOneTwenty, 4, sampleRecord),
       "transcription_started",
       {"engine", "length", "audioMinutes", "recordID"}},
      {events::transcriptionCompleted(usage::EngineWord::openAI, usage::LengthBucket::overOneTwenty,
                                      usage::LengthBucket::overOneTwenty, 5, sampleRecord, 7),
       "transcription_completed",
       {"engine", "length", "duration", "audioMinutes", "recordID", "seconds"}},
      {events::transcriptionFailed(ErrorCode::captureDiskFull, 3, 4, usage::EngineWord::openAI, sampleRecord),
       "transcription_failed",
       {"code", "parts_done", "parts_missing", "engine", "recordID"}},
      {events::voicesNamed(2, 3, 4), "voices_named", {"named", "remembered", "left"}},
      {events::transcriptSaved(usage::EngineWord::openAI, usage::SaveTiming::immediate),
       "transcript_saved",
       {"engine", "timing"}},
      {events::settingChanged(usage::ChangedSetting::reportEmails), "setting_changed", {"setting"}},
      {events::featureUsed(usage::UsedFeature::screenshotRemoved, usage::EntryMethod::launch),
       "feature_used",
       {"name", "entry"}},
      {events::diagnosticsSaved(), "diagnostics_saved", {}},
      {events::errorShown(ErrorCode::captureDiskFull), "error_shown", {"code"}},
      {events::storeRebuilt(usage::StoreRebuildReason::upgradeFailed, 3), "store_rebuilt", {"reason", "records"}},
      {events::recordingDeleted(2), "recording_deleted", {"count"}},
      {events::speakerNamed(usage::NamingMethod::voiceLine), "speaker_named", {"method"}},
      {events::markdownCopyWritten(usage::CopyReason::speakersReset, usage::CopyOutcome::moved),
       "markdown_copy_written",
       {"reason", "outcome"}},
      {events::turnReassigned(usage::ReassignTarget::user, false), "turn_reassigned", {"to", "voice_made"}},
      {events::transcriptJumped(usage::JumpSource::strip), "transcript_jumped", {"from"}},
      {events::exportStopped(usage::ExportStopReason::notEnoughSpace, 3), "export_stopped", {"reason", "records"}},
      {events::screenRecordingStopped(usage::ScreenStopReason::failed), "screen_recording_stopped", {"reason"}},
      {events::videoPaneToggled(true), "video_pane_toggled", {"shown"}},
      {events::speakersReset(2, 3), "speakers_reset", {"before", "after"}},
      {events::loginItemChanged(true), "login_item_changed", {"on"}},
      {events::screenQualityChanged(usage::ScreenQualityWord::sharpest), "screen_quality_changed", {"choice"}},
      {events::recordImported(usage::ImportedKind::other, usage::LengthBucket::overOneTwenty, 4, sampleRecord),
       "record_imported",
       {"kind", "length", "minutes", "recordID"}},
      {events::meetingWindowShown(usage::MeetingWindowShowing::fromPanel), "meeting_window_shown", {"how"}},
      {events::meetingWindowClosed(), "meeting_window_closed", {}},
      {events::screenshotTaken(2), "screenshot_taken", {"count"}},
      {events::imageOpened(usage::ImageKind::attendees), "image_opened", {"kind"}},
      {events::imageAdded(usage::ImageAdding::pasted, usage::ImageKind::attendees), "image_added", {"how", "kind"}},
      {events::imageRemoved(usage::ImageKind::attendees), "image_removed", {"kind"}},
      {events::stillSaved(2), "still_saved", {"count"}},
      {events::screenRecordingRemoved(usage::LengthBucket::overOneTwenty, usage::SizeBucket::over2GB),
       "screen_recording_removed",
       {"length", "size"}},
      {events::cameraRecordingStopped(usage::CameraStopReason::finished), "camera_recording_stopped", {"reason"}},
      {events::cameraRecordingRemoved(), "camera_recording_removed", {}},
      {events::transcriptionRetried(usage::RetrySource::rowMenu), "transcription_retried", {"from"}},
      {events::dayHeadingsChanged(true), "day_headings_changed", {"on"}},
      {events::videoPaneResized(2), "video_pane_resized", {"percent"}},
      {events::turnsSelected(2), "turns_selected", {"count"}},
      {events::transcriptCopied(usage::CopyScope::turns, 3), "transcript_copied", {"scope", "turns"}},
      {events::peopleScreenOpened(), "people_screen_opened", {}},
      {events::seriesScreenOpened(), "series_screen_opened", {}},
      {events::personDeleted(2, false), "person_deleted", {"records", "hadVoice"}},
      {events::personMerged(2, usage::PersonMergeSource::selection), "person_merged", {"records", "from"}},
      {events::recordEdited(usage::EditedField::group), "record_edited", {"field"}},
      {events::recordsMerged(2, usage::LengthBucket::overOneTwenty), "records_merged", {"count", "length"}},
      {events::accountSignedIn(), "account_signed_in", {}},
      {events::accountSignedOut(), "account_signed_out", {}},
      {events::accountDeleted(true), "account_deleted", {"localDataDeleted"}},
      {events::syncTurnedOn(), "sync_turned_on", {}},
      {events::syncTurnedOff(), "sync_turned_off", {}},
      {events::syncCompleted(2, 3, 4, 5), "sync_completed", {"sent", "received", "images", "conflictsKept"}},
      {events::syncFailed(usage::SyncFailure::refused), "sync_failed", {"code"}},
      {events::dailyState(true, false, usage::EngineWord::openAI, 5, 6, false),
       "daily_state",
       {"signedIn", "syncOn", "engine", "records", "recordingsPreviousDay", "loginItem"}},
      {events::recordOpened(usage::OpenSource::notification, sampleRecord), "record_opened", {"from", "recordID"}},
      {events::termsAccepted(2, 3), "terms_accepted", {"termsVersion", "policyVersion"}},
      {events::usageReportingTurnedOff(), "usage_reporting_turned_off", {}},
      {events::recoveryKeyShown(), "recovery_key_shown", {}},
      {events::recoveryKeyReplaced(), "recovery_key_replaced", {}},
      {events::recordingSent(usage::RecordingKind::camera, usage::RecordingSizeBucket::over5GB),
       "recording_sent",
       {"kind", "sizeBucket"}},
      {events::recordingDownloaded(usage::RecordingKind::camera, usage::RecordingSizeBucket::over5GB,
                                   usage::DownloadReason::forExport),
       "recording_downloaded",
       {"kind", "sizeBucket", "reason"}},
      {events::downloadedRecordingsRemoved(2, usage::RemovedBy::person),
       "downloaded_recordings_removed",
       {"count", "by"}},
      {events::recordingsSyncAnswered(true), "recordings_sync_answered", {"answer"}},
      {events::deviceApprovalRequested(), "device_approval_requested", {}},
      {events::deviceApproved(), "device_approved", {}},
      {events::deviceApprovalShown(usage::ApprovalDeviceKind::web), "device_approval_shown", {"deviceKind"}},
      {events::deviceApprovalAnswered(usage::ApprovalAnswerWord::expired), "device_approval_answered", {"answer"}},
      {events::acknowledgementsOpened(usage::AcknowledgementsSource::menu), "acknowledgements_opened", {"from"}},
      {events::webOpened(usage::WebOpenSource::recordView), "web_opened", {"from"}},
      {events::recordShared(sampleRecord, false, usage::ShareViaWord::other, false),
       "record_shared",
       {"recordID", "with", "via", "ongoingAsked"}},
      {events::shareEncrypted(usage::ShareSizeBucket::over100MB), "share_encrypted", {"sizeBucket"}},
      {events::shareWithdrawn(sampleRecord, usage::ShareKindWord::standing), "share_withdrawn", {"recordID", "kind"}},
      {events::standingShareRequested(), "standing_share_requested", {}},
      {events::standingShareAgreed(), "standing_share_agreed", {}},
      {events::standingSharePaused(usage::SharingBy::them), "standing_share_paused", {"by"}},
      {events::standingShareStopped(usage::SharingBy::them, false), "standing_share_stopped", {"by", "sharedDeleted"}},
      {events::recordSharedAutomatically(sampleRecord, 3), "record_shared_automatically", {"recordID", "recipients"}},
      {events::updateOffered(2), "update_offered", {"build"}},
      {events::updateDeclined(2), "update_declined", {"build"}},
      {events::updateInstalled(2), "update_installed", {"fromBuild"}},
      {events::updateRequired(2, false), "update_required", {"minimumBuild", "available"}},
      {events::updateChecked(usage::UpdateCheckOrigin::menu, usage::UpdateCheckOutcome::failed, std::int64_t{1234}),
       "update_checked",
       {"from", "outcome", "build"}},
      {events::deletionQuestionAnswered(usage::HeldDeletionWord::many, false, 4),
       "deletion_question_answered",
       {"reason", "answer", "records"}},
      {events::reportOpened(true), "report_opened", {"signedIn"}},
      {events::reportSubmitted(true, 3, true, false),
       "report_submitted",
       {"hasRecording", "images", "hasText", "transcript"}},
      {events::reportFailed(ErrorCode::captureDiskFull), "report_failed", {"code"}},
      {events::reportAbandoned(true), "report_abandoned", {"hadContent"}},
      {events::reportScreenshotTaken(usage::ReportScreenshotResult::failed), "report_screenshot_taken", {"result"}},
      {events::reportImageDropped(usage::ReportImageResult::limit), "report_image_dropped", {"result"}},
      {events::reportRecordingMade(2), "report_recording_made", {"seconds"}},
      {events::myReportsOpened(2), "my_reports_opened", {"count"}},
      {events::reportPageOpened(usage::ReportStatusWord::closed), "report_page_opened", {"status"}},
      {events::reportMessageAdded(usage::ReportStatusWord::closed), "report_message_added", {"status"}},
      {events::reportWithdrawn(), "report_withdrawn", {}},
  };
}

// Checks each kind in four ways: its position, its name on the wire and in the log, the names of
// its properties in order, and whether its description accepts the sample event. Messages carry
// the row's name, since an index alone would be hard to trace back to the table.
TEST(TallowmereEvent, EveryKindHasItsNameAndPropertiesAndItsDescriptionDescribesIt) {
  const auto rows = vocabularyRows();
  // Stops the test here when the counts differ. The loop below uses one index for both lists, so
  // going on could read past the end of allKinds(), and one missing row would make each later row
  // fail as well.
  ASSERT_EQ(rows.size(), TallowmereEvent::kindCount);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    // Ties the row to its position, which is how a row that was skipped and another given twice
    // are noticed although the count is still right.
    EXPECT_EQ(row.event.kind(), TallowmereEvent::allKinds()[i]) << row.name;
    EXPECT_EQ(row.event.name().text(), row.name);
    // The log and the wire use the same name, so a log line can be matched to the event that was
    // sent.
    EXPECT_EQ(row.event.logName().text(), row.name);
    // Collected from the event itself, not from its description, so that this comparison and the
    // describes() check below remain independent of each other.
    std::vector<std::string> names;
    for (const auto& property : row.event.properties()) names.emplace_back(property.name.text());
    // The row's C strings are copied into std::string first, so that the vectors compare by text;
    // comparing const char* values would compare addresses.
    EXPECT_EQ(names, std::vector<std::string>(row.properties.begin(), row.properties.end())) << row.name;
    // The description is looked up by kind alone and then has to fit the event that was built,
    // which ties the documented properties to those really sent. A property added to an event but
    // not to its description fails here.
    EXPECT_TRUE(TallowmereEvent::documentation(row.event.kind()).describes(row.event)) << row.name;
  }
  // Fixed positions catch what the loop can't: if a kind and its row were both moved in the same
  // way, the loop would still pass. Counting from 0, diagnostics_saved is the fifteenth kind and
  // report_withdrawn the last of the 98, so a kind put in before either of them shifts it and
  // fails here.
  EXPECT_EQ(TallowmereEvent::allKinds()[14], TallowmereEvent::Kind::diagnosticsSaved);
  EXPECT_EQ(TallowmereEvent::allKinds()[97], TallowmereEvent::Kind::reportWithdrawn);
}

// Covers the conversions between the arguments of an event and the values it sends. Arguments that
// are yes or no in the code may be sent as words, enumerators become their words, and an absent
// value leaves out its property altogether.
TEST(TallowmereEvent, ValuesBecomeTheirPropertyValues) {
  using usage::UpdateCheckOrigin;
  using usage::UpdateCheckOutcome;
  struct Case {
    // Printed when the case fails, as the events themselves don't say which rule was being tested.
    const char* what;
    TallowmereEvent event;
    // The complete expected list, not a selection: a property too many fails just as a missing one
    // does.
    marlowgate::EventProperties properties;
  };
  // Some booleans become words and others stay flags, which is easy to get wrong. In recordShared,
  // the first false or true chooses the word for "with", here transcript_images for true, while
  // the last one is sent as the flag ongoingAsked. In reportSubmitted(true, 0, false, false), the
  // first and third arguments are flags, but the fourth becomes the word not_wanted. An enumerator
  // may also name just the upper end of its bucket: SizeBucket::under100MB is sent as
  // 10_to_100_mb.
  const std::vector<Case> cases{
      {"a check without a build has two properties",
       events::updateChecked(UpdateCheckOrigin::menu, UpdateCheckOutcome::noneFound, std::nullopt),
       {{"from", EventValue::token("menu")}, {"outcome", EventValue::token("none_found")}}},
      {"a check with a build has it last",
       events::updateChecked(UpdateCheckOrigin::settings, UpdateCheckOutcome::found, 1234),
       {{"from", EventValue::token("settings")},
        {"outcome", EventValue::token("found")},
        {"build", EventValue::count(1234)}}},
      {"a sync answer of no is a word", events::recordingsSyncAnswered(false), {{"answer", EventValue::token("no")}}},
      {"a share with images",
       events::recordShared(sampleRecord, true, usage::ShareViaWord::mail, false),
       {{"recordID", EventValue::uuid(sampleRecord)},
        {"with", EventValue::token("transcript_images")},
        {"via", EventValue::token("mail")},
        {"ongoingAsked", EventValue::flag(false)}}},
      {"held deletions kept",
       events::deletionQuestionAnswered(usage::HeldDeletionWord::sharedUnproved, false, 3),
       {{"reason", EventValue::token("shared_unproved")},
        {"answer", EventValue::token("keep")},
        {"records", EventValue::count(3)}}},
      {"a report without its transcript",
       events::reportSubmitted(true, 0, false, false),
       {{"hasRecording", EventValue::flag(true)},
        {"images", EventValue::count(0)},
        {"hasText", EventValue::flag(false)},
        {"transcript", EventValue::token("not_wanted")}}},
      {"a sync failure is its error's code",
       events::syncFailed(usage::SyncFailure::refused),
       {{"code", EventValue::token("sync.refused")}}},
      {"an error is its dotted code",
       events::errorShown(ErrorCode::captureDiskFull),
       {{"code", EventValue::token("capture.disk_full")}}},
      {"a feature is named \"name\"",
       events::featureUsed(usage::UsedFeature::transcribeWithOpenAI, usage::EntryMethod::launch),
       {{"name", EventValue::token("openai_transcription")}, {"entry", EventValue::token("launch")}}},
      {"a removed screen recording's size is \"size\"",
       events::screenRecordingRemoved(usage::LengthBucket::oneToFive, usage::SizeBucket::under100MB),
       {{"length", EventValue::token("1_to_5_min")}, {"size", EventValue::token("10_to_100_mb")}}},
      {"a sent recording's size is \"sizeBucket\"",
       events::recordingSent(usage::RecordingKind::camera, usage::RecordingSizeBucket::upTo1GB),
       {{"kind", EventValue::token("camera")}, {"sizeBucket", EventValue::token("100mb_to_1gb")}}},
      {"a completed transcription",
       events::transcriptionCompleted(usage::EngineWord::onThisComputer, usage::LengthBucket::thirtyToSixty,
                                      usage::LengthBucket::underOneMinute, 42, sampleRecord, 17),
       {{"engine", EventValue::token("on_this_mac")},
        {"length", EventValue::token("30_to_60_min")},
        {"duration", EventValue::token("under_1_min")},
        {"audioMinutes", EventValue::count(42)},
        {"recordID", EventValue::uuid(sampleRecord)},
        {"seconds", EventValue::count(17)}}},
  };
  // Goes through all the cases even after a failure, so that one run shows each conversion that
  // has changed.
  for (const auto& c : cases) EXPECT_EQ(c.event.properties(), c.properties) << c.what;
}

// Other tests compare whole events, which is worth something only if equality looks at both the
// kind and the values. Each pair below differs in one respect.
TEST(TallowmereEvent, OnlyTheSameKindWithTheSameValuesIsEqual) {
  EXPECT_EQ(events::markMade(2), events::markMade(2));
  EXPECT_NE(events::markMade(2), events::markMade(3));
  // The sources are the same and only the record differs, so the id must take part in the
  // comparison. A random id is enough, since it won't in practice equal the fixed sample.
  EXPECT_NE(events::recordingStarted(usage::RecordedSources::both, sampleRecord),
            events::recordingStarted(usage::RecordedSources::both, base::UUID::random()));
  // Neither event has properties, so the kind is all that can tell them apart.
  EXPECT_NE(events::accountSignedIn(), events::accountSignedOut());
}

// A description lists the full set of properties, and an event that leaves one out doesn't match
// it. The build is absent when the check has none to report, so this event is expected to fail
// describes(). Code that uses describes() to judge events has to allow for this one.
TEST(TallowmereEvent, AnUpdateCheckWithoutABuildIsTheOneEventItsDescriptionDoesNotDescribe) {
  // The same origin and outcome as in the vocabulary table, where the build is 1234 and the
  // description fits. The missing build is thus the only difference between the two results.
  auto withoutBuild =
      events::updateChecked(usage::UpdateCheckOrigin::menu, usage::UpdateCheckOutcome::failed, std::nullopt);
  // The kind doesn't depend on the build, so this is the same description that the table's update
  // check is held to.
  EXPECT_FALSE(TallowmereEvent::documentation(withoutBuild.kind()).describes(withoutBuild));
}

}  // namespace
}  // namespace tallowmere
