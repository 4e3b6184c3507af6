#pragma once

#include <atomic>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/Locked.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/AccountModel/ServiceTokenSupplier.hpp"
#include "core/App/AppModelState.hpp"
#include "core/App/StoreRebuildReason.hpp"
#include "core/Capture/RecordingCameraState.hpp"
#include "core/Capture/RecordingLimitPrompt.hpp"
#include "core/Capture/RecordingScreenState.hpp"
#include "core/Capture/RecordingStopReason.hpp"
#include "packages/formats/Timestamp.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Environment/UpdatesLink.hpp"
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

namespace usage {
enum class ChangedSetting;
enum class LimitOutcome;
}  // namespace usage

class AccountModel;
class AppSenders;
class AppUpdates;
class DeletionLimiter;
class LibrarySharingApp;
class SharesPass;
struct AppModelSharingHold;
struct SharingAgreement;
class SharingSeals;
struct AccountKey;
class SyncEngine;
class DownloadedRecordings;
class RecordingFetch;
class RecordingFileFetch;
class RecordingSync;
struct SyncSetup;
class AudioImports;
class MainTimers;
class MeetingModel;
class MeetingWindow;
class RecordPlayer;
class MyReportsModel;
class ReportDraftModel;
class ReportImageCoder;
class ReportSender;
class ReportsAccount;
class NetworkPathMonitor;
class CrashReportSender;
class CrashReportStore;
class ForwardingCrashReportSending;
class ReportsWatch;

class ConsentModel;
class EventsSenderLink;
class LaunchRecovery;
class MarkdownCopierLink;
class OwnWrites;
struct DiagnosticsFile;
class Reconciler;
class RecordFileApplier;
struct RecordFileChange;
class RecordingSession;
struct RecordingSessionDependencies;
struct RecordingSnapshot;
struct RecordingStartFailure;
class RecordingStore;
class RecordStore;
class ScanWorker;
class SetupModel;
class TranscriptStore;
class TranscriptionQueueLink;
class TranscriptionQueue;
class TallowmereEvent;
struct HeldDeletionQuestion;
struct MenuBarStatus;
struct SignedInSenders;

// The one long-lived object behind the status item, the panel and every window. It builds and
// wires the components, starts, pauses, finishes and discards recordings, and carries every scan
// of the recording folders into the record store. Main thread only, except where a member says
// otherwise; work from other queues comes back through the main queue, collected in two small
// mailboxes so that a burst is handled in one go and in arrival order.
//
// Made through `make`: callbacks it hands out hold it weakly and do nothing once it is gone.
class ApprovalWatcher;

class AppModel : public std::enable_shared_from_this<AppModel> {
  // The parts carry out the model's own work over its state.
  friend class AppUpdates;

 public:
  using Path = std::filesystem::path;
  using Scan = RecordingScan;

