/*
 * Gathers the program's state for a diagnostics file in two passes. The first, on the main thread,
 * copies what the models hold into a State. The second runs whenever the returned function is
 * called: it adds the recordings scan and the figures of the record store, the sync engine and the
 * senders to a fresh copy of that State, then hands it to DiagnosticsBuilder::make. The function
 * holds the model weakly and gives no file once the model is gone.
 */
#include "core/App/DiagnosticsMaker.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AppUpdates.hpp"

#include <memory>
#include <utility>

#include "base/EnumText.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Configuration/ConfigurationModel.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Events/Events.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Reports/ReportSender.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/RecordingSyncCounts.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Updates/UpdateFailure.hpp"
#include "core/Updates/UpdatesModel.hpp"

namespace tallowmere {
namespace {

// Without a default case, a compiler can point out a kind added later; until it is handled, such a
// kind counts as not chosen.
DiagnosticsBuilder::FolderChoice folderChoiceOf(const SetupFolders::ChosenFolder& folder) {
  switch (folder.kind) {
    case SetupFolders::ChosenFolder::Case::chosen:
      return DiagnosticsBuilder::FolderChoice::chosen;
    case SetupFolders::ChosenFolder::Case::unreachable:
      return DiagnosticsBuilder::FolderChoice::unreachable;
    case SetupFolders::ChosenFolder::Case::notChosen:
      break;
  }
  return DiagnosticsBuilder::FolderChoice::notChosen;
}

// The usage events waiting in the program's queue, from its counter.
std::int64_t queuedEvents(const std::shared_ptr<Events>& events) { return events ? events->count() : 0; }

// The zone is the one in force when this is called, not the one at the moment being converted.
marlowgate::Timestamp diagnosticsMoment(std::chrono::system_clock::time_point at) {
  return marlowgate::Timestamp::inLocalZone(at);
}

// The fields are named one by one, so a fact added to the account's diagnostics reaches the file
// only once it is added here too.
DiagnosticsBuilder::AccountFacts accountFacts(const AccountModel::Diagnostics& account) {
  return {.signedIn = account.signedIn,
          .recoveryKeyShownAt = account.recoveryKeyShownAt,
          .recoveryKeyMadeAt = account.recoveryKeyMadeAt,
          .keysPresent = account.keysPresent,
          .copies = account.copies};
}

// Everything the models on the main thread hold, copied when the maker is made.
DiagnosticsBuilder::State mainThreadState(AppModel& model) {
  // Refreshed first, because the two folder choices below are read from what this finds.
  model.setup().folders().refreshFolders();
  const AppModelState& now = model.state();
  const auto& env = model.environment();
  DiagnosticsBuilder::State state{.environment = env};
  state.signing = env.signing;
  state.engine = model.setup().engine();
  state.transcriptsFolder = folderChoiceOf(model.setup().folders().transcriptsFolder());
  state.recordingsFolder = folderChoiceOf(model.setup().folders().recordingsFolder());
  state.microphonePermission = env.recording.capture->microphonePermission();
  // The length is the one at this moment; it does not grow if the file is made later. The id is
  // used again by the second pass, which hands it to the scan.
  if (auto id = model.recording().runningRecordingID())
    state.active = DiagnosticsBuilder::Active{*id, model.recording().recordingLength()};
  state.storeState = now.storeState;
  // Without a player both playback fields keep their defaults.
  if (const auto& player = model.player()) {
    state.playbackStarted = player->started();
    state.playbackFailed = player->failed();
  }
  state.exportsCompleted = now.exportsCompleted;
  state.exportsFailed = now.exportsFailed;
  state.speakerResets = now.speakerResets;
  state.recordsMerged = now.recordsMerged;
  state.mergesFailed = now.mergesFailed;
  state.recordingsIncluded = now.recordingsIncluded;
  state.screenshotsTaken = now.screenshotsTaken;
  state.stillsSaved = now.stillsSaved;
  state.screenRecordingsRemoved = now.screenRecordingsRemoved;
  state.screenBytesFreed = now.screenBytesFreed;
  state.cameraRecordingsRemoved = now.cameraRecordingsRemoved;
  state.cameraPermission = now.cameraPermission;
  state.lastWholeExportRecords = now.lastWholeExportRecords;
  state.wholeExportsStopped = now.wholeExportsStopped;
  state.transcriptionTransport = model.setup().transport();

  const auto& account = model.account();
  state.account = accountFacts(account.diagnostics());
  if (const auto& opened = account.web().lastWebOpen())
    state.lastWebOpen = DiagnosticsBuilder::WebOpen{.word = opened->word, .at = opened->at};
  // This, recordingSync and usageEvents are filled in even when there is little to say, because
  // the second pass writes through them without checking. An onMainThread source must leave them
  // set for the same reason.
  state.syncState = DiagnosticsBuilder::SyncFacts{.on = account.sync().syncOn()};
  state.recordingSync = DiagnosticsBuilder::RecordingSyncFacts{.answer = env.settings.account().recordingsSyncAnswer()};
  state.configuration = DiagnosticsBuilder::ConfigurationFacts{};
  // Without a configuration model the facts are still present, only without their two dates.
  if (const auto* configuration = model.updates().configuration()) {
    if (auto at = configuration->fetchedAt()) state.configuration->fetchedAt = diagnosticsMoment(*at);
    if (auto at = configuration->appliedAt()) state.configuration->appliedAt = diagnosticsMoment(*at);
  }
  // Updates the owner gave in place of the model's own tell of themselves through the sources.
  state.updates =
      model.updates().updatesModel() ? updateFacts(*model.updates().updatesModel()) : DiagnosticsBuilder::UpdateFacts{};
  if (const auto& watch = model.senders().reportsWatch())
    state.reportsWatch =
        DiagnosticsBuilder::ReportsWatchFacts{.unseen = watch->unseenCount(), .lastCheckedAt = watch->lastCheckedAt()};
  // The crash-report sender and its store are the watch's, read where the file is made.
  state.crashReports = DiagnosticsBuilder::CrashReportFacts{};
  // The settings keep a day, not a moment, so the last daily state is given as the start of that
  // day.
  state.usageEvents = DiagnosticsBuilder::UsageEventFacts{};
  if (auto day = env.settings.launch().lastDailyStateDay())
    state.usageEvents->lastDailyState = AppRecords::dayStart(*day);
  return state;
}

}  // namespace

DiagnosticsBuilder::RecordingSyncCounts recordingSyncCounts(const std::vector<RecordingFileRow>& rows) {
  return RecordingSyncCounts::of(rows);
}

// What the model does not know stays unset in the facts, so an update check that never happened
// can be told from one that found nothing.
DiagnosticsBuilder::UpdateFacts updateFacts(const UpdatesModel& updates) {
  DiagnosticsBuilder::UpdateFacts facts;
  if (const auto& last = updates.lastCheck()) facts.lastCheckAt = diagnosticsMoment(*last);
  if (const auto& waiting = updates.waiting()) facts.waitingBuild = waiting->build;
  if (const auto& failure = updates.failure()) facts.lastFailure = errorCode(failure->code);
  facts.lastCheckByHand = updates.lastCheckByHand();
  if (const auto& outcome = updates.lastCheckOutcome()) {
    // There is no default case: an outcome added to the model leaves the fact unset until it gets
    // a case here.
    switch (*outcome) {
      case UpdatesModel::Outcome::noneFound:
        facts.lastCheckOutcome = DiagnosticsBuilder::UpdateCheckOutcome::noneFound;
        break;
      case UpdatesModel::Outcome::found:
        facts.lastCheckOutcome = DiagnosticsBuilder::UpdateCheckOutcome::found;
        break;
      case UpdatesModel::Outcome::failed:
        facts.lastCheckOutcome = DiagnosticsBuilder::UpdateCheckOutcome::failed;
        break;
    }
  }
  return facts;
}

// Call it on the main thread, since it reads the models directly. The function it answers can be
// called more than once; each call reads the scan and the counts anew but repeats the main-thread
// values. Made 30 seconds into a recording and called a minute later, it still reports 30 seconds
// beside the newer counts.
std::function<std::optional<DiagnosticsFile>()> diagnosticsMaker(AppModel& model, const DiagnosticsSources& sources) {
  DiagnosticsBuilder::State state = mainThreadState(model);
  // Runs after the models were read, so its values win over theirs, and before the state moves
  // into the function, so that each call carries them.
  if (sources.onMainThread) sources.onMainThread(state);

  // The handles of the store, the sync engine and the senders are taken now, so a later call does
  // not go through the main thread's models for them. One that appears afterwards is not seen.
  // whereMade is copied, so `sources` need not outlive this call.
  return [copied = std::move(state), whereMade = sources.whereMade, weak = model.weak_from_this(),
          store = model.records().recordStore(), sync = model.sync().syncEngineHeld(),
          reports = model.senders().reportSender(),
          events = model.senders().eventsSender()]() -> std::optional<DiagnosticsFile> {
    // Keeps the model alive until the call returns, even if the program lets go of it meanwhile.
    // The transcripts pointer shares this hold: it points at the transcript store but owns the
    // model.
    auto held = weak.lock();
    if (!held) return std::nullopt;
    // Filled in a copy: the maker itself keeps no hold on the model.
    DiagnosticsBuilder::State state = copied;
    // The scan and the transcripts are the model's, read where they are read by its own workers.
    state.transcripts = std::shared_ptr<const TranscriptStore>(held, &held->transcriptStore());
    state.scan =
        held->store().scan(state.active ? std::optional(state.active->id) : std::nullopt, true, ScanTrigger::request);
    // Read at the call and not in the first pass, as the counter moves with each event; with no
    // events object it is 0.
    state.eventsQueued = queuedEvents(state.environment.events);
    if (state.environment.notifier) state.notificationPermission = state.environment.notifier->permission();
    // Without a record store its counts, the sharing counts, the copy states, the last sync
    // success and the recording file counts all stay unfilled.
    if (store) {
      state.store = store->counts();
      state.sharing = store->shares().sharingCounts();
      // Each state is a separate read, so a record that changes in between can turn up twice, and
      // the later state wins: one read as written and then as waiting ends as waiting.
      for (auto copy : {RecordRow::CopyState::written, RecordRow::CopyState::waiting, RecordRow::CopyState::moved})
        for (const auto& row : store->records(copy)) state.copies[row.id] = copy;
      state.syncState->lastSuccessAt = store->sync().syncCursor().lastSuccessAt;
      state.recordingSync->counts = recordingSyncCounts(store->sync().allRecordingFiles());
    }
    // Independent of the store: without an engine the counts stay unset, while `on` still tells
    // whether the account has sync turned on.
    if (sync) state.syncState->counts = sync->counts();
    if (reports) {
      // Taken once, so that the four values below come from the same answer.
      const auto sent = reports->diagnostics();
      state.reports = DiagnosticsBuilder::ReportFacts{.sent = sent.sent,
                                                      .waiting = sent.waiting,
                                                      .lastSentAt = sent.lastSentAt,
                                                      .lastFailureCode = sent.lastFailureCode};
    }
    // Adds to the usage facts of the first pass; the last daily state set there stays.
    if (events) {
      if (auto stored = events->lastStoredAt()) state.usageEvents->lastBatchStoredAt = diagnosticsMoment(*stored);
      state.usageEvents->rejectedSinceLaunch = events->rejectedSinceLaunch();
    }
    // Last before the file is built, so it sees everything gathered above and can replace any of
    // it. It runs on the thread that asked for the file, unlike onMainThread.
    if (whereMade) whereMade(state);
    return DiagnosticsBuilder::make(state);
  };
}

}  // namespace tallowmere
