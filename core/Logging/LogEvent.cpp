/*
 * Ties every log event to its one fixed text through a single table and answers lookups in both
 * directions from it. Going from an event to its text is an array index by the event's number;
 * going from a text to its event walks the rows and compares. The table is a compile-time
 * constant, so lookups do not depend on the order in which globals are set up. The public
 * functions hold no texts of their own, so a text edited in the table changes the literal, the log
 * code and the read-back together.
 */
#include "core/Logging/LogEvent.hpp"

#include "core/Logging/LiteralTable.hpp"

namespace tallowmere {
namespace {

struct EventEntry {
  // Repeats the number that the row's position already gives. Lookups by event never read it, but
  // the order check, the list of all events and the read-back from text do.
  LogEvent event;
  // LiteralTable::valueOfText reaches this member by its name, so renaming it breaks the build.
  // The event member is passed as a member pointer instead.
  marlowgate::FixedText literal;
};

// A row's position is its lookup key: captureDeviceChanged is number 7, so its row must stand at
// index 7. A new event therefore needs its row at the same place as in the enum. Texts must differ
// too, because the read-back stops at the first match and a second event under the same text would
// never be found; the build does not check that, the tests do.
constexpr std::array<EventEntry, logEventCount> eventEntries{{
    {LogEvent::appLaunched, "app.launched"},
    {LogEvent::captureStarted, "capture.started"},
    {LogEvent::capturePaused, "capture.paused"},
    {LogEvent::captureResumed, "capture.resumed"},
    {LogEvent::captureFinished, "capture.finished"},
    {LogEvent::captureDiscarded, "capture.discarded"},
    {LogEvent::captureRecovered, "capture.recovered"},
    {LogEvent::captureDeviceChanged, "capture.device_changed"},
    {LogEvent::captureSourceSwitched, "capture.source_switched"},
    {LogEvent::captureSourceRestarted, "capture.source_restarted"},
    {LogEvent::captureSlept, "capture.slept"},
    {LogEvent::captureWoke, "capture.woke"},
    {LogEvent::captureScreenLocked, "capture.screen_locked"},
    {LogEvent::captureScreenUnlocked, "capture.screen_unlocked"},
    {LogEvent::settingsChanged, "settings.changed"},
    {LogEvent::eventsRecorded, "events.recorded"},
    {LogEvent::configApplied, "config.applied"},
    {LogEvent::updatesChecked, "updates.checked"},
    {LogEvent::updatesInstalled, "updates.installed"},
    {LogEvent::updatesCheckRequested, "updates.check_requested"},
    {LogEvent::crashReportSent, "crash.report_sent"},
    {LogEvent::storageScanned, "storage.scanned"},
    {LogEvent::diagnosticsSaved, "diagnostics.saved"},
    {LogEvent::engineStarted, "engine.started"},
    {LogEvent::enginePartSent, "engine.part_sent"},
    {LogEvent::enginePartReceived, "engine.part_received"},
    {LogEvent::enginePartSkippedSilent, "engine.part_skipped_silent"},
    {LogEvent::engineRetrying, "engine.retrying"},
    {LogEvent::engineRequestEnded, "engine.request_ended"},
    {LogEvent::enginePartFailed, "engine.part_failed"},
    {LogEvent::engineResentAfterRelaunch, "engine.resent_after_relaunch"},
    {LogEvent::engineCompleted, "engine.completed"},
    {LogEvent::transcriptSaved, "transcript.saved"},
    {LogEvent::transcriptHeld, "transcript.held"},
    {LogEvent::transcriptPartial, "transcript.partial"},
    {LogEvent::transcriptGapFilled, "transcript.gap_filled"},
    {LogEvent::namingDetailsOpened, "naming.details_opened"},
    {LogEvent::namingMarkMade, "naming.mark_made"},
    {LogEvent::namingMarkChanged, "naming.mark_changed"},
    {LogEvent::namingWindowOpened, "naming.window_opened"},
    {LogEvent::namingSaved, "naming.saved"},
    {LogEvent::attendeesScreenshotRead, "attendees.screenshot_read"},
    {LogEvent::storageStoreOpened, "storage.store_opened"},
    {LogEvent::storageReconciled, "storage.reconciled"},
    {LogEvent::storageMigrated, "storage.migrated"},
    {LogEvent::playbackStarted, "playback.started"},
    {LogEvent::playbackStopped, "playback.stopped"},
    {LogEvent::namingSpeakerNamed, "naming.speaker_named"},
    {LogEvent::transcriptCopySkippedMoved, "transcript.copy_skipped_moved"},
    {LogEvent::storageChanged, "storage.changed"},
    {LogEvent::exportStarted, "export.started"},
    {LogEvent::exportCompleted, "export.completed"},
    {LogEvent::exportStopped, "export.stopped"},
    {LogEvent::importStarted, "import.started"},
    {LogEvent::importCompleted, "import.completed"},
    {LogEvent::imagesKept, "images.kept"},
    {LogEvent::imagesRemoved, "images.removed"},
    {LogEvent::screenRemoved, "screen.removed"},
    {LogEvent::cameraRemoved, "camera.removed"},
    {LogEvent::captureCameraStarted, "capture.camera_started"},
    {LogEvent::captureCameraStopped, "capture.camera_stopped"},
    {LogEvent::storageDiscardedRowRemoved, "storage.discarded_row_removed"},
    {LogEvent::enginePartsReplanned, "engine.parts_replanned"},
    {LogEvent::captureInputDeviceChanged, "capture.input_device_changed"},
    {LogEvent::captureInputFormatChanged, "capture.input_format_changed"},
    {LogEvent::captureInputDeviceDead, "capture.input_device_dead"},
    {LogEvent::captureInputMuted, "capture.input_muted"},
    {LogEvent::captureEngineConfigurationChanged, "capture.engine_configuration_changed"},
    {LogEvent::captureMicrophoneLevel, "capture.microphone_level"},
    {LogEvent::libraryRecordsMerged, "library.records_merged"},
    {LogEvent::keysRecoveryReplaced, "keys.recovery_replaced"},
    {LogEvent::accountSignedOutByService, "account.signed_out_by_service"},
    {LogEvent::syncChangeToMergedSource, "sync.change_to_merged_source"},
    {LogEvent::syncPasses, "sync.passes"},
    {LogEvent::syncLocalUnreadable, "sync.local_unreadable"},
    {LogEvent::engineQueueStoppedUnchanged, "engine.queue_stopped_unchanged"},
    {LogEvent::reportSent, "report.sent"},
    {LogEvent::reportTranscriptSent, "report.transcript_sent"},
    {LogEvent::reportDraftKept, "report.draft_kept"},
    {LogEvent::reportDraftEnded, "report.draft_ended"},
    {LogEvent::notificationsPermissionAnswered, "notifications.permission_answered"},
    {LogEvent::captureServerDropped, "capture.server_dropped"},
    {LogEvent::storageScanAsked, "storage.scan_asked"},
}};

// Swapping the first two rows would put captureStarted, number 1, at index 0 and stop the build.
// The check runs over logEventCount rows and cannot see how long the enum is, so the count has to
// rise with each event added.
static_assert(LiteralTable::inDeclarationOrder<&EventEntry::event>(eventEntries),
              "one entry per event, in the order the events are declared");

// The index is not range-checked, so the event must be one the enum declares, not a number cast to
// it. Returning a reference lets callers read the table's own row instead of a copy.
const EventEntry& eventEntryOf(LogEvent event) { return eventEntries[static_cast<std::size_t>(event)]; }

}  // namespace

const std::array<LogEvent, logEventCount>& allLogEvents() {
  // Built from the table at compile time. It has to be static because the function returns a
  // reference to it, which would dangle if this were an ordinary local.
  static constexpr auto all = LiteralTable::allValues<&EventEntry::event>(eventEntries);
  return all;
}

marlowgate::FixedText literal(LogEvent event) { return eventEntryOf(event).literal; }
std::string_view toText(LogEvent event) { return eventEntryOf(event).literal.text(); }
marlowgate::LogCode logCode(LogEvent event) { return marlowgate::LogCode(eventEntryOf(event).literal); }

// The comparison is exact, including case, and an unknown text gives nullopt, so text read from
// elsewhere can be passed without checking it first.
std::optional<LogEvent> logEventFromText(std::string_view text) {
  return LiteralTable::valueOfText<&EventEntry::event>(eventEntries, text);
}

}  // namespace tallowmere