  // Components the owner may give in place of the model's own. An absent transcription queue or
  // Markdown copier is made by the model (the copier only with a record store); an absent
  // events sender is the inert one that sends nothing; without `folderEvents` a folder watch sees
  // no change (it still knows its folders and the busy ones).
  struct Components {
    std::shared_ptr<TranscriptionQueueLink> transcriptions;
    std::shared_ptr<EventsSenderLink> eventsSender;
    std::shared_ptr<MarkdownCopierLink> copier;
    std::function<std::unique_ptr<FolderEventStream>()> folderEvents;
    // Absent: the updates part's own `UpdatesModel`.
    std::shared_ptr<UpdatesLink> updates = nullptr;
    // What the launch finishes before its first scan; absent: nothing is left half done.
    std::shared_ptr<LaunchRecovery> launchRecovery = nullptr;
    // The web application's base address of this build and the desktop's way to open an address
    // in the browser; absent: the account cannot open the web application.
    std::optional<std::string> webBaseURL = std::nullopt;
    std::function<void(const std::string&)> openWebAddress = nullptr;
    // The platform's image codecs for the pictures of problem reports; absent: no report takes
    // a picture.
    std::shared_ptr<ReportImageCoder> reportImages = nullptr;
    // The network path the background senders watch. Given, and without an events sender given,
    // the model makes the program's `EventsSender` over the environment's service; absent, the
    // inert one.
    std::shared_ptr<NetworkPathMonitor> networkPath = nullptr;
    // The store of crash, hang and stall reports the program's watch fills, and the watch's way to
    // the sender. Given with a network path, the model makes the program's crash-report sender and
    // the launch hands it on; absent, the reports wait in their store.
    std::shared_ptr<CrashReportStore> crashReportStore = nullptr;
    std::shared_ptr<ForwardingCrashReportSending> crashReportsThrough = nullptr;
  };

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
  const std::optional<RecordingStopReason>& stopReason() const { return stopReason_; }
  const std::optional<RecordingLimitPrompt>& limitPrompt() const { return limitPrompt_; }
  // The running recording's screen and camera video, byte counts in whole millions.
  const std::optional<RecordingScreenState>& screen() const { return screen_; }
  const std::optional<RecordingCameraState>& camera() const { return camera_; }
  const RecordStoreSnapshot& storeSnapshot() const { return storeSnapshot_; }
  std::int64_t storeSnapshotVersion() const { return storeSnapshotVersion_; }
  const std::optional<StoreRebuildReason>& pendingRebuildEvent() const { return pendingRebuildEvent_; }
  const std::map<base::UUID, double>& scannedMaximums() const { return scannedMaximums_; }
  const std::vector<std::string>& scannedNames() const { return scannedNames_; }
  // The folders last handed to the folder watch as being written now.
  const std::vector<Path>& busyFolders() const { return busyFolders_; }

  // ---- the parts, each with one concern
  // Usage events, problem reports and their watch, crash reports, the diagnostics file.
  AppSenders& senders() { return *senders_; }
  const AppSenders& senders() const { return *senders_; }
  // The live configuration, the software updates and the update a minimum build requires.
  AppUpdates& updates() { return *updates_; }
  const AppUpdates& updates() const { return *updates_; }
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
  const std::shared_ptr<RecordingSession>& session() const { return session_; }
  // The model of the meeting window while a recording runs; none otherwise.
  const std::shared_ptr<MeetingModel>& meeting() const { return meeting_; }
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
  // Records a merge of records keeps out of recording-file sync while it runs or can be undone.
  // Shared with the sync engine's thread, which reads it without holding this model.
  const std::shared_ptr<base::Locked<std::set<base::UUID>>> syncHeldRecords =
      std::make_shared<base::Locked<std::set<base::UUID>>>();
  // Counts a merge of records committed, or ended by a failure, in this run's diagnostics.
  void countMerge(bool committed);

  // ---- record sync (AppModelSync.cpp); main thread
  // Makes and, where the environment lets sync run on its own, starts the engine for the signed-in
  // account: only with an open record store and the account key at hand.
  void startSync();
  // Drops the engine; it stops and goes off the main thread.
  void stopSync();
  SyncEngine* syncEngine() const { return syncEngine_.get(); }
  // ---- recording-file sync (AppModelRecordingSync.cpp); main thread
  RecordingSync* recordingSync() const { return recordingSync_.get(); }
  // The downloader of recording files made on another computer: only while sync is on.
  std::shared_ptr<RecordingFetch> recordingFetch() const;
  // The folder of downloaded copies; none without a record store.
  std::shared_ptr<DownloadedRecordings> downloadedRecordings() const;
  // Removes the least recently played copies, off the main thread, while the disk is short.
  void makeRoomForDownloads();
  // The same for a running recording, called on its queue before it reads its own free space.
  std::function<void()> makeRoomWhileRecording() const;
  // The questions about deletions from the service held for the person's answer.
  std::vector<HeldDeletionQuestion> heldDeletionQuestions() const;
  // Keep (true) or move to the Trash (false); `done` hears on the main thread how many rows the
  // answer changed.
  void answerHeldDeletions(const HeldDeletionQuestion& question, bool keep,
                           std::function<void(std::int64_t)> done = {});

