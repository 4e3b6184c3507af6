#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Clock.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/App/LatestOnlyRuns.hpp"
#include "core/App/ScanMailboxes.hpp"
#include "core/App/ScanReason.hpp"
#include "core/App/StoreRebuildReason.hpp"
#include "core/Recordings/FolderWatch.hpp"
#include "core/Recordings/RecordingScan.hpp"
#include "core/Recordings/ScanDelivery.hpp"
#include "core/Recordings/ScanTrigger.hpp"
#include "core/Store/Edits/RecordEdit.hpp"
#include "core/Store/Folders/ReconcileOutcome.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {
class Log;
}  // namespace marlowgate

namespace tallowmere {

class AppModel;
class AppPartHost;
class Reconciler;
class RecordFileApplier;
struct RecordFileChange;
class RecordStore;
class StoreReadGate;
class TranscriptStore;

// The records of this computer: the record store (opened when the model is made, closed before
// everything is deleted), the scans of the recording folders that are reconciled into it off the
// main thread, the snapshot of its rows the windows read, the folder watch, the one queue of
// record-file rewrites, the launch's own scans and the day's state, and the person's name
// rewritten into the stored records. One part of the application model (`AppModel::records`),
// made with it and living as long; main thread only, except where a member says otherwise. Scans
// and reconciliation outcomes reach the main thread through two small mailboxes, so that a burst
// is taken in one go and in arrival order; callbacks hold the model weakly.
class AppRecords {
  // What tests read of it (core/App/tests/AppProbes.hpp).
  friend class AppRecordsProbe;

 public:
  using Path = std::filesystem::path;
  using Scan = RecordingScan;

  static constexpr double folderWatchDebounceSeconds = 1.0;

  AppRecords(AppModel& model, AppPartHost& host);
  ~AppRecords();
  AppRecords(const AppRecords&) = delete;
  AppRecords& operator=(const AppRecords&) = delete;

  // ---- what the interface reads
  const RecordStoreSnapshot& storeSnapshot() const { return storeSnapshot_; }
  std::int64_t storeSnapshotVersion() const { return storeSnapshotVersion_; }
  const std::map<base::UUID, double>& scannedMaximums() const { return scannedMaximums_; }
  const std::vector<std::string>& scannedNames() const { return scannedNames_; }
  // Absent when the store file was written by a newer version or could not be opened.
  const std::shared_ptr<RecordStore>& recordStore() const { return recordStore_; }
  // Records whose Markdown copy waits for their row (the merge of records puts ids here).
  std::set<base::UUID> recordsAwaitingCopy;

  // ---- scans and the record store
  // Scans at once, leaving the running recording alone.
  Scan scanRecordings();
  // Takes in a scan that reached the main thread. One that comes while a reconciliation runs is
  // not kept: the folders are scanned again once the run is done (see `requestScan`), since a scan
  // of a whole library is as large as the run's own.
  void apply(const Scan& scan);
  // Logs what asked ("storage.scan_asked") and has the folders scanned and reconciled. While a
  // reconciliation runs nothing is scanned: one scan follows its end, however many were asked.
  void requestScan(ScanReason reason);
  void recordingFoldersChanged();
  // Blocks until every scan and reconciliation asked for so far has been taken in and the
  // snapshot re-read.
  void waitForStore();
  void updateBusyFolders();
  // The folders the scans and the folder watch leave alone, as a start claims its folder before
  // its session runs.
  void setBusyFolders(std::vector<Path> busy);
  // After record files were rewritten outside a recording: a scan that starts only once every
  // file write queued before it on the file-writer queue has finished.
  void recordFilesChanged();
  // The one queue on which every read-modify-write of a record file runs.
  base::SerialQueue& fileWriter() { return *fileWriter_; }
  const std::shared_ptr<base::SerialQueue>& fileWriterQueue() const { return fileWriter_; }
  // What takes record files the program wrote into the store; absent without a store.
  const std::shared_ptr<RecordFileApplier>& fileApplier() const { return fileApplier_; }
  // A record file the program wrote outside a recording: noted as its own write and taken into
  // the record store at once, without waiting for a scan. Nothing without a store.
  void recordFileWritten(RecordFileChange change, std::optional<RecordEdit> edit);

  // The people of the store, the user left out, most recently seen first.
  std::vector<std::string> peopleSuggestionNames();

  // ---- the diagnostics' counters of the library's work
  // The speaker resets made since launch, for the diagnostics; observers are told of each.
  void countSpeakerReset();
  // The library's exports since launch, kept in the state for the diagnostics; observers are told
  // of each. See `LibraryApp::countExportWritten` and the like.
  void countExportWritten(bool withRecording);
  void countExportFailed();
  void countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped);
  // Counts a merge of records committed, or ended by a failure, in this run's diagnostics.
  void countMerge(bool committed);

  // ---- launch and daily state
  void recordDailyStateIfNeeded();
  // The local calendar day of a moment, "2026-03-05".
  static std::string dailyStateDay(base::Clock::WallTime date);
  // The start of the local day a day text names; nothing for a text that names no day.
  static std::optional<marlowgate::Timestamp> dayStart(std::string_view text);
  bool isFirstLaunch() const;
  void firstLaunchWasShown();

