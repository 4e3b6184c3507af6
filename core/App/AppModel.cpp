// Construction of the model: the components and the parts in their fixed order.
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AppSenders.hpp"
#include "core/App/AppSync.hpp"
#include "core/App/AppUpdates.hpp"

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/ApprovalWatcher.hpp"

#include <variant>

#include "base/MainQueue.hpp"
#include "core/App/EventsSenderLink.hpp"
#include "core/App/LogStoreLines.hpp"
#include "core/App/SessionClockTime.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Configuration/ConfigurationModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Meeting/MainTimers.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Recordings/RecordingStoreLogLines.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/Settings/SettingsRecordingFolders.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcription/OpenAIModelsWatch.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

std::shared_ptr<AppModel> AppModel::make(AppEnvironment environment, base::MainQueue& mainQueue,
                                         Components components) {
  std::shared_ptr<AppModel> model(new AppModel(std::move(environment), mainQueue, std::move(components)));
  model->build();
  return model;
}

std::shared_ptr<AppModel> AppModel::make(AppEnvironment environment, base::MainQueue& mainQueue) {
  return make(std::move(environment), mainQueue, Components{});
}

AppModel::AppModel(AppEnvironment environment, base::MainQueue& mainQueue, Components components)
    : environment_(std::move(environment)),
      mainQueue_(mainQueue),
      notifier_(mainQueue),
      transcriptions_(std::move(components.transcriptions)),
      copier_(std::move(components.copier)),
      folderEvents_(std::move(components.folderEvents)),
      documentEvents_(std::move(components.documentEvents)),
      launchRecovery_(std::move(components.launchRecovery)),
      webBaseURL_(std::move(components.webBaseURL)),
      openWebAddress_(std::move(components.openWebAddress)) {
  senders_ = std::make_unique<AppSenders>(
      environment_, mainQueue_,
      AppSenders::Given{std::move(components.eventsSender), std::move(components.reportImages),
                        std::move(components.networkPath), std::move(components.crashReportStore),
                        std::move(components.crashReportsThrough)});
  AppPartHost& host = *this;
  updates_ = std::make_unique<AppUpdates>(*this, host, std::move(components.updates));
  sync_ = std::make_unique<AppSync>(*this, host);
  recording_ = std::make_unique<AppRecording>(*this, host);
  records_ = std::make_unique<AppRecords>(*this, host);
  asking_ = std::make_unique<base::SerialQueue>("app.tallowmere.permission");
}

AppModel::~AppModel() {
  records_->closeMailbox();
  // The scanner may outlive this body by a scan; it must not ask the reconciler that goes first.
  if (store_) {
    store_->setHoldCount({});
    store_->setKnownFolders({});
  }
  // The engines' and passes' signed-in calls may wait for this thread: the account's queue closes
  // first, so each such call answers unreachable and nothing below waits on itself.
  account_->close();
  // Sync stops before the stores it writes go; its last work ends on its own queue.
  sync_->stopSync();
  sync_->shutDownWork();
  // Deliveries of reports and diagnostics files under way end before the stores they read go.
  senders_->shutDown();
  // The sharing pass ends its last step before the stores it writes go.
  sync_->endSharing();
  // Work still queued here refers to the stores; let it finish before they go.
  asking_->shutdown();
  records_->shutDown();
}