  // ---- the sharing pass (AppModelSharing.cpp); main thread
  // Makes the pass of the signed-in account whose records are open here (with a record store and
  // the account key) and, where background work runs on its own, starts its loop once the last
  // account's pass has ended. Called whenever the records open.
  void startSharesPass();
  // At sign-out and at the quit: what the pass handed over goes, its signed-in calls are refused
  // from now on, and it stops off the main thread.
  void stopSharesPass();
  // The running pass; none while signed out. Its operations block: call them off the main thread.
  std::shared_ptr<SharesPass> sharesPass() const;
  // What the pass last handed over: the agreements as this side shows them, and the sender of
  // each received record. Empty while signed out.
  const std::vector<SharingAgreement>& sharingAgreements() const;
  const std::map<base::UUID, base::UUID>& receivedFrom() const;
  // The library's view of sharing, with the link to the running pass (AppModelSharingLibrary.cpp).
  std::shared_ptr<LibrarySharingApp> librarySharing();

  // The running engines the diagnostics read off the main thread.
  std::shared_ptr<SyncEngine> syncEngineHeld() const { return syncEngine_; }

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

  // ---- what the account views read (AppModelAccount.cpp)
  // Whether to ask once if the recordings already here should sync too: signed in and open, sync
  // on, the terms accepted, and the question not answered yet.
  bool recordingsSheetWanted() const;
  // Yes keeps sync on and records the consent to sync; not now switches sync off. Either way the
  // question is not asked again.
  void answerRecordingsSync(bool yes);
  // The people with whom every meeting is shared, as of the agreements the sharing pass last
  // handed over; 0 while signed out.
  std::int64_t peopleSharingCount() const { return peopleSharingCount_; }


  // ---- recording control
  // Returns at once; the start goes on through the main queue (asking for the microphone, then
  // the session's own start). `settled`, when given, runs on the main thread once the start has
  // succeeded, failed or was refused.
  void startRecording(std::function<void()> settled = {});
  void finishRecording();
  // Finishes a meeting that has a title; an untitled one is paused and its window asks for a
  // name first. True when it asked.
  bool beginFinish();
  void pauseRecording();
  void resumeRecording();
  void extendRecording(double seconds);
  void finishRecordingAtMaximum();
  void transcribeStoppedRecording(const base::UUID& recordID);
  double recordingLength();
  void discardRecording();
  // One beat of the running recording: copies the session's state into the model and notices a
  // session that ended by itself.
  void refresh(bool metersAreVisible);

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
  void screenLocked();
  void screenUnlocked();
  void displayDidSleep();
  void displayDidWake();
  void volumesChanged();

  // ---- panel, permissions and source switches
  void panelWillOpen();
  void panelDidClose();
  void readLoginItem();
  void readScreenPermission();
  void readCameras();
  void setMicrophone(bool on);
  void setSystemAudio(bool on);
  void setScreen(bool on);
  void setCamera(bool on);
  // Back from the built-in microphone the recording fell back to, to the default one.
  void tryEarphonesAgain();
  bool canStartRecording() const;
  bool bothSourcesAreOff() const;
  bool microphoneIsRefused() const;
  bool screenNeedsPermission() const;
  bool cameraNeedsPermission() const;
  bool cameraInUse() const;

  // ---- interface queries and forwarding
  MenuBarStatus menuBarStatus() const;
  std::optional<base::UUID> runningRecordingID() const;
  // The running meeting's title, trimmed; none without a meeting or with a title of white space.
  std::optional<std::string> meetingTitle() const;
  std::optional<double> maximumSeconds(const base::UUID& recordID) const;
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
  // What the launch does next with a scan of its own (see `appDidLaunch`); other scans are applied.
  enum class LaunchStep { settleMerges, removeAbandonedImports, apply };
  struct Delivered {
    Scan scan;
    std::optional<LaunchStep> launch;
  };
  struct Mailbox {
    std::mutex lock;
    std::vector<Delivered> kept;
    // Set when the model goes: a scan that finishes later must not reach a main queue that may be gone.
    bool closed = false;
  };
  struct PendingReconciled {
    std::mutex lock;
    std::vector<std::pair<ReconcileOutcome, std::vector<FolderWatch::Folder>>> kept;
  };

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

