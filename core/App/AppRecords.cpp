// The record store of the model: opened when the model is made, fed the kept events, followed as
// it changes, and closed before everything on this computer is deleted.
#include "core/App/AppRecords.hpp"

#include <mutex>
#include <optional>
#include <variant>

#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/LogStoreLines.hpp"
#include "core/App/StoreReadGate.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Export/Copies/MarkdownCopierLink.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Store/EventSink.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

AppRecords::AppRecords(AppModel& model, AppPartHost& host)
    : model_(model),
      host_(host),
      readGate_(std::make_shared<StoreReadGate>()),
      fileWriter_(std::make_shared<base::SerialQueue>("app.tallowmere.transcript-writer")),
      reconciling_(std::make_unique<base::SerialQueue>("app.tallowmere.reconcile")) {}

AppRecords::~AppRecords() = default;

void AppRecords::open() {
  const auto& environment = host_.partEnvironment();
  auto opening = RecordStore::open(environment.dataFolder / "record-store.sqlite", environment.identifiers.deviceID,
                                   std::make_shared<LogStoreLines>(environment.log), host_.clock());
  auto& state = host_.partState();
  if (auto* ready = std::get_if<RecordStore::Ready>(&opening)) {
    recordStore_ = ready->store;
    state.storeState = AppModelStoreState::ok;
    if (recordStore_->wasCreated()) pendingRebuildEvent_ = StoreRebuildReason::firstLaunch;
  } else if (auto* rebuilt = std::get_if<RecordStore::Rebuilt>(&opening)) {
    recordStore_ = rebuilt->store;
    state.storeState =
        std::filesystem::exists(recordStore_->url()) ? AppModelStoreState::rebuilt : AppModelStoreState::unreadable;
    const bool upgradeFailed = rebuilt->reason == RecordStore::RebuildReason::upgradeFailed;
    pendingRebuildEvent_ = upgradeFailed ? StoreRebuildReason::upgradeFailed : StoreRebuildReason::unreadable;
    if (!upgradeFailed) host_.record(events::errorShown(ErrorCode::storageStoreUnreadable));
  } else if (std::holds_alternative<RecordStore::NewerVersion>(opening)) {
    state.storeState = AppModelStoreState::newerVersion;
    host_.record(events::errorShown(ErrorCode::storageStoreNewerVersion));
  } else {
    // Busy, an I/O failure or no permission: nothing was set aside, so the library works without
    // a store for this run and the file is tried again at the next launch.
    state.storeState = AppModelStoreState::unreadable;
    host_.record(events::errorShown(ErrorCode::storageStoreUnreadable));
  }
}

