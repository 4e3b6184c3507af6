#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Events/TallowmereEvent.hpp"

namespace tallowmere {
namespace {

using marlowgate::EventToken;
using marlowgate::EventValue;

const base::UUID sampleRecord = *base::UUID::fromText("0F1E2D3C-4B5A-4968-8776-655443322110");

struct VocabularyRow {
  TallowmereEvent event;
  const char* name;
  std::vector<const char*> properties;
};

// The wire vocabulary: every kind's name and its property names, in order. A change here is a
// change of what the service receives.
std::vector<VocabularyRow> vocabularyRows() {
  return {
      {TallowmereEvent::appOpened(true, false, usage::EngineWord::openAI, false),
       "app_opened",
       {"signedIn", "syncOn", "engine", "openedAtLogin"}},
      {TallowmereEvent::recordingStarted(usage::RecordedSources::bothAndScreenAndCamera, sampleRecord),
       "recording_started",
       {"sources", "recordID"}},
      {TallowmereEvent::recordingFinished(usage::LengthBucket::overOneTwenty, 3, sampleRecord),
       "recording_finished",
       {"length", "minutes", "recordID"}},
      {TallowmereEvent::recordingDiscarded(2), "recording_discarded", {"minutes"}},
      {TallowmereEvent::recordingLimitReached(usage::LimitOutcome::timedOut, usage::LengthBucket::overOneTwenty),
       "recording_limit_reached",
       {"outcome", "length"}},
      {TallowmereEvent::attendeesAdded(usage::AttendeeMethod::screenshot, 3, usage::AttendeePlace::library),
       "attendees_added",
       {"method", "count", "where"}},
      {TallowmereEvent::markMade(2), "mark_made", {"level"}},
      {TallowmereEvent::transcriptionStarted(usage::EngineWord::openAI, usage::LengthBucket::overOneTwenty, 4,
                                             sampleRecord),
       "transcription_started",
       {"engine", "length", "audioMinutes", "recordID"}},
      {TallowmereEvent::transcriptionCompleted(usage::EngineWord::openAI, usage::LengthBucket::overOneTwenty,
                                               usage::LengthBucket::overOneTwenty, 5, sampleRecord, 7),
       "transcription_completed",
       {"engine", "length", "duration", "audioMinutes", "recordID", "seconds"}},
      {TallowmereEvent::transcriptionFailed(ErrorCode::captureDiskFull, 3, 4, usage::EngineWord::openAI, sampleRecord),
       "transcription_failed",
       {"code", "parts_done", "parts_missing", "engine", "recordID"}},
      {TallowmereEvent::voicesNamed(2, 3, 4), "voices_named", {"named", "remembered", "left"}},
      {TallowmereEvent::transcriptSaved(usage::EngineWord::openAI, usage::SaveTiming::immediate),
       "transcript_saved",
       {"engine", "timing"}},
      {TallowmereEvent::settingChanged(usage::ChangedSetting::reportEmails), "setting_changed", {"setting"}},
      {TallowmereEvent::featureUsed(usage::UsedFeature::screenshotRemoved, usage::EntryMethod::launch),
       "feature_used",
       {"name", "entry"}},
      {TallowmereEvent::diagnosticsSaved(), "diagnostics_saved", {}},
      {TallowmereEvent::errorShown(ErrorCode::captureDiskFull), "error_shown", {"code"}},
      {TallowmereEvent::storeRebuilt(usage::StoreRebuildReason::upgradeFailed, 3),
       "store_rebuilt",
       {"reason", "records"}},
      {TallowmereEvent::recordingDeleted(2), "recording_deleted", {"count"}},
      {TallowmereEvent::speakerNamed(usage::NamingMethod::voiceLine), "speaker_named", {"method"}},
      {TallowmereEvent::markdownCopyWritten(usage::CopyReason::speakersReset, usage::CopyOutcome::moved),
       "markdown_copy_written",
       {"reason", "outcome"}},
      {TallowmereEvent::turnReassigned(usage::ReassignTarget::user, false), "turn_reassigned", {"to", "voice_made"}},
      {TallowmereEvent::transcriptJumped(usage::JumpSource::strip), "transcript_jumped", {"from"}},
      {TallowmereEvent::exportStopped(usage::ExportStopReason::notEnoughSpace, 3),
       "export_stopped",
       {"reason", "records"}},
      {TallowmereEvent::screenRecordingStopped(usage::ScreenStopReason::failed),
       "screen_recording_stopped",
       {"reason"}},
      {TallowmereEvent::videoPaneToggled(true), "video_pane_toggled", {"shown"}},
      {TallowmereEvent::speakersReset(2, 3), "speakers_reset", {"before", "after"}},
      {TallowmereEvent::loginItemChanged(true), "login_item_changed", {"on"}},
      {TallowmereEvent::screenQualityChanged(usage::ScreenQualityWord::sharpest), "screen_quality_changed", {"choice"}},
      {TallowmereEvent::recordImported(usage::ImportedKind::other, usage::LengthBucket::overOneTwenty, 4, sampleRecord),
       "record_imported",
       {"kind", "length", "minutes", "recordID"}},
      {TallowmereEvent::meetingWindowShown(usage::MeetingWindowShowing::fromPanel), "meeting_window_shown", {"how"}},
      {TallowmereEvent::meetingWindowClosed(), "meeting_window_closed", {}},
      {TallowmereEvent::screenshotTaken(2), "screenshot_taken", {"count"}},
      {TallowmereEvent::imageOpened(usage::ImageKind::attendees), "image_opened", {"kind"}},
      {TallowmereEvent::imageAdded(usage::ImageAdding::pasted, usage::ImageKind::attendees),
       "image_added",
       {"how", "kind"}},
      {TallowmereEvent::imageRemoved(usage::ImageKind::attendees), "image_removed", {"kind"}},
      {TallowmereEvent::stillSaved(2), "still_saved", {"count"}},
      {TallowmereEvent::screenRecordingRemoved(usage::LengthBucket::overOneTwenty, usage::SizeBucket::over2GB),
       "screen_recording_removed",
       {"length", "size"}},
      {TallowmereEvent::cameraRecordingStopped(usage::CameraStopReason::finished),
       "camera_recording_stopped",
       {"reason"}},
      {TallowmereEvent::cameraRecordingRemoved(), "camera_recording_removed", {}},
      {TallowmereEvent::transcriptionRetried(usage::RetrySource::rowMenu), "transcription_retried", {"from"}},
      {TallowmereEvent::dayHeadingsChanged(true), "day_headings_changed", {"on"}},
      {TallowmereEvent::videoPaneResized(2), "video_pane_resized", {"percent"}},
      {TallowmereEvent::turnsSelected(2), "turns_selected", {"count"}},
      {TallowmereEvent::transcriptCopied(usage::CopyScope::turns, 3), "transcript_copied", {"scope", "turns"}},
      {TallowmereEvent::peopleScreenOpened(), "people_screen_opened", {}},
      {TallowmereEvent::seriesScreenOpened(), "series_screen_opened", {}},
      {TallowmereEvent::personDeleted(2, false), "person_deleted", {"records", "hadVoice"}},
      {TallowmereEvent::personMerged(2, usage::PersonMergeSource::selection), "person_merged", {"records", "from"}},
      {TallowmereEvent::recordEdited(usage::EditedField::group), "record_edited", {"field"}},
      {TallowmereEvent::recordsMerged(2, usage::LengthBucket::overOneTwenty), "records_merged", {"count", "length"}},
      {TallowmereEvent::accountSignedIn(), "account_signed_in", {}},
      {TallowmereEvent::accountSignedOut(), "account_signed_out", {}},
      {TallowmereEvent::accountDeleted(true), "account_deleted", {"localDataDeleted"}},
      {TallowmereEvent::syncTurnedOn(), "sync_turned_on", {}},
      {TallowmereEvent::syncTurnedOff(), "sync_turned_off", {}},
      {TallowmereEvent::syncCompleted(2, 3, 4, 5), "sync_completed", {"sent", "received", "images", "conflictsKept"}},
      {TallowmereEvent::syncFailed(usage::SyncFailure::refused), "sync_failed", {"code"}},
      {TallowmereEvent::dailyState(true, false, usage::EngineWord::openAI, 5, 6, false),
       "daily_state",
       {"signedIn", "syncOn", "engine", "records", "recordingsPreviousDay", "loginItem"}},
      {TallowmereEvent::recordOpened(usage::OpenSource::notification, sampleRecord),
       "record_opened",
       {"from", "recordID"}},
      {TallowmereEvent::termsAccepted(2, 3), "terms_accepted", {"termsVersion", "policyVersion"}},
      {TallowmereEvent::usageReportingTurnedOff(), "usage_reporting_turned_off", {}},
      {TallowmereEvent::recoveryKeyShown(), "recovery_key_shown", {}},
      {TallowmereEvent::recoveryKeyReplaced(), "recovery_key_replaced", {}},
      {TallowmereEvent::recordingSent(usage::RecordingKind::camera, usage::RecordingSizeBucket::over5GB),
       "recording_sent",
       {"kind", "sizeBucket"}},
      {TallowmereEvent::recordingDownloaded(usage::RecordingKind::camera, usage::RecordingSizeBucket::over5GB,
                                            usage::DownloadReason::forExport),
       "recording_downloaded",
       {"kind", "sizeBucket", "reason"}},
      {TallowmereEvent::downloadedRecordingsRemoved(2, usage::RemovedBy::person),
       "downloaded_recordings_removed",
       {"count", "by"}},
      {TallowmereEvent::recordingsSyncAnswered(true), "recordings_sync_answered", {"answer"}},
      {TallowmereEvent::deviceApprovalRequested(), "device_approval_requested", {}},
      {TallowmereEvent::deviceApproved(), "device_approved", {}},
      {TallowmereEvent::deviceApprovalShown(usage::ApprovalDeviceKind::web), "device_approval_shown", {"deviceKind"}},
      {TallowmereEvent::deviceApprovalAnswered(usage::ApprovalAnswerWord::expired),
       "device_approval_answered",
       {"answer"}},
      {TallowmereEvent::acknowledgementsOpened(usage::AcknowledgementsSource::menu),
       "acknowledgements_opened",
       {"from"}},
      {TallowmereEvent::webOpened(usage::WebOpenSource::recordView), "web_opened", {"from"}},
      {TallowmereEvent::recordShared(sampleRecord, false, usage::ShareViaWord::other, false),
       "record_shared",
       {"recordID", "with", "via", "ongoingAsked"}},
      {TallowmereEvent::shareEncrypted(usage::ShareSizeBucket::over100MB), "share_encrypted", {"sizeBucket"}},
      {TallowmereEvent::shareWithdrawn(sampleRecord, usage::ShareKindWord::standing),
       "share_withdrawn",
       {"recordID", "kind"}},
      {TallowmereEvent::standingShareRequested(), "standing_share_requested", {}},
      {TallowmereEvent::standingShareAgreed(), "standing_share_agreed", {}},
      {TallowmereEvent::standingSharePaused(usage::SharingBy::them), "standing_share_paused", {"by"}},
      {TallowmereEvent::standingShareStopped(usage::SharingBy::them, false),
       "standing_share_stopped",
       {"by", "sharedDeleted"}},
      {TallowmereEvent::recordSharedAutomatically(sampleRecord, 3),
       "record_shared_automatically",
       {"recordID", "recipients"}},
      {TallowmereEvent::updateOffered(2), "update_offered", {"build"}},
      {TallowmereEvent::updateDeclined(2), "update_declined", {"build"}},
      {TallowmereEvent::updateInstalled(2), "update_installed", {"fromBuild"}},
      {TallowmereEvent::updateRequired(2, false), "update_required", {"minimumBuild", "available"}},
      {TallowmereEvent::updateChecked(usage::UpdateCheckOrigin::menu, usage::UpdateCheckOutcome::failed,
                                      std::int64_t{1234}),
       "update_checked",
       {"from", "outcome", "build"}},
      {TallowmereEvent::deletionQuestionAnswered(usage::HeldDeletionWord::many, false, 4),
       "deletion_question_answered",
       {"reason", "answer", "records"}},
      {TallowmereEvent::reportOpened(true), "report_opened", {"signedIn"}},
      {TallowmereEvent::reportSubmitted(true, 3, true, false),
       "report_submitted",
       {"hasRecording", "images", "hasText", "transcript"}},
      {TallowmereEvent::reportFailed(ErrorCode::captureDiskFull), "report_failed", {"code"}},
      {TallowmereEvent::reportAbandoned(true), "report_abandoned", {"hadContent"}},
      {TallowmereEvent::reportScreenshotTaken(usage::ReportScreenshotResult::failed),
       "report_screenshot_taken",
       {"result"}},
      {TallowmereEvent::reportImageDropped(usage::ReportImageResult::limit), "report_image_dropped", {"result"}},
      {TallowmereEvent::reportRecordingMade(2), "report_recording_made", {"seconds"}},
      {TallowmereEvent::myReportsOpened(2), "my_reports_opened", {"count"}},
      {TallowmereEvent::reportPageOpened(usage::ReportStatusWord::closed), "report_page_opened", {"status"}},
      {TallowmereEvent::reportMessageAdded(usage::ReportStatusWord::closed), "report_message_added", {"status"}},
      {TallowmereEvent::reportWithdrawn(), "report_withdrawn", {}},
  };
}

TEST(TallowmereEvent, EveryKindHasItsNameAndPropertiesAndItsDescriptionDescribesIt) {
  const auto rows = vocabularyRows();
  ASSERT_EQ(rows.size(), TallowmereEvent::kindCount);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    EXPECT_EQ(row.event.kind(), TallowmereEvent::allKinds()[i]) << row.name;
    EXPECT_EQ(row.event.name().text(), row.name);
    EXPECT_EQ(row.event.logName().text(), row.name);
    std::vector<std::string> names;
    for (const auto& property : row.event.properties()) names.emplace_back(property.name.text());
    EXPECT_EQ(names, std::vector<std::string>(row.properties.begin(), row.properties.end())) << row.name;
    EXPECT_TRUE(TallowmereEvent::documentation(row.event.kind()).describes(row.event)) << row.name;
  }
  EXPECT_EQ(TallowmereEvent::allKinds()[14], TallowmereEvent::Kind::diagnosticsSaved);
  EXPECT_EQ(TallowmereEvent::allKinds()[97], TallowmereEvent::Kind::reportWithdrawn);
}

TEST(TallowmereEvent, ValuesBecomeTheirPropertyValues) {
  using usage::UpdateCheckOrigin;
  using usage::UpdateCheckOutcome;
  struct Case {
    const char* what;
    TallowmereEvent event;
    marlowgate::EventProperties properties;
  };
  const std::vector<Case> cases{
      {"a check without a build has two properties",
       TallowmereEvent::updateChecked(UpdateCheckOrigin::menu, UpdateCheckOutcome::noneFound, std::nullopt),
       {{"from", EventValue::token("menu")}, {"outcome", EventValue::token("none_found")}}},
      {"a check with a build has it last",
       TallowmereEvent::updateChecked(UpdateCheckOrigin::settings, UpdateCheckOutcome::found, 1234),
       {{"from", EventValue::token("settings")},
        {"outcome", EventValue::token("found")},
        {"build", EventValue::count(1234)}}},
      {"a sync answer of no is a word",
       TallowmereEvent::recordingsSyncAnswered(false),
       {{"answer", EventValue::token("no")}}},
      {"a share with images",
       TallowmereEvent::recordShared(sampleRecord, true, usage::ShareViaWord::mail, false),
       {{"recordID", EventValue::uuid(sampleRecord)},
        {"with", EventValue::token("transcript_images")},
        {"via", EventValue::token("mail")},
        {"ongoingAsked", EventValue::flag(false)}}},
      {"held deletions kept",
       TallowmereEvent::deletionQuestionAnswered(usage::HeldDeletionWord::sharedUnproved, false, 3),
       {{"reason", EventValue::token("shared_unproved")},
        {"answer", EventValue::token("keep")},
        {"records", EventValue::count(3)}}},
      {"a report without its transcript",
       TallowmereEvent::reportSubmitted(true, 0, false, false),
       {{"hasRecording", EventValue::flag(true)},
        {"images", EventValue::count(0)},
        {"hasText", EventValue::flag(false)},
        {"transcript", EventValue::token("not_wanted")}}},
      {"a sync failure is its error's code",
       TallowmereEvent::syncFailed(usage::SyncFailure::refused),
       {{"code", EventValue::token("sync.refused")}}},
      {"an error is its dotted code",
       TallowmereEvent::errorShown(ErrorCode::captureDiskFull),
       {{"code", EventValue::token("capture.disk_full")}}},
      {"a feature is named \"name\"",
       TallowmereEvent::featureUsed(usage::UsedFeature::transcribeWithOpenAI, usage::EntryMethod::launch),
       {{"name", EventValue::token("openai_transcription")}, {"entry", EventValue::token("launch")}}},
      {"a removed screen recording's size is \"size\"",
       TallowmereEvent::screenRecordingRemoved(usage::LengthBucket::oneToFive, usage::SizeBucket::under100MB),
       {{"length", EventValue::token("1_to_5_min")}, {"size", EventValue::token("10_to_100_mb")}}},
      {"a sent recording's size is \"sizeBucket\"",
       TallowmereEvent::recordingSent(usage::RecordingKind::camera, usage::RecordingSizeBucket::upTo1GB),
       {{"kind", EventValue::token("camera")}, {"sizeBucket", EventValue::token("100mb_to_1gb")}}},
      {"a completed transcription",
       TallowmereEvent::transcriptionCompleted(usage::EngineWord::onThisComputer, usage::LengthBucket::thirtyToSixty,
                                               usage::LengthBucket::underOneMinute, 42, sampleRecord, 17),
       {{"engine", EventValue::token("on_this_mac")},
        {"length", EventValue::token("30_to_60_min")},
        {"duration", EventValue::token("under_1_min")},
        {"audioMinutes", EventValue::count(42)},
        {"recordID", EventValue::uuid(sampleRecord)},
        {"seconds", EventValue::count(17)}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.event.properties(), c.properties) << c.what;
}

TEST(TallowmereEvent, OnlyTheSameKindWithTheSameValuesIsEqual) {
  EXPECT_EQ(TallowmereEvent::markMade(2), TallowmereEvent::markMade(2));
  EXPECT_NE(TallowmereEvent::markMade(2), TallowmereEvent::markMade(3));
  EXPECT_NE(TallowmereEvent::recordingStarted(usage::RecordedSources::both, sampleRecord),
            TallowmereEvent::recordingStarted(usage::RecordedSources::both, base::UUID::random()));
  EXPECT_NE(TallowmereEvent::accountSignedIn(), TallowmereEvent::accountSignedOut());
}

TEST(TallowmereEvent, AnUpdateCheckWithoutABuildIsTheOneEventItsDescriptionDoesNotDescribe) {
  auto withoutBuild =
      TallowmereEvent::updateChecked(usage::UpdateCheckOrigin::menu, usage::UpdateCheckOutcome::failed, std::nullopt);
  EXPECT_FALSE(TallowmereEvent::documentation(withoutBuild.kind()).describes(withoutBuild));
}

}  // namespace
}  // namespace tallowmere
