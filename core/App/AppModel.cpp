// Construction of the model: the components in their fixed order, the record store and what is
// attached to it.
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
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
#include "core/Store/EventSink.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/StoredEvent.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The content-free copy of a queued usage event that the record store keeps.
StoredEvent storedEvent(const QueuedEvent& queued) {
  StoredEvent stored;
  stored.name = queued.name;
  stored.at = queued.at;
  stored.installID = queued.installID;
  stored.appVersion = queued.appVersion;
  stored.build = queued.build;
  stored.osVersion = queued.osVersion;
  stored.machineClass = queued.machineClass;
  stored.locale = queued.locale;
  stored.configVersion = queued.configVersion;
  stored.appID = queued.appID;
  for (const auto& [key, value] : queued.properties) stored.properties.emplace(key, value);
  return stored;
}

TallowmereEvent errorShown(ErrorCode code) { return TallowmereEvent::errorShown(code); }

}  // namespace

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
      launchRecovery_(std::move(components.launchRecovery)),
      webBaseURL_(std::move(components.webBaseURL)),
      openWebAddress_(std::move(components.openWebAddress)) {
  senders_ = std::make_unique<AppSenders>(
      environment_, mainQueue_,
      AppSenders::Given{std::move(components.eventsSender), std::move(components.reportImages),
                        std::move(components.networkPath), std::move(components.crashReportStore),
                        std::move(components.crashReportsThrough)});
  updates_ = std::make_unique<AppUpdates>(*this, std::move(components.updates));
  sync_ = std::make_unique<AppSync>(*this);
  recording_ = std::make_unique<AppRecording>(*this);
  fileWriter_ = std::make_shared<base::SerialQueue>("app.tallowmere.transcript-writer");
  reconciling_ = std::make_unique<base::SerialQueue>("app.tallowmere.reconcile");
  asking_ = std::make_unique<base::SerialQueue>("app.tallowmere.permission");
}

AppModel::~AppModel() {
  {
    std::lock_guard guard(scans_->lock);
    scans_->closed = true;
  }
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
  fileWriter_->shutdown();
  reconciling_->shutdown();
  if (folderWatch_) folderWatch_->stop();
}

void AppModel::build() {
  const auto& env = environment_;
  clock_ = std::make_shared<SessionClockTime>(env.clock);
  ownWrites_ = std::make_shared<OwnWrites>(*clock_);
  transcriptStore_ = std::make_shared<TranscriptStore>(*ownWrites_, *clock_, *env.fileLocks);

  // The recording folders, the switches, the scanner, the person's choices and consents.
  std::weak_ptr<marlowgate::Log> log = env.log;
  auto storeLog =
      std::make_shared<RecordingStoreLogLines>([log](marlowgate::LogLevel level, marlowgate::LogCategory category,
                                                     marlowgate::LogCode code, const marlowgate::LogValues& values) {
        if (auto held = log.lock()) held->record(level, category, code, values);
      });
  store_ = std::make_shared<RecordingStore>(
      env.recordingsFolder(), std::make_shared<SettingsRecordingFolders>(env.settings), env.folders, storeLog,
      env.identifiers.userID, env.clock, env.fileLocks, RecordingStore::TranscriptReaders::over(transcriptStore_));
  store_->setOwnWrites(ownWrites_);
  store_->setTrash(env.trash);
  state_ = AppModelState::initial(env.settings, MicrophonePermission::notAsked);
  scanner_ = ScanWorker::make(store_, scanSettleSeconds);
  setup_ = std::make_unique<SetupModel>(env, store_, mainQueue_);
  // From here on a usage event waits for the terms: what happens before they are agreed is not kept.
  env.eventsAwaitTerms->store(true);
  consent_ = std::make_unique<ConsentModel>(ConsentModel::Dependencies{
      env.consentLedger, clock_, &mainQueue_, env.appInfo.version,
      [env] { env.record(TallowmereEvent::usageReportingTurnedOff()); },
      [env](std::int64_t terms, std::int64_t policy) { env.record(TallowmereEvent::termsAccepted(terms, policy)); }});
  state_.microphonePermission = env.capture->microphonePermission();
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

  openRecordStore();
  setup_->userNameChanged = [weak](const std::string& name) {
    if (auto model = weak.lock()) model->userNameChanged(name);
  };
  if (!recordStore_) copier_.reset();
  if (!copier_ && recordStore_) makeCopier();
  if (recordStore_) attachRecordStore();
  updates_->make();
  followSetupAndConsent();
  makeAccount();
  senders_->make({weak, account_, signedInSenders(), meetingTimers_, clock_});
}