  // Recording.
  void continueStart(std::function<void()> settled);
  void beginStart(std::function<void()> settled);
  void started(const std::shared_ptr<RecordingSession>& session,
               const std::expected<void, RecordingStartFailure>& outcome);
  RecordingSessionDependencies sessionDependencies() const;
  double maximumLengthSeconds() const;
  void maximumChanged();
  void ended(const std::shared_ptr<RecordingSession>& session);
  void makeMeeting(const std::shared_ptr<RecordingSession>& session);
  void releaseFolder();
  void recordLimitReached(usage::LimitOutcome outcome, double elapsed) const;
  void showLevels(const std::map<AppModelState::Source, double>& levels);
  void switched(usage::ChangedSetting setting);
  void followMicrophone(const RecordingSnapshot& snapshot, const RecordingSession& session);
  void followVideo(const RecordingSnapshot& snapshot);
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
  // The running session, else the one whose start is under way: a switch or a reconciliation in
  // the start's window concerns it already.
  const std::shared_ptr<RecordingSession>& runningOrStarting() const { return session_ ? session_ : starting_; }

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
  std::int64_t peopleSharingCount_ = 0;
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

  // Record sync: the engine while sync runs, the one hourly deletion limit of the process, and
  // the queue where stopped engines end and held deletions are carried out.
  std::shared_ptr<SyncEngine> syncEngine_;
  std::unique_ptr<AppSenders> senders_;
  std::unique_ptr<AppUpdates> updates_;
  bool quitting_ = false;
  std::shared_ptr<DeletionLimiter> deletionLimiter_;
  std::unique_ptr<base::SerialQueue> syncWork_;
  // The sharing pass and what it handed over (AppModelSharing.cpp); made with the account.
  std::shared_ptr<AppModelSharingHold> sharing_;
  void makeSharing();
  // As the model goes: the account's queue closes so that no signed-in call waits for the main
  // thread, then the pass's last step ends before the stores go.
  void endSharing();
  // The standing shares of a record whose transcript became final, off the main thread.
  void sendStandingShares(const base::UUID& recordID);
  // Record sync's deletion seals of the account: the sharing side's sealer, made afresh for each
  // use; it holds the account model weakly and never this model.
  std::function<std::shared_ptr<SharingSeals>()> sharingSeals(const base::UUID& accountID, const AccountKey& key) const;
  bool syncNudgesInstalled_ = false;
  void startRecordingSync(const SyncSetup& setup);
  void stopRecordingSync();
  void nudgeRecordingSync();
  // At sign-out: every downloaded copy goes and its row reads as on the service.
  void forgetDownloads();
  std::shared_ptr<RecordingSync> recordingSync_;
  std::shared_ptr<RecordingFileFetch> recordingFetch_;
  std::shared_ptr<std::atomic<bool>> recordingsAnswerYes_;

  std::shared_ptr<RecordingSession> session_;
  std::shared_ptr<MeetingModel> meeting_;
  std::unique_ptr<MeetingWindow> meetingWindow_;
  std::shared_ptr<RecordPlayer> player_;
  std::shared_ptr<MainTimers> meetingTimers_;
  // Screen captures and text recognition of the meeting window, off the main thread.
  std::shared_ptr<base::SerialQueue> meetingImages_;
  // The session whose start is under way, until its outcome is back on the main thread.
  std::shared_ptr<RecordingSession> starting_;
  // Raised by every deletion of everything: a start asked before it does not go on after it.
  std::uint64_t deletions_ = 0;
  std::optional<Path> accessedFolder_;
  std::optional<RecordingStopReason> stopReason_;
  std::optional<RecordingLimitPrompt> limitPrompt_;
  std::optional<RecordingScreenState> screen_;
  std::optional<RecordingCameraState> camera_;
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
