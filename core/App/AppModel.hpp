#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/AccountModel/ServiceTokenSupplier.hpp"
#include "core/App/AppModelComponents.hpp"
#include "core/App/AppModelState.hpp"
#include "core/App/ScanMailboxes.hpp"
#include "core/App/StoreRebuildReason.hpp"
#include "packages/formats/Timestamp.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Recordings/FolderAccessHold.hpp"
#include "core/Recordings/FolderWatch.hpp"
#include "core/Recordings/RecordingScan.hpp"
#include "core/Recordings/ScanDelivery.hpp"
#include "core/Recordings/ScanTrigger.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Store/Edits/RecordEdit.hpp"
#include "core/Store/Folders/ReconcileOutcome.hpp"
#include "core/Store/RecordStoreSnapshot.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {

class AccountModel;
class AppRecording;
class AppSenders;
class AppSync;
class AppUpdates;
class AudioImports;
class MainTimers;
class MeetingWindow;
class RecordPlayer;

class ConsentModel;
class LaunchRecovery;
class MarkdownCopierLink;
class OwnWrites;
class Reconciler;
class RecordFileApplier;
struct RecordFileChange;
class RecordingStore;
class RecordStore;
class ScanWorker;
class SetupModel;
class TranscriptStore;
class TranscriptionQueueLink;
class TranscriptionQueue;
class TallowmereEvent;
struct SignedInSenders;

class ApprovalWatcher;

// The one long-lived object behind the status item, the panel and every window. It builds and
// wires the components and its parts (recording control, the senders, the configuration and
// updates, the account's sync and sharing), and carries every scan of the recording folders into
// the record store. Main thread only, except where a member says otherwise; work from other queues
// comes back through the main queue, collected in two small mailboxes so that a burst is handled
// in one go and in arrival order.
//
// Made through `make`: callbacks it hands out hold it weakly and do nothing once it is gone.

class AppModel : public std::enable_shared_from_this<AppModel> {
  // The parts carry out the model's own work over its state.
  friend class AppRecording;
  friend class AppSync;
  friend class AppUpdates;

 public:
  using Path = std::filesystem::path;
  using Scan = RecordingScan;

  // Components the owner may give in place of the model's own (AppModelComponents.hpp).
  using Components = AppModelComponents;

  static constexpr double scanSettleSeconds = 0.3;
  static constexpr double folderWatchDebounceSeconds = 1.0;
  static constexpr double downloadedRecordingsThresholdBytes = 8'000'000'000;

  static std::shared_ptr<AppModel> make(AppEnvironment environment, base::MainQueue& mainQueue, Components components);
  // With every component the model's own.
  static std::shared_ptr<AppModel> make(AppEnvironment environment, base::MainQueue& mainQueue);
  ~AppModel();
  AppModel(const AppModel&) = delete;
  AppModel& operator=(const AppModel&) = delete;

  // ---- what the interface reads
  base::ChangeNotifier& changeNotifier() { return notifier_; }
  const AppModelState& state() const { return state_; }
  const AppEnvironment& environment() const { return environment_; }
  bool isRecordingOrPaused() const { return state_.isRecordingOrPaused(); }
  const RecordStoreSnapshot& storeSnapshot() const { return storeSnapshot_; }
  std::int64_t storeSnapshotVersion() const { return storeSnapshotVersion_; }
  const std::optional<StoreRebuildReason>& pendingRebuildEvent() const { return pendingRebuildEvent_; }
  const std::map<base::UUID, double>& scannedMaximums() const { return scannedMaximums_; }
  const std::vector<std::string>& scannedNames() const { return scannedNames_; }
  // The folders last handed to the folder watch as being written now.
  const std::vector<Path>& busyFolders() const { return busyFolders_; }

