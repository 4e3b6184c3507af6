// Scan delivery and store reconciliation: every scan reaches the main thread through one mailbox,
// is reconciled into the record store off the main thread, and comes back through a second one.
#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// How many records' documents a scan the model asks for may hold at once: the reconciliation reads
// what a scan leaves unread, one record at a time; without a store the scan is all the library has.
RecordingStore::Documents scanDocuments(bool withStore) {
  return withStore ? RecordingStore::Documents::readAFew : RecordingStore::Documents::read;
}

marlowgate::LogToken token(ScanReason reason) {
  switch (reason) {
    case ScanReason::holdReleased:
      return "hold_released";
    case ScanReason::staleSkips:
      return "stale_skips";
    case ScanReason::filesChanged:
      return "files_changed";
    case ScanReason::folderWatch:
      return "folder_watch";
    case ScanReason::volumesChanged:
      return "volumes_changed";
    case ScanReason::importFolderRemoved:
      return "import_folder_removed";
    case ScanReason::transcribeAsked:
      return "transcribe_asked";
    case ScanReason::captureFinished:
      return "capture_finished";
    case ScanReason::transcriptionChanged:
      return "transcription_changed";
    case ScanReason::transcriptHeld:
      return "transcript_held";
  }
  return "request";
}

void logScanAsked(marlowgate::Log* log, ScanReason reason, bool afterRun) {
  if (!log) return;
  log->info(
      LogCategories::storage, logCode(LogEvent::storageScanAsked),
      {{"reason", marlowgate::LogValue::token(token(reason))}, {"after_run", marlowgate::LogValue::flag(afterRun)}});
}

}  // namespace

ScanWorker::Deliver AppRecords::scanDelivery(std::optional<LaunchStep> launch) {
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto mailbox = scans_;
  auto* main = &host_.mainQueue();
  return [weak, mailbox, main, launch](const Scan& scan) {
    DeliveredScan delivered{std::make_shared<const Scan>(scan), launch, scan.attendeeNames()};
    // Posted under the mailbox's lock: the model's destructor closes the mailbox under the same lock,
    // so the main queue is still there while a delivery posts to it.
    std::lock_guard guard(mailbox->lock);
    if (mailbox->closed) return;
    mailbox->kept.push_back(std::move(delivered));
    main->post([weak] {
      if (auto model = weak.lock()) model->records().drainScans();
    });
  };
}

void AppRecords::requestScan(ScanReason reason) {
  // A scan taken now would wait for the run whole, as large as the one the run holds; taken after
  // it, it finds every folder the run settled known and reads none of them.
  const bool afterRun = waitsForRuns(triggerOf(reason));
  logScanAsked(host_.partEnvironment().log.get(), reason, afterRun);
  if (!afterRun) model_.scanner().request(triggerOf(reason), scanDelivery(), scanDocuments(recordStore_ != nullptr));
}

bool AppRecords::waitsForRuns(ScanTrigger trigger) {
  if (!recordStore_ || runsUnderWay_ == 0) return false;
  if (!scanAfterRuns_) scanAfterRuns_ = trigger;
  return true;
}

bool AppRecords::askScanThatWaited() {
  if (runsUnderWay_ > 0 || !scanAfterRuns_) return false;
  const auto trigger = *std::exchange(scanAfterRuns_, std::nullopt);
  // Behind the record-file writes queued meanwhile, as `recordFilesChanged` asks.
  auto scanner = host_.scanWorker();
  fileWriter_->async([scanner, trigger, deliver = scanDelivery(), documents = scanDocuments(recordStore_ != nullptr)] {
    scanner->request(trigger, deliver, documents);
  });
  return true;
}

void AppRecords::recordingFoldersChanged() { requestScan(ScanReason::folderWatch); }

void AppRecords::requestLaunchScan(LaunchStep step) {
  launchScanPending_ = true;
  // A new or rebuilt store reads every record's documents as it adopts it, one record at a time;
  // a scan that read them all first would hold the whole library's transcripts at once. A store
  // that holds the library reads those of a few changed records with the scan and the rest itself.
  const auto documents =
      pendingRebuildEvent_ ? RecordingStore::Documents::leftUnread : RecordingStore::Documents::readAFew;
  model_.scanner().request(ScanTrigger::launch, scanDelivery(step), documents);
}

