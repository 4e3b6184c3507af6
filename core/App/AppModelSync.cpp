// Record sync inside the application: the engine made for the signed-in account when sync is
// switched on, dropped when it is switched off, and the answers to the deletions it held.
#include <atomic>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/HeldDeletionAnswers.hpp"
#include "core/Sync/SharingSeals.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncPasses.hpp"

namespace tallowmere {

void AppModel::startSync() {
  if (syncEngine_ || !recordStore_ || quitting_) return;
  const auto& session = account_->session();
  auto key = account_->accountKey();
  if (!session || !key) return;
  if (!deletionLimiter_) deletionLimiter_ = std::make_shared<DeletionLimiter>(recordStore_);
  if (!syncWork_) syncWork_ = std::make_unique<base::SerialQueue>("app.tallowmere.sync-work");
  std::weak_ptr<AppModel> weak = weak_from_this();
  auto& main = mainQueue_;

  SyncSetup setup;
  setup.store = recordStore_;
  setup.newRecordsFolder = environment_.recordingsFolder();
  setup.service = environment_.service;
  setup.accountID = session->accountID;
  setup.accountKey = *key;
  setup.deviceID = environment_.identifiers.deviceID;
  if (environment_.syncPollSeconds) setup.pollSeconds = *environment_.syncPollSeconds;
  // Through the account model alone: the engine's thread never holds (and so never ends) this model.
  setup.authorize = serviceTokenSupplier();
  // Read on the engine's thread: a copy of the flag the main thread keeps.
  auto on = std::make_shared<std::atomic<bool>>(account_->syncOn());
  setup.allowed = [on] { return on->load(); };
  setup.trash = environment_.trash;
  setup.log = environment_.log;
  setup.clock = clock_;
  setup.status = [weak, &main](const SyncStatus& status) {
    main.post([weak, status] {
      if (auto model = weak.lock()) model->account_->reportSync(status);
    });
  };
  // Read on the engine's thread: were it to hold this model, the model could end there.
  setup.held = [held = syncHeldRecords] { return held->get(); };
  setup.downloadedRecordings = environment_.dataFolder / "Downloaded Recordings";
  setup.passes = std::make_shared<SyncPasses>();
  setup.files = std::make_shared<FileFactsCache>();
  setup.deletionLimiter = deletionLimiter_;
  setup.sealer = sharingSeals(session->accountID, *key);
  setup.ownWrites = ownWrites_;
  setup.transcripts = transcriptStore_;
  setup.applier = fileApplier_;
  setup.recordsSent = [weak, &main] {
    main.post([weak] {
      if (auto model = weak.lock()) model->nudgeRecordingSync();
    });
  };
  syncEngine_ = std::make_shared<SyncEngine>(std::move(setup));
  startRecordingSync(syncEngine_->setup());

  if (!syncNudgesInstalled_) {
    syncNudgesInstalled_ = true;
    recordStore_->onChange([weak, &main](const RecordStoreSnapshot&) {
      main.post([weak] {
        if (auto model = weak.lock(); model && model->syncEngine_) {
          model->syncEngine_->nudge();
          model->nudgeRecordingSync();
        }
      });
    });
  }
  if (environment_.syncRunsOnItsOwn) syncEngine_->start();
}

void AppModel::stopSync() {
  if (!syncEngine_) return;
  stopRecordingSync();
  auto engine = std::move(syncEngine_);
  engine->stop();
  // The engine joins its pass when it goes; that happens here, never on the main thread.
  syncWork_->async([engine = std::move(engine)]() mutable { engine.reset(); });
}

std::vector<HeldDeletionQuestion> AppModel::heldDeletionQuestions() const {
  if (!recordStore_) return {};
  RecordDeletionCarrier carrier(recordStore_, environment_.trash, environment_.log, environment_.identifiers.deviceID,
                                clock_);
  return HeldDeletionAnswers(recordStore_, std::move(carrier), nullptr, clock_).questions();
}

void AppModel::answerHeldDeletions(const HeldDeletionQuestion& question, bool keep,
                                   std::function<void(std::int64_t)> done) {
  if (!recordStore_) return;
  if (!syncWork_) syncWork_ = std::make_unique<base::SerialQueue>("app.tallowmere.sync-work");
  const auto& session = account_->session();
  const auto key = account_->accountKey();
  std::shared_ptr<SharingSeals> sealer = session && key ? sharingSeals(session->accountID, *key)() : nullptr;
  auto answers = std::make_shared<HeldDeletionAnswers>(
      recordStore_,
      RecordDeletionCarrier(recordStore_, environment_.trash, environment_.log, environment_.identifiers.deviceID,
                            clock_),
      sealer, clock_);
  auto& main = mainQueue_;
  // The answer is counted once the records are handled, with how many were.
  auto answered = [weak = weak_from_this(), reason = usage::word(question.reason), keep](std::int64_t changed) {
    if (auto model = weak.lock()) model->record(TallowmereEvent::deletionQuestionAnswered(reason, !keep, changed));
  };
  syncWork_->async([answers, ids = question.recordIDs, keep, answered, done = std::move(done), &main] {
    const auto changed = keep ? answers->keep(ids) : answers->moveToTrash(ids);
    main.post([answered, done, changed] {
      answered(changed);
      if (done) done(changed);
    });
  });
}

}  // namespace tallowmere