  // ---- the parts, each with one concern
  // Recording control, the running recording's meeting, the panel's sources and switches.
  AppRecording& recording() { return *recording_; }
  const AppRecording& recording() const { return *recording_; }
  // Usage events, problem reports and their watch, crash reports, the diagnostics file.
  AppSenders& senders() { return *senders_; }
  const AppSenders& senders() const { return *senders_; }
  // The live configuration, the software updates and the update a minimum build requires.
  AppUpdates& updates() { return *updates_; }
  const AppUpdates& updates() const { return *updates_; }
  // The account's record sync, recording-file sync and downloads, held deletions, sharing pass.
  AppSync& sync() { return *sync_; }
  const AppSync& sync() const { return *sync_; }
  // A part held as the model is: a window's weak hold on it ends when the model goes.
  template <typename Part>
  std::shared_ptr<Part> held(Part& part) {
    return std::shared_ptr<Part>(shared_from_this(), &part);
  }

  // ---- owned components
  RecordingStore& store() { return *store_; }
  ScanWorker& scanner() { return *scanner_; }
  SetupModel& setup() { return *setup_; }
  // The account of the person on this computer, for the whole run of the program.
  AccountModel& account() { return *account_; }
  const AccountModel& account() const { return *account_; }
  // The answering of other computers' approval requests while the records are open.
  ApprovalWatcher& approvalWatcher() { return *approvalWatcher_; }
  // The signed-in calls of the engines that hold no account (sync, recording files, shares,
  // deletion seals), and of the background senders. Both hold the account model weakly.
  ServiceTokenSupplier serviceTokenSupplier() const;
  SignedInSenders signedInSenders() const;
  ConsentModel& consent() { return *consent_; }
  TranscriptionQueueLink& transcriptions() { return *transcriptions_; }
  const TranscriptionQueueLink& transcriptions() const { return *transcriptions_; }
  // Absent without a record store.
  MarkdownCopierLink* copier() const { return copier_.get(); }
  // Absent when the store file was written by a newer version or could not be opened.
  const std::shared_ptr<RecordStore>& recordStore() const { return recordStore_; }
  // The meeting window's shown state, for the whole run of the program.
  MeetingWindow& meetingWindow() { return *meetingWindow_; }
  // The one player of finished records, for the whole run of the program.
  const std::shared_ptr<RecordPlayer>& player() const { return player_; }
  const FolderWatch* folderWatch() const { return folderWatch_.get(); }
  const TranscriptStore& transcriptStore() const { return *transcriptStore_; }
  // The audio files being turned into records, one at a time.
  AudioImports& imports() { return *imports_; }
  const AudioImports& imports() const { return *imports_; }

  // Records whose Markdown copy waits for their row (the merge of records puts ids here).
  std::set<base::UUID> recordsAwaitingCopy;
  // Counts a merge of records committed, or ended by a failure, in this run's diagnostics.
  void countMerge(bool committed);

  // ---- hooks the application shell fills; all run on the main thread
  std::function<void()> recordingWillStart = [] {};
  std::function<void()> startBegan;
  std::function<void(bool)> showTerms;
  // Opens the library on a record whose voices wait for names.
  std::function<void(const base::UUID&)> openLibraryForNaming = [](const base::UUID&) {};

  // How the library came to be opened for naming, as its log line tells.
  enum class NamingOpening { notification, byItself };
  void openedForNaming(NamingOpening how);

  // ---- terms
  bool termsAccepted() const;
  // Records the acceptance of the current terms and policy; a start that asked for them no longer waits.
  void acceptTerms();
  // The interface tells while its terms window is open.
  void setTermsWindowOpen(bool open);
  // The person's switch for usage reporting (and crash reports with it). Signed in, the answer is
  // the account's: it is written to the service first and taken over only when the service
  // answered. Signed out, it is this computer's own.
  void setUsageReporting(bool on);
  // Takes the account's usage-reporting answer into the consent model (at sign-in, at launch and
  // whenever the privacy tab shows). Nothing changes without a session or an answer.
  void followAccountUsage(bool atSignIn);

