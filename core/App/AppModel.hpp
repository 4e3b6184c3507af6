#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/Listeners.hpp"
#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/AccountModel/ServiceTokenSupplier.hpp"
#include "core/App/AppLifecycle.hpp"
#include "core/App/AppModelComponents.hpp"
#include "core/App/AppModelState.hpp"
#include "core/App/AppPartHost.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Recordings/FolderAccessHold.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "packages/formats/Timestamp.hpp"

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere {

class AccountModel;
class AppRecording;
class AppRecords;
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
class OpenAIModelsWatch;
class OwnWrites;
class RecordingStore;
class ScanWorker;
class SetupModel;
class TranscriptStore;
class TranscriptionQueueLink;
class TranscriptionQueue;
struct TranscriptionResult;
class TallowmereEvent;
struct SignedInSenders;

class ApprovalWatcher;

// The one long-lived object behind the status item, the panel and every window. It builds and
// wires the components and its parts: the records (the record store and the scans that fill it),
// recording control, the senders, the configuration and updates, the account's sync and sharing.
// Main thread only, except where a member says otherwise; work from other queues comes back
// through the main queue.
//
// Made through `make`: callbacks it hands out hold it weakly and do nothing once it is gone.

// Its parts carry out its own work over its state through what it lends them (`AppPartHost`).
class AppModel : public std::enable_shared_from_this<AppModel>, private AppLifecycle, private AppPartHost {
 public:
  using Path = std::filesystem::path;

  // Components the owner may give in place of the model's own (AppModelComponents.hpp).
  using Components = AppModelComponents;

  static constexpr double scanSettleSeconds = 0.3;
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

  // ---- the parts, each with one concern
  // The record store, the scans of the recording folders that fill it, the launch's own scans
  // and the day's state, the person's name in the stored records.
  AppRecords& records() { return *records_; }
  const AppRecords& records() const { return *records_; }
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
  // The meeting window's shown state, for the whole run of the program.
  MeetingWindow& meetingWindow() { return *meetingWindow_; }
  // The one player of finished records, for the whole run of the program.
  const std::shared_ptr<RecordPlayer>& player() const { return player_; }
  const TranscriptStore& transcriptStore() const { return *transcriptStore_; }
  // The audio files being turned into records, one at a time.
  AudioImports& imports() { return *imports_; }
  const AudioImports& imports() const { return *imports_; }

  // ---- hooks the application shell fills; all run on the main thread
  base::Listeners<> recordingWillStart;
  base::Listeners<> startBegan;
  std::function<void(bool)> showTerms;
  // Opens the library on a record whose voices wait for names.
  std::function<void(const base::UUID&)> openLibraryForNaming = [](const base::UUID&) {};

  // How the library came to be opened for naming, as its log line tells.
  enum class NamingOpening { notification, byItself };
  void openedForNaming(NamingOpening how);
  // A record's transcript became final, by its transcription or by naming its last voice: the
  // every-meeting partners among its speakers get it.
  void transcriptFinal(const base::UUID& recordID);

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

  // ---- launch, quit and the system's events
  AppLifecycle& lifecycle() { return *this; }
  const AppLifecycle& lifecycle() const { return *this; }

  // ---- interface queries and forwarding
  FolderAccessHold holdAccess(const Path& url);
  void chooseEngine(TranscriptionEngine engine);
  // Every failed transcription, now.
  void retryTranscription();
  // One record's, recording where the person asked for it.
  void retryTranscription(const base::UUID& recordID, RetrySource from);
  // Whether the web application can show the record: it opens for this account, sync is on, and
  // the record's details have reached the service and were not deleted there. The store is asked
  // only when the first two hold, so a build without a service never asks it.
  bool webAvailable(const base::UUID& recordID) const;

  // ---- deleting everything on this computer
  // Ends a running recording, closes the record store, then removes every recording and the
  // program's own data; returns when done.
  void deleteEverythingOnThisComputer();
  base::Listeners<> localDataDeleted;

 private:
  AppModel(AppEnvironment environment, base::MainQueue& mainQueue, Components components);
  void build();

  // ---- launch, quit and the system's events (AppLifecycle, AppModelLaunch.cpp)
  void appDidLaunch(bool openedAtLogin) override;
  void appWillTerminate() override;
  bool isQuitting() const override { return quitting_; }
  void systemWillSleep() override;
  void systemDidWake() override;
  void volumesChanged() override;
  void readLoginItem() override;

  // ---- what the parts are lent (AppPartHost)
  AppEnvironment& partEnvironment() override { return environment_; }
  base::MainQueue& mainQueue() const override { return mainQueue_; }
  AppModelState& partState() override { return state_; }
  void changed() override { notifier_.notifyChanged(); }
  void setRecording(RecordingActivity activity) override;
  void record(const TallowmereEvent& event) const override;
  marlowgate::Timestamp now() const override;
  const std::shared_ptr<const base::Clock>& clock() const override { return clock_; }
  const std::shared_ptr<OwnWrites>& ownWrites() const override { return ownWrites_; }
  const std::shared_ptr<TranscriptStore>& transcripts() const override { return transcriptStore_; }
  const std::shared_ptr<RecordingStore>& recordingStore() const override { return store_; }
  const std::shared_ptr<ScanWorker>& scanWorker() const override { return scanner_; }
  const std::shared_ptr<AccountModel>& sharedAccount() const override { return account_; }
  std::shared_ptr<MarkdownCopierLink>& copierLink() override { return copier_; }
  const std::function<std::unique_ptr<FolderEventStream>()>& folderEvents() const override { return folderEvents_; }
  base::SerialQueue& asking() override { return *asking_; }
  const std::shared_ptr<MainTimers>& meetingTimers() const override { return meetingTimers_; }
  const std::shared_ptr<base::SerialQueue>& meetingImages() const override { return meetingImages_; }

  void makeTranscriptionQueue();
  void followTranscriptionQueue(TranscriptionQueue& queue);
  // Keeps the record's details noting a failed transcription in step with the result written.
  void noteTranscriptionFailure(const TranscriptionResult& result, const std::filesystem::path& folder);
  void followSetupAndConsent();
  // A report's spoken description is transcribed as the setup is now, and a new answer of the
  // allowance call reaches the library (AppModelTranscription.cpp).
  void followSetupForReports();
  void makeCopier();
  void makePlayer();
  void makeImports();
  // Builds the account model and installs what it tells the application (AppModelAccount.cpp).
  void makeAccount();
  // Builds the approval watcher and has the account start and stop it (AppModelApproval.cpp).
  void makeApprovalWatcher();
  // Gives the transcription route and the setup their signed-in calls (AppModelSignedIn.cpp).
  void wireSignedInCalls();
  // Follows the installed models document, when the environment names its folder.
  void watchModelsDocument();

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
  // Re-reads the installed models document when it changes; goes before the setup it tells.
  std::unique_ptr<OpenAIModelsWatch> modelsWatch_;
  std::unique_ptr<ConsentModel> consent_;
  std::shared_ptr<AccountModel> account_;
  std::unique_ptr<ApprovalWatcher> approvalWatcher_;
  std::shared_ptr<TranscriptionQueueLink> transcriptions_;
  base::Observation transcriptionsSeen_;
  // What the model hears from its parts' listener lists, for as long as it lives.
  std::vector<base::Observation> partsHeard_;
  base::Observation setupSeenForReports_;
  std::shared_ptr<MarkdownCopierLink> copier_;
  std::function<std::unique_ptr<FolderEventStream>()> folderEvents_;
  std::function<std::unique_ptr<FolderEventStream>()> documentEvents_;
  std::shared_ptr<LaunchRecovery> launchRecovery_;
  std::optional<std::string> webBaseURL_;
  std::function<void(const std::string&)> openWebAddress_;
  // The record store goes after every part that works on it.
  std::unique_ptr<AppRecords> records_;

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
  std::shared_ptr<AudioImports> imports_;
  base::Observation importsSeen_;

  // Where the model waits for the person's answer about the microphone.
  std::unique_ptr<base::SerialQueue> asking_;
};

}  // namespace tallowmere