void AppModel::openRecordStore() {
  auto opening = RecordStore::open(environment_.dataFolder / "record-store.sqlite", environment_.identifiers.deviceID,
                                   std::make_shared<LogStoreLines>(environment_.log), clock_);
  if (auto* ready = std::get_if<RecordStore::Ready>(&opening)) {
    recordStore_ = ready->store;
    state_.storeState = AppModelStoreState::ok;
    if (recordStore_->wasCreated()) pendingRebuildEvent_ = StoreRebuildReason::firstLaunch;
  } else if (auto* rebuilt = std::get_if<RecordStore::Rebuilt>(&opening)) {
    recordStore_ = rebuilt->store;
    state_.storeState =
        std::filesystem::exists(recordStore_->url()) ? AppModelStoreState::rebuilt : AppModelStoreState::unreadable;
    const bool upgradeFailed = rebuilt->reason == RecordStore::RebuildReason::upgradeFailed;
    pendingRebuildEvent_ = upgradeFailed ? StoreRebuildReason::upgradeFailed : StoreRebuildReason::unreadable;
    if (!upgradeFailed) record(errorShown(ErrorCode::storageStoreUnreadable));
  } else if (std::holds_alternative<RecordStore::NewerVersion>(opening)) {
    state_.storeState = AppModelStoreState::newerVersion;
    record(errorShown(ErrorCode::storageStoreNewerVersion));
  } else {
    // Busy, an I/O failure or no permission: nothing was set aside, so the library works without
    // a store for this run and the file is tried again at the next launch.
    state_.storeState = AppModelStoreState::unreadable;
    record(errorShown(ErrorCode::storageStoreUnreadable));
  }
}

void AppModel::attachRecordStore() {
  auto& store = *recordStore_;
  (void)store.sync().touchDevice(std::string(AppEnvironment::deviceKind),
                                 environment_.deviceName ? environment_.deviceName() : "", now());

  // Events kept before the store existed go in first, in order; later ones straight after.
  std::weak_ptr<RecordStore> weakStore = recordStore_;
  auto kept = environment_.eventSink->attach([weakStore](const QueuedEvent& event) {
    if (auto held = weakStore.lock()) held->sync().recordEvent(storedEvent(event));
  });
  for (const auto& event : kept) store.sync().recordEvent(storedEvent(event));

  setStoreSnapshot(store.snapshot());
  std::weak_ptr<AppModel> weak = weak_from_this();
  auto& main = mainQueue_;
  store.onChange([weak, &main](const RecordStoreSnapshot& snapshot) {
    // One copy of the library's rows on its way to the main thread, moved into place there.
    main.post([weak, snapshot]() mutable {
      if (auto model = weak.lock()) model->setStoreSnapshot(std::move(snapshot));
    });
  });

  reconciler_ = std::make_shared<Reconciler>(recordStore_, std::make_shared<LogStoreLines>(environment_.log), clock_,
                                             *transcriptStore_);
  // A scan on the scanner's thread may have taken this reader just before the model went: it keeps
  // the reconciler (and with it the record store) alive for that one call.
  fileApplier_ = std::make_shared<RecordFileApplier>(recordStore_, *ownWrites_, clock_, *transcriptStore_);
  std::weak_ptr<Reconciler> reconciler = reconciler_;
  store_->setHoldCount([reconciler]() -> std::int64_t {
    auto held = reconciler.lock();
    return held ? held->holdCount() : 0;
  });
  // A scan reads the transcript documents only of folders written since the store was filled
  // from them. Settings copies share one store, which is safe to read from the scan's thread.
  store_->setKnownFolders([weakStore, settings = environment_.settings] {
    auto held = weakStore.lock();
    return held ? held->folders().settledFolderStamps(settings.markdownCopyOn()) : std::map<base::UUID, std::string>{};
  });
  store.onHoldReleased([weak, &main] {
    main.post([weak] {
      if (auto model = weak.lock()) model->requestScan(ScanTrigger::request);
    });
  });
  std::weak_ptr<MarkdownCopierLink> copier = copier_;
  store.onEdit([copier, &main](const base::UUID& id, RecordStore::Edit edit) {
    main.post([copier, id, edit] {
      if (auto held = copier.lock()) held->recordEdited(id, edit);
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

void AppModel::setStoreSnapshot(RecordStoreSnapshot snapshot) {
  if (storeSnapshot_ != snapshot) {
    storeSnapshot_ = std::move(snapshot);
    changed();
  }
  ++storeSnapshotVersion_;
}

}  // namespace tallowmere