void AppRecords::attach() {
  const auto& environment = host_.partEnvironment();
  auto& store = *recordStore_;
  (void)store.sync().touchDevice(std::string(AppEnvironment::deviceKind),
                                 environment.account.deviceName ? environment.account.deviceName() : "", host_.now());

  // Events kept before the store existed go in first, in order; later ones straight after.
  std::weak_ptr<RecordStore> weakStore = recordStore_;
  auto kept = environment.eventSink->attach([weakStore](const QueuedEvent& event) {
    if (auto held = weakStore.lock()) held->sync().recordEvent(event);
  });
  for (const auto& event : kept) store.sync().recordEvent(event);

  // Until the launch hands back its memory (handBackLaunchMemory).
  store.readTheLaunchThroughASmallCache();
  setStoreSnapshot(store.snapshot());
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto& main = host_.mainQueue();
  // One copy of the library's rows on its way to the main thread, moved into place there. Only the
  // latest counts: a snapshot published while the last is still on its way takes its place, so a
  // busy main thread (a first launch adopting thousands of records) holds one waiting, not one per
  // batch of the store's writes, each the size of the whole library.
  struct Waiting {
    std::mutex lock;
    std::optional<RecordStoreSnapshot> snapshot;
  };
  auto waiting = std::make_shared<Waiting>();
  store.onChange([weak, &main, waiting](const RecordStoreSnapshot& snapshot) {
    std::optional<RecordStoreSnapshot> copy(snapshot);  // made and dropped outside the lock
    bool onItsWay = false;
    {
      std::lock_guard guard(waiting->lock);
      onItsWay = waiting->snapshot.has_value();
      waiting->snapshot.swap(copy);
    }
    if (onItsWay) return;
    main.post([weak, waiting] {
      std::optional<RecordStoreSnapshot> latest;
      {
        std::lock_guard guard(waiting->lock);
        latest.swap(waiting->snapshot);
      }
      if (auto model = weak.lock(); model && latest) model->records().setStoreSnapshot(std::move(*latest));
    });
  });

  reconciler_ = std::make_shared<Reconciler>(recordStore_, std::make_shared<LogStoreLines>(environment.log),
                                             host_.clock(), *host_.transcripts());
  // A scan on the scanner's thread may have taken this reader just before the model went: it keeps
  // the reconciler (and with it the record store) alive for that one call.
  fileApplier_ =
      std::make_shared<RecordFileApplier>(recordStore_, *host_.ownWrites(), host_.clock(), *host_.transcripts());
  // Both readers run on the thread of whoever scans (the scanner, a diagnostics save) and take the
  // store for their call: through the gate, which closing shuts once the call under way is done.
  std::weak_ptr<Reconciler> reconciler = reconciler_;
  host_.recordingStore()->setHoldCount([reconciler, gate = readGate_]() -> std::int64_t {
    return gate
        ->through([&] {
          auto held = reconciler.lock();
          return held ? held->holdCount() : 0;
        })
        .value_or(0);
  });
  // A scan reads the transcript documents only of folders written since the store was filled
  // from them. Settings copies share one store, which is safe to read from the scan's thread.
  host_.recordingStore()->setKnownFolders([weakStore, settings = environment.settings, gate = readGate_] {
    return gate
        ->through([&] {
          auto held = weakStore.lock();
          return held ? held->folders().settledFolderStamps(settings.library().markdownCopyOn())
                      : std::map<base::UUID, FolderStamp::Known>{};
        })
        .value_or(std::map<base::UUID, FolderStamp::Known>{});
  });
  store.onHoldReleased([weak, &main] {
    main.post([weak] {
      if (auto model = weak.lock()) model->records().requestScan(ScanReason::holdReleased);
    });
  });
  std::weak_ptr<MarkdownCopierLink> copier = host_.copierLink();
  store.onEdit([copier, &main](const base::UUID& id, RecordStore::Edit edit) {
    main.post([copier, id, edit] {
      if (auto held = copier.lock()) held->recordEdited(id, edit);
    });
  });
}

void AppRecords::close() {
  if (folderWatch_) {
    folderWatch_->stop();
    folderWatch_.reset();
  }
  // Let every queued write and scan finish before the store goes. The reconciliation under way
  // stops after its batch and the one waiting is dropped: a quit waits for one batch, not for a
  // library, and the next launch reconciles again.
  fileWriter_->sync([] {});
  model_.scanner().waitUntilIdle();
  if (reconciler_) reconciler_->stop();
  reconciles_.dropWaiting();
  reconciling_->sync([] {});
  scanAfterRuns_.reset();
  // A scan that took a reader before it was cleared may still call it: the gate waits for that call.
  readGate_->close();
  host_.recordingStore()->setHoldCount({});
  host_.recordingStore()->setKnownFolders({});
  reconciler_.reset();
  // The applier holds the store too: while it lives the connection stays open, and the details of
  // a later recording would still be written into the store whose file is gone.
  fileApplier_.reset();
  host_.copierLink().reset();
  // Nor may an event still on its way into it: the sink writes the next ones nowhere.
  if (const auto& events = host_.partEnvironment().eventSink) events->detach();
  if (recordStore_) recordStore_->waitForWrites();
  // The model let every other holder go before (AppModel::deleteEverythingOnThisComputer): the
  // connection closes here.
  recordStore_.reset();
}

void AppRecords::closeMailbox() {
  std::lock_guard guard(scans_->lock);
  scans_->closed = true;
}

void AppRecords::shutDown() {
  fileWriter_->shutdown();
  reconciling_->shutdown();
  if (folderWatch_) folderWatch_->stop();
}

void AppRecords::setStoreSnapshot(RecordStoreSnapshot snapshot) {
  // What readers keep by the version stays valid while the snapshot is the same one: a launch's
  // reconciliation that finds nothing new must not make the first key typed work it all out again.
  if (storeSnapshot_ == snapshot) return;
  storeSnapshot_ = std::move(snapshot);
  ++storeSnapshotVersion_;
  host_.changed();
}

void AppRecords::setImportFolder(std::optional<Path> folder) {
  importFolder_ = std::move(folder);
  updateBusyFolders();
}

void AppRecords::recordFileWritten(RecordFileChange change, std::optional<RecordEdit> edit) {
  if (fileApplier_) fileApplier_->recordFileWritten(std::move(change), edit);
}

}  // namespace tallowmere