void AppRecords::drainScans() {
  std::vector<DeliveredScan> taken;
  {
    std::lock_guard guard(scans_->lock);
    taken.swap(scans_->kept);
  }
  for (const auto& delivered : taken) {
    if (delivered.launch)
      launchScanned(delivered, *delivered.launch);
    else
      take(delivered, false);
  }
}

void AppRecords::apply(const Scan& scan) {
  take({std::make_shared<const Scan>(scan), std::nullopt, scan.attendeeNames()}, false);
}

void AppRecords::take(const DeliveredScan& delivered, bool launch) {
  const auto& scan = *delivered.scan;
  // Asked before the run began and taken while it ran: scanned again once it is done.
  if (!launch && waitsForRuns(ScanTrigger::request)) return;
  // With a store, the count comes from its rows once the scan is reconciled: a scan reads only the
  // folders that changed.
  if (!recordStore_) host_.set(host_.partState().scannedHeld, scan.heldTranscripts());
  // Recordings stopped at their maximum that nobody has asked to transcribe yet.
  std::map<base::UUID, double> maximums;
  for (const auto& found : scan.recordings) {
    const auto* readable = found.readable();
    if (!readable) continue;
    const auto& details = readable->details;
    if (details.state != RecordingDetails::State::finished) continue;
    if (details.endReason != RecordingDetails::EndReason::maximum || details.transcribeRequestedAt) continue;
    maximums[details.id] = details.maximumSeconds.value_or(details.length).value;
  }
  host_.set(scannedMaximums_, std::move(maximums));
  scannedNames_ = delivered.attendeeNames;
  reconcile(delivered.scan);
}

void AppRecords::reconcile(const std::shared_ptr<const Scan>& scan) {
  if (!recordStore_) return;
  const auto userName = host_.partEnvironment().settings.transcription().userName();
  const bool markdownCopyOn = host_.partEnvironment().settings.library().markdownCopyOn();
  // A recording whose start is under way already writes its folder and its row; the scan leaves
  // it out, and so must the reconciliation, or its row reads as discarded while it ran.
  const auto& running = model_.recording().runningOrStarting();
  const auto active = running ? std::optional(running->id()) : std::nullopt;

  // Off the main thread, a new or rebuilt store's first filling too: the windows show it growing
  // as its batches are published.
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto pending = pendingReconciled_;
  auto* main = &host_.mainQueue();
  Reconciler* reconciler = reconciler_.get();
  // A launch's scan may take the place of a scan's run that waits: that one never runs.
  if (!reconciles_.submit([=] {
        auto outcome = reconciler->reconcile(*scan, active, userName, markdownCopyOn);
        {
          std::lock_guard guard(pending->lock);
          pending->kept.emplace_back(outcome, scan->lookedIn);
        }
        main->post([weak] {
          if (auto model = weak.lock()) model->records().drainReconciled();
        });
      }))
    ++runsUnderWay_;
}

bool AppRecords::drainReconciled() {
  std::vector<std::pair<ReconcileOutcome, std::vector<FolderWatch::Folder>>> taken;
  {
    std::lock_guard guard(pendingReconciled_->lock);
    taken.swap(pendingReconciled_->kept);
  }
  for (const auto& [outcome, lookedIn] : taken) {
    --runsUnderWay_;
    // A quit stops the run; the next launch scans anyway.
    if (outcome.stopped) scanAfterRuns_.reset();
    reconciled(outcome, lookedIn);
  }
  return askScanThatWaited();
}