  // ---- launch and daily state
  // Once, after the shell built the model and its windows.
  void appDidLaunch(bool openedAtLogin);
  // Scans at once, leaving the running recording alone.
  Scan scanRecordings();
  void recordDailyStateIfNeeded();
  // The local calendar day of a moment, "2026-03-05".
  static std::string dailyStateDay(base::Clock::WallTime date);
  // The start of the local day a day text names; nothing for a text that names no day.
  static std::optional<marlowgate::Timestamp> dayStart(std::string_view text);
  bool isFirstLaunch() const;
  void firstLaunchWasShown();
  // The quit's last work on the model: Markdown copies flushed and the session kept; then the
  // background parts end, each awaited, before anything closes: the usage-event sender, sync, the
  // deliveries of problem reports and the making of diagnostics files. From here on the model's
  // callbacks and hooks start nothing.
  void appWillTerminate();
  bool isQuitting() const { return quitting_; }
  void systemWillSleep();
  void systemDidWake();
  void volumesChanged();
  void readLoginItem();

  // ---- interface queries and forwarding
  // The people of the store, the user left out, most recently seen first.
  std::vector<std::string> peopleSuggestionNames();
  FolderAccessHold holdAccess(const Path& url);
  void chooseEngine(TranscriptionEngine engine);
  // Every failed transcription, now.
  void retryTranscription();
  // One record's, recording where the person asked for it.
  void retryTranscription(const base::UUID& recordID, RetrySource from);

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

  // ---- deleting everything on this computer
  // Ends a running recording, closes the record store, then removes every recording and the
  // program's own data; returns when done.
  void deleteEverythingOnThisComputer();
  std::function<void()> localDataDeleted;