  // ---- the person's own name in stored records
  // After editing the name ended with a change: renames the user's person, marks every record
  // linked to it and rewrites the marked records.
  void userNameChanged(const std::string& name);
  // Rewrites the records marked stale on the file-writer queue, holding them off reconciliation
  // meanwhile; a record that could not be rewritten keeps its mark for the next try.
  void rewriteUserNameStale();
  // One record folder; true when it is done and its mark may be cleared.
  static bool rewriteUserName(const Path& folder, const std::optional<base::UUID>& user,
                              const std::set<base::UUID>& attendees, const std::string& to, const base::UUID& userID,
                              const TranscriptStore& transcripts, marlowgate::Log& log,
                              const marlowgate::Timestamp& now);

  // ---- the model's own steps, which it takes at launch and at its end
  // Opens the record store file, or tells why there is none for this run.
  void open();
  // Feeds the store the kept events and follows its changes, holds and edits.
  void attach();
  // At launch: the folders scanned (behind the windows when there is a store), the merges and
  // imports an earlier run left settled first.
  void scanAtLaunch();
  // At launch: the day's state, or with a new or rebuilt store once it is first filled.
  void recordDailyStateAtLaunch();
  // Every queued write, scan and reconciliation finished, then the store closed.
  void close();
  // The model goes: no later scan reaches the main queue.
  void closeMailbox();
  // The model goes: the queues finish what they hold, the folder watch stops.
  void shutDown();
  void setImportFolder(std::optional<Path> folder);

 private:
  using LaunchStep = ScanLaunchStep;

  void setStoreSnapshot(RecordStoreSnapshot snapshot);

  Scan scanRecordings(const std::optional<base::UUID>& active, ScanTrigger trigger);
  // Settles the merges an earlier run left in the scanned folders (AppRecordsMerges.cpp); true
  // when some were found, so the folders must be scanned again.
  bool settleMerges(const Scan& scan);
  ScanDelivery scanDelivery(std::optional<LaunchStep> launch = std::nullopt);
  // The launch scans on the scan worker, so that the windows show the stored library meanwhile
  // (a new store's fills as its first reconciliation publishes batch by batch), and goes on from
  // `step` once the scan is here.
  void requestLaunchScan(LaunchStep step);
  void launchScanned(const DeliveredScan& delivered, LaunchStep step);
  // Once the launch's reconciliation is done: the store's cached pages and the free memory its
  // copies of the scan and the snapshots left behind go back to the system.
  void handBackLaunchMemory();
  // Once the launch's reconciliation is done, on the main thread: the transcription queue's first
  // turn when the launch scan left it nothing to pick from (it then finds every folder the
  // reconciliation read settled in the store), and a new store's daily state, which counts the
  // records adopted.
  void afterLaunchReconciled(bool kickTranscriptions);
  void drainScans();
  // `apply`, the scan shared with its reconciliation. `launch`: the launch's own, reconciled in turn
  // even behind a run under way.
  void take(const DeliveredScan& delivered, bool launch);
  void reconcile(const std::shared_ptr<const Scan>& scan);
  // Answers whether a scan asked while a reconciliation ran was asked now, that run being done.
  bool drainReconciled();
  // While reconciliations run: notes that a scan with this trigger follows them, and answers true.
  bool waitsForRuns(ScanTrigger trigger);
  bool askScanThatWaited();
  void reconciled(const ReconcileOutcome& outcome, const std::vector<FolderWatch::Folder>& lookedIn);
  void watchFolders(const std::vector<FolderWatch::Folder>& lookedIn);

  AppModel& model_;
  AppPartHost& host_;
  std::shared_ptr<RecordStore> recordStore_;
  std::shared_ptr<Reconciler> reconciler_;
  std::shared_ptr<RecordFileApplier> fileApplier_;
  std::unique_ptr<FolderWatch> folderWatch_;
  // What the readers set on the recording store go through (attach, close).
  std::shared_ptr<StoreReadGate> readGate_;

  std::shared_ptr<ScanMailbox> scans_ = std::make_shared<ScanMailbox>();
  // A scan of the launch asked for and not yet applied.
  bool launchScanPending_ = false;
  std::shared_ptr<ReconciledMailbox> pendingReconciled_ = std::make_shared<ReconciledMailbox>();
  // Reconciliations handed to the queue whose outcome the main thread has not yet taken.
  std::int64_t runsUnderWay_ = 0;
  // The trigger of the first scan asked while they ran, if any: one scan is asked once they are done.
  std::optional<ScanTrigger> scanAfterRuns_;
  bool dailyStateAwaitsFirstFilling_ = false;

  std::vector<Path> busyFolders_;
  // The record folder the running import writes.
  std::optional<Path> importFolder_;

  RecordStoreSnapshot storeSnapshot_;
  std::int64_t storeSnapshotVersion_ = 0;
  std::optional<StoreRebuildReason> pendingRebuildEvent_;
  std::map<base::UUID, double> scannedMaximums_;
  std::vector<std::string> scannedNames_;
  bool copiesTriedAtLaunch_ = false;

  std::shared_ptr<base::SerialQueue> fileWriter_;
  // Reconciliations run here, one at a time and in order; each waits on the store's own queue.
  std::unique_ptr<base::SerialQueue> reconciling_;
  // A launch's scan delivered while a reconciliation runs waits for it, in place of any scan waiting
  // before: the later scan holds all the earlier one found.
  LatestOnlyRuns reconciles_{*reconciling_};
};

}  // namespace tallowmere