void AppRecords::reconciled(const ReconcileOutcome& outcome, const std::vector<FolderWatch::Folder>& lookedIn) {
  // Records skipped because this scan began before a hold on them was released.
  if (outcome.skippedStale > 0) requestScan(ScanReason::staleSkips);

  if (recordStore_) {
    for (auto id = recordsAwaitingCopy.begin(); id != recordsAwaitingCopy.end();) {
      if (!recordStore_->record(*id)) {
        ++id;
        continue;
      }
      if (model_.copier()) model_.copier()->recordEdited(*id, RecordStore::Edit::transcript);
      id = recordsAwaitingCopy.erase(id);
    }
  }

  if (!outcome.failed) {
    host_.set(host_.partState().scannedHeld, outcome.held);
    rewriteUserNameStale();
    if (auto reason = std::exchange(pendingRebuildEvent_, std::nullopt))
      host_.record(events::storeRebuilt(usage::sameWord<usage::StoreRebuildReason>(*reason), outcome.adopted));
    if (!std::exchange(copiesTriedAtLaunch_, true) && model_.copier()) {
      model_.copier()->retryWaiting();
      model_.copier()->writeHeldCopies();
    }
  }

  if (host_.partEnvironment().files.watchesRecordingFolders && recordStore_) watchFolders(lookedIn);
}

void AppRecords::watchFolders(const std::vector<FolderWatch::Folder>& lookedIn) {
  if (folderWatch_ && folderWatch_->folders() == lookedIn) return;
  if (folderWatch_) folderWatch_->stop();
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto* main = &host_.mainQueue();
  std::weak_ptr<marlowgate::Log> log = host_.partEnvironment().log;
  auto onChange = [weak, main, log](const FolderWatch::Change& change) {
    if (auto held = log.lock()) {
      using marlowgate::LogValue;
      using Kind = FolderWatch::Kind;
      held->info(LogCategories::storage, logCode(LogEvent::storageChanged),
                 {{"folder", LogValue::token("recordings")},
                  {"recording-details", LogValue::count(change.count(Kind::recordingDetails))},
                  {"transcription-result", LogValue::count(change.count(Kind::transcriptionResult))},
                  {"transcript", LogValue::count(change.count(Kind::transcript))},
                  {"audio", LogValue::count(change.count(Kind::audio))},
                  {"engine_part", LogValue::count(change.count(Kind::enginePart))},
                  {"voice_clip", LogValue::count(change.count(Kind::voiceClip))},
                  {"kept_log", LogValue::count(change.count(Kind::keptLog))},
                  {"other", LogValue::count(change.count(Kind::other))}});
    }
    main->post([weak] {
      if (auto model = weak.lock()) model->records().recordingFoldersChanged();
    });
  };
  const auto& events = host_.folderEvents();
  folderWatch_ =
      std::make_unique<FolderWatch>(lookedIn, host_.partEnvironment().files.folders, folderWatchDebounceSeconds,
                                    host_.ownWrites(), onChange, events ? events() : nullptr);
  updateBusyFolders();
}

void AppRecords::updateBusyFolders() {
  std::vector<Path> busy;
  if (const auto& session = model_.recording().session()) busy.push_back(session->folder());
  if (importFolder_) busy.push_back(*importFolder_);
  if (auto active = model_.transcriptions().active()) {
    for (const auto& row : storeSnapshot_.records) {
      if (row.id != *active) continue;
      busy.emplace_back(row.folderPath);
      break;
    }
  }
  setBusyFolders(std::move(busy));
}

void AppRecords::setBusyFolders(std::vector<Path> busy) {
  busyFolders_ = std::move(busy);
  if (folderWatch_) folderWatch_->setBusy(busyFolders_);
}

void AppRecords::recordFilesChanged() {
  const bool afterRun = waitsForRuns(ScanTrigger::request);
  logScanAsked(host_.partEnvironment().log.get(), ScanReason::filesChanged, afterRun);
  if (afterRun) return;
  auto scanner = host_.scanWorker();
  auto deliver = scanDelivery();
  fileWriter_->async([scanner, deliver, documents = scanDocuments(recordStore_ != nullptr)] {
    scanner->request(ScanTrigger::request, deliver, documents);
  });
}

void AppRecords::waitForStore() {
  // The scans asked while a reconciliation ran are asked once the main thread takes its outcome.
  bool askedAfterRun = false;
  do {
    fileWriter_->sync([] {});
    // The launch may ask for a further scan of its own as it takes one in.
    do {
      model_.scanner().waitUntilIdle();
      drainScans();
    } while (launchScanPending_);
    if (!recordStore_) return;
    reconciling_->sync([] {});
    askedAfterRun = drainReconciled();
  } while (askedAfterRun);
  setStoreSnapshot(recordStore_->snapshot());
}

}  // namespace tallowmere