  // ---- scans and the record store
  void apply(const Scan& scan);
  void recordingFoldersChanged();
  // Blocks until every scan and reconciliation asked for so far has been taken in and the
  // snapshot re-read.
  void waitForStore();
  void updateBusyFolders();
  // After record files were rewritten outside a recording: a scan that starts only once every
  // file write queued before it on the file-writer queue has finished.
  void recordFilesChanged();
  // The one queue on which every read-modify-write of a record file runs.
  base::SerialQueue& fileWriter() { return *fileWriter_; }
  // A record file the program wrote outside a recording: noted as its own write and taken into
  // the record store at once, without waiting for a scan. Nothing without a store.
  void recordFileWritten(RecordFileChange change, std::optional<RecordEdit> edit);
  // The speaker resets made since launch, for the diagnostics; observers are told of each.
  void countSpeakerReset();
  // The library's exports since launch, kept in the state for the diagnostics; observers are told
  // of each. See `LibraryApp::countExportWritten` and the like.
  void countExportWritten(bool withRecording);
  void countExportFailed();
  void countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped);

 private:
  using LaunchStep = ScanLaunchStep;
  using Delivered = DeliveredScan;
  using Mailbox = ScanMailbox;
  using PendingReconciled = ReconciledMailbox;

  AppModel(AppEnvironment environment, base::MainQueue& mainQueue, Components components);
  void build();
  void openRecordStore();
  void attachRecordStore();
  marlowgate::Timestamp now() const;
  void changed() { notifier_.notifyChanged(); }
  template <typename T, typename U>
  void set(T& field, U&& value) {
    if (assign(field, std::forward<U>(value))) changed();
  }
  void setRecording(RecordingActivity activity);
  void setStoreSnapshot(RecordStoreSnapshot snapshot);
  void record(const TallowmereEvent& event) const;

  void closeRecordStore();
  void makeTranscriptionQueue();
  void followTranscriptionQueue(TranscriptionQueue& queue);
  void followSetupAndConsent();
  void makeCopier();
  void makePlayer();
  void makeImports();
  // Builds the account model and installs what it tells the application (AppModelAccount.cpp).
  void makeAccount();
  // Builds the approval watcher and has the account start and stop it (AppModelApproval.cpp).
  void makeApprovalWatcher();
  // Gives the transcription route and the setup their signed-in calls (AppModelSignedIn.cpp).
  void wireSignedInCalls();
  void transcriptFinal(const base::UUID& recordID);

  // Scans.
  Scan scanRecordings(const std::optional<base::UUID>& active, ScanTrigger trigger);
  // Settles the merges an earlier run left in the scanned folders (AppModelMerges.cpp); true when
  // some were found, so the folders must be scanned again.
  bool settleMerges(const Scan& scan);
  ScanDelivery scanDelivery(std::optional<LaunchStep> launch = std::nullopt);
  void requestScan(ScanTrigger trigger);
  // The launch scans on the scan worker, so that the windows show the stored library meanwhile
  // (a new store's fills as its first reconciliation publishes batch by batch), and goes on from
  // `step` once the scan is here.
  void requestLaunchScan(LaunchStep step);
  void launchScanned(const Scan& scan, LaunchStep step);
  // Once the launch's reconciliation is done: the store's cached pages and the free memory its
  // copies of the scan and the snapshots left behind go back to the system.
  void handBackLaunchMemory();
  // Once the launch's reconciliation is done, on the main thread: the transcription queue's first
  // turn when the launch scan left it nothing to pick from (it then finds every folder the
  // reconciliation read settled in the store), and a new store's daily state, which counts the
  // records adopted.
  void afterLaunchReconciled(bool kickTranscriptions);
  bool dailyStateAwaitsFirstFilling_ = false;
  void drainScans();
  void reconcile(const Scan& scan);
  void drainReconciled();
  void reconciled(const ReconcileOutcome& outcome, const std::vector<FolderWatch::Folder>& lookedIn);
  void watchFolders(const std::vector<FolderWatch::Folder>& lookedIn);

  AppEnvironment environment_;
  base::MainQueue& mainQueue_;
  base::ChangeNotifier notifier_;
  AppModelState state_;

  std::shared_ptr<const base::Clock> clock_;
  std::shared_ptr<OwnWrites> ownWrites_;
  std::shared_ptr<TranscriptStore> transcriptStore_;
  std::shared_ptr<RecordingStore> store_;
  std::shared_ptr<ScanWorker> scanner_;
  std::unique_ptr<SetupModel> setup_;
  std::unique_ptr<ConsentModel> consent_;
  std::shared_ptr<AccountModel> account_;
  std::unique_ptr<ApprovalWatcher> approvalWatcher_;
  std::shared_ptr<TranscriptionQueueLink> transcriptions_;
  base::Observation transcriptionsSeen_;
  std::shared_ptr<MarkdownCopierLink> copier_;
  std::function<std::unique_ptr<FolderEventStream>()> folderEvents_;
  std::shared_ptr<LaunchRecovery> launchRecovery_;
  std::optional<std::string> webBaseURL_;
  std::function<void(const std::string&)> openWebAddress_;
  std::shared_ptr<RecordStore> recordStore_;
  std::shared_ptr<Reconciler> reconciler_;
  std::shared_ptr<RecordFileApplier> fileApplier_;
  std::unique_ptr<FolderWatch> folderWatch_;

  std::shared_ptr<Mailbox> scans_ = std::make_shared<Mailbox>();
  // A scan of the launch asked for and not yet applied.
  bool launchScanPending_ = false;
  std::shared_ptr<PendingReconciled> pendingReconciled_ = std::make_shared<PendingReconciled>();

  std::unique_ptr<AppSenders> senders_;
  std::unique_ptr<AppUpdates> updates_;
  bool quitting_ = false;
  std::unique_ptr<AppSync> sync_;

  std::unique_ptr<AppRecording> recording_;
  std::unique_ptr<MeetingWindow> meetingWindow_;
  std::shared_ptr<RecordPlayer> player_;
  std::shared_ptr<MainTimers> meetingTimers_;
  // Screen captures and text recognition of the meeting window, off the main thread.
  std::shared_ptr<base::SerialQueue> meetingImages_;
  std::vector<Path> busyFolders_;
  std::shared_ptr<AudioImports> imports_;
  base::Observation importsSeen_;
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
  // Last but one: it stops (finishing what was queued) while the stores are still alive.
  std::unique_ptr<base::SerialQueue> reconciling_;
  // Where the model waits for the person's answer about the microphone.
  std::unique_ptr<base::SerialQueue> asking_;
};

}  // namespace tallowmere