void AppModel::build() {
  const auto& env = environment_;
  clock_ = std::make_shared<SessionClockTime>(env.clock);
  ownWrites_ = std::make_shared<OwnWrites>(*clock_);
  transcriptStore_ = std::make_shared<TranscriptStore>(*ownWrites_, *clock_, *env.files.fileLocks);

  // The recording folders, the switches, the scanner, the person's choices and consents.
  std::weak_ptr<marlowgate::Log> log = env.log;
  auto storeLog =
      std::make_shared<RecordingStoreLogLines>([log](marlowgate::LogLevel level, marlowgate::LogCategory category,
                                                     marlowgate::LogCode code, const marlowgate::LogValues& values) {
        if (auto held = log.lock()) held->record(level, category, code, values);
      });
  store_ =
      std::make_shared<RecordingStore>(env.recordingsFolder(), std::make_shared<SettingsRecordingFolders>(env.settings),
                                       env.files.folders, storeLog, env.identifiers.userID, env.clock,
                                       env.files.fileLocks, RecordingStore::TranscriptReaders::over(transcriptStore_));
  store_->setOwnWrites(ownWrites_);
  store_->setTrash(env.files.trash);
  state_ = AppModelState::initial(env.settings, MicrophonePermission::notAsked);
  scanner_ = ScanWorker::make(store_, scanSettleSeconds);
  setup_ = std::make_unique<SetupModel>(env, store_, mainQueue_);
  watchModelsDocument();
  // From here on a usage event waits for the terms: what happens before they are agreed is not kept.
  env.eventsAwaitTerms->store(true);
  consent_ = std::make_unique<ConsentModel>(ConsentModel::Dependencies{
      env.consentLedger, clock_, &mainQueue_, env.appInfo.version,
      [env] { env.record(events::usageReportingTurnedOff()); },
      [env](std::int64_t terms, std::int64_t policy) { env.record(events::termsAccepted(terms, policy)); }});
  state_.microphonePermission = env.recording.capture->microphonePermission();
  makeImports();
  if (!transcriptions_) makeTranscriptionQueue();
  std::weak_ptr<AppModel> weak = weak_from_this();
  meetingWindow_ = std::make_unique<MeetingWindow>(env, mainQueue_);
  meetingWindow_->setMeetingRuns([weak] {
    auto model = weak.lock();
    return model && model->recording_->meeting() != nullptr;
  });
  makePlayer();
  meetingTimers_ = std::make_shared<QueueMainTimers>(mainQueue_);
  meetingImages_ = std::make_shared<base::SerialQueue>("app.tallowmere.meeting-images");

  records_->open();
  partsHeard_.push_back(setup_->userNameChanged.listen([weak](const std::string& name) {
    if (auto model = weak.lock()) model->records_->userNameChanged(name);
  }));
  const bool hasStore = records_->recordStore() != nullptr;
  if (!hasStore) copier_.reset();
  if (!copier_ && hasStore) makeCopier();
  if (hasStore) records_->attach();
  updates_->make();
  followSetupAndConsent();
  makeAccount();
  senders_->make({weak, account_, signedInSenders(), meetingTimers_, clock_});
  followSetupForReports();
}

void AppModel::watchModelsDocument() {
  const auto& folder = environment_.transcription.openAIModelsFolder;
  if (folder.empty() || !documentEvents_) return;
  std::weak_ptr<AppModel> weak = weak_from_this();
  modelsWatch_ = std::make_unique<OpenAIModelsWatch>(folder, environment_.transcription.openAIModels, documentEvents_(),
                                                     [weak, main = &mainQueue_](const OpenAIModels::Shipped&) {
                                                       main->post([weak] {
                                                         if (auto model = weak.lock())
                                                           model->setup_->ownKey().modelsDocumentChanged();
                                                       });
                                                     });
}

marlowgate::Timestamp AppModel::now() const {
  return marlowgate::Timestamp::inLocalZone(environment_.clock->wallTime());
}

void AppModel::record(const TallowmereEvent& event) const { environment_.record(event); }

void AppModel::setRecording(RecordingActivity activity) {
  const bool ran = state_.recording.isRecordingOrPaused();
  set(state_.recording, activity);
  const bool runs = state_.recording.isRecordingOrPaused();
  if (setup_->recordingRuns != runs) setup_->recordingRuns = runs;
  // A recording that ended with nothing to transcribe leaves the program idle now; otherwise the
  // transcription queue says so when it is done.
  if (ran && !runs && !transcriptions_->isTranscribing()) updates_->becameIdle();
}

}  // namespace tallowmere
