// Record sync inside the application: the engine made for the signed-in account when sync is
// switched on, dropped when it is switched off, the answers to the deletions it held, and the
// question whether the recordings already here sync too.
#include "core/App/AppSync.hpp"

#include <atomic>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/AppNotification.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/RecordingsSyncAnswer.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/HeldDeletionAnswers.hpp"
#include "core/Sync/RecordingSync.hpp"
#include "core/Sync/SharingSeals.hpp"
#include "core/Sync/SyncEngine.hpp"
#include "core/Sync/SyncPasses.hpp"

namespace tallowmere {

AppSync::AppSync(AppModel& model, AppPartHost& host) : model_(model), host_(host) {}

// Defined here because the header only forward-declares the types its owning pointers hold, and
// destroying a `unique_ptr` needs the complete type.
AppSync::~AppSync() = default;

// Calling this while an engine exists does nothing, so callers may repeat it freely. Each missing
// precondition returns quietly without arranging a retry, so someone has to call again once the
// store is open or the key is there.
void AppSync::startSync() {
  if (syncEngine_ || !model_.records().recordStore() || model_.lifecycle().isQuitting()) return;
  const auto& session = model_.account().session();
  auto key = model_.account().accountKey();
  if (!session || !key) return;
  // Kept across engines: stopSync leaves it alone, so switching sync off and on does not begin a
  // fresh deletion allowance. The passes and the file facts below, by contrast, are new for each
  // engine.
  if (!deletionLimiter_) deletionLimiter_ = std::make_shared<DeletionLimiter>(model_.records().recordStore());
  if (!syncWork_) syncWork_ = std::make_unique<base::SerialQueue>("app.tallowmere.sync-work");
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto& main = host_.mainQueue();

  SyncSetup setup;
  setup.store = model_.records().recordStore();
  setup.newRecordsFolder = host_.partEnvironment().recordingsFolder();
  setup.service = host_.partEnvironment().account.service;
  setup.accountID = session->accountID;
  setup.accountKey = *key;
  setup.deviceID = host_.partEnvironment().identifiers.deviceID;
  if (host_.partEnvironment().account.syncPollSeconds)
    setup.pollSeconds = *host_.partEnvironment().account.syncPollSeconds;
  // Through the account model alone: the engine's thread never holds (and so never ends) this model.
  setup.authorize = model_.serviceTokenSupplier();
  // Read on the engine's thread: a copy of the flag the main thread keeps.
  auto on = std::make_shared<std::atomic<bool>>(model_.account().sync().syncOn());
  setup.allowed = [on] { return on->load(); };
  setup.trash = host_.partEnvironment().files.trash;
  setup.log = host_.partEnvironment().log;
  setup.clock = host_.clock();
  // The flag is stored at once on the calling thread, while the report to the account model waits
  // for the main thread. Every status overwrites the flag: Waiting sets it to true, and whichever
  // other status comes next sets it back to false.
  setup.status = [weak, &main, awaiting = awaitingNetwork](const SyncStatus& status) {
    awaiting->store(std::holds_alternative<SyncStatus::Waiting>(status.value));
    main.post([weak, status] {
      if (auto model = weak.lock()) model->account().sync().reportSync(status);
    });
  };
  setup.editKeptAside = [weak, &main](const base::UUID& recordID, bool deletedElsewhere) {
    main.post([weak, recordID, deletedElsewhere] {
      if (auto model = weak.lock()) model->sync().tellEditKeptAside(recordID, deletedElsewhere);
    });
  };
  setup.looks = [weak, &main](const SyncLooks& looks) {
    main.post([weak, looks] {
      if (auto model = weak.lock()) model->account().sync().reportSyncLooks(looks);
    });
  };
  // Read on the engine's thread: were it to hold this model, the model could end there.
  setup.held = [held = syncHeldRecords] { return held->get(); };
  setup.downloadedRecordings = host_.partEnvironment().dataFolder / "Downloaded Recordings";
  setup.passes = std::make_shared<SyncPasses>();
  setup.files = std::make_shared<FileFactsCache>();
  setup.deletionLimiter = deletionLimiter_;
  setup.sealer = sharingSeals(session->accountID, *key);
  setup.ownWrites = host_.ownWrites();
  setup.transcripts = host_.transcripts();
  setup.applier = model_.records().fileApplier();
  // The nudge touches members that belong to the main thread, so it is posted there instead of
  // being made directly from the callback.
  setup.recordsSent = [weak, &main] {
    main.post([weak] {
      if (auto model = weak.lock()) model->sync().nudgeRecordingSync();
    });
  };
  // `setup` is moved from here and must not be read again. Recording sync therefore takes its
  // setup back from the engine, which also gives both the same store, passes and file facts.
  syncEngine_ = std::make_shared<SyncEngine>(std::move(setup));
  startRecordingSync(syncEngine_->setup());

  if (!syncNudgesInstalled_) {
    syncNudgesInstalled_ = true;
    // Registered once, however often sync is switched off and on; a second listener would nudge
    // twice for each change. It looks the engine up when it runs, so it serves later engines too
    // and does nothing while there is none.
    model_.records().recordStore()->onChange([weak, &main](const RecordStoreSnapshot&) {
      main.post([weak] {
        if (auto model = weak.lock(); model && model->sync().syncEngine_) {
          model->sync().syncEngine_->nudge();
          model->sync().nudgeRecordingSync();
        }
      });
    });
  }
  // Started last, once recording sync is set up and store changes are being heard. An engine that
  // is not started here is still kept, so nudges and lookNow reach it.
  if (host_.partEnvironment().account.syncRunsOnItsOwn) syncEngine_->start();
}

void AppSync::stopSync() {
  if (!syncEngine_) return;
  stopRecordingSync();
  // The move empties the member before the engine has ended, so startSync can make a new one right
  // away. `syncWork_` needs no check below: startSync makes it before any engine.
  auto engine = std::move(syncEngine_);
  engine->stop();
  // The engine joins its pass when it goes; that happens here, never on the main thread.
  syncWork_->async([engine = std::move(engine)]() mutable { engine.reset(); });
}

void AppSync::tellEditKeptAside(const base::UUID& recordID, bool deletedElsewhere) {
  const auto& notifier = host_.partEnvironment().notifier;
  if (!notifier || !model_.records().recordStore()) return;
  const auto row = model_.records().recordStore()->record(recordID);
  // The notice was posted from another thread, so the record may be gone by now; then nothing is
  // shown.
  if (!row) return;
  const auto name = !row->title.empty() ? row->title
                                        : DisplayFormats::recordingStart(
                                              row->startedAt, host_.partEnvironment().machine->localeIdentifier());
  notifier->show(AppNotification{AppNotification::EditKeptAside{name, recordID, deletedElsewhere}});
}

void AppSync::lookNow() {
  if (syncEngine_) syncEngine_->lookNow();
  if (recordingSync_) recordingSync_->lookNow();
}

void AppSync::networkReturned() {
  if (syncEngine_) syncEngine_->networkBack();
  if (recordingSync_) recordingSync_->networkBack();
}

std::vector<HeldDeletionQuestion> AppSync::heldDeletionQuestions() const {
  if (!model_.records().recordStore()) return {};
  RecordDeletionCarrier carrier(model_.records().recordStore(), host_.partEnvironment().files.trash,
                                host_.partEnvironment().log, host_.partEnvironment().identifiers.deviceID,
                                host_.clock());
  // No sealer is passed, as this only reads the questions; answerHeldDeletions supplies one when
  // it carries an answer out.
  return HeldDeletionAnswers(model_.records().recordStore(), std::move(carrier), nullptr, host_.clock()).questions();
}

void AppSync::answerHeldDeletions(const HeldDeletionQuestion& question, bool keep,
                                  std::function<void(std::int64_t)> done) {
  // `done` is not called on this path, so a caller must not count on hearing back.
  if (!model_.records().recordStore()) return;
  // Held questions come from the store, so they can be answered when no engine has run and the
  // queue does not exist yet.
  if (!syncWork_) syncWork_ = std::make_unique<base::SerialQueue>("app.tallowmere.sync-work");
  const auto& session = model_.account().session();
  const auto key = model_.account().accountKey();
  // `sharingSeals` returns a maker, and the trailing call runs it here, before the work is queued.
  // Without a session or key the sealer is null and the answer still goes ahead.
  std::shared_ptr<SharingSeals> sealer = session && key ? sharingSeals(session->accountID, *key)() : nullptr;
  auto answers = std::make_shared<HeldDeletionAnswers>(
      model_.records().recordStore(),
      RecordDeletionCarrier(model_.records().recordStore(), host_.partEnvironment().files.trash,
                            host_.partEnvironment().log, host_.partEnvironment().identifiers.deviceID, host_.clock()),
      sealer, host_.clock());
  auto& main = host_.mainQueue();
  // The answer is counted once the records are handled, with how many were.
  auto answered = [weak = model_.weak_from_this(), reason = usage::word(question.reason), keep](std::int64_t changed) {
    // Keeping three records, for example, records the reason, false and 3; moving them to the
    // Trash records true instead.
    if (auto model = weak.lock()) model->sync().host_.record(events::deletionQuestionAnswered(reason, !keep, changed));
  };
  // The record IDs are copied because `question` is only a reference and may be gone when the job
  // runs.
  syncWork_->async([answers, ids = question.recordIDs, keep, answered, done = std::move(done), &main] {
    const auto changed = keep ? answers->keep(ids) : answers->moveToTrash(ids);
    main.post([answered, done, changed] {
      answered(changed);
      // Runs even if the model has gone, unlike the event before it.
      if (done) done(changed);
    });
  });
}

// stopSync queues the engine's end on `syncWork_`, so it has to run before this. Either queue may
// never have been made.
void AppSync::shutDownWork() {
  if (downloadsWork_) downloadsWork_->shutdown();
  if (syncWork_) syncWork_->shutdown();
}

bool AppSync::recordingsSheetWanted() const {
  const auto answer = host_.partEnvironment().settings.account().recordingsSyncAnswer();
  // Both answers are ruled out by name, so any other value still counts as unanswered.
  return model_.account().state().isOpen() && model_.account().sync().syncOn() && model_.consent().termsAccepted() &&
         answer != RecordingsSyncAnswer::yes && answer != RecordingsSyncAnswer::no;
}

void AppSync::answerRecordingsSync(bool yes) {
  host_.partEnvironment().record(events::recordingsSyncAnswered(yes));
  if (yes) {
    host_.partEnvironment().settings.account().setRecordingsSyncAnswer(RecordingsSyncAnswer::yes);
    (void)model_.consent().setSync(true);
    // Raised before the nudge, so a pass set off by it can already see the yes.
    recordingsAnsweredYes();
    nudgeRecordingSync();
  } else {
    host_.partEnvironment().settings.account().setRecordingsSyncAnswer(RecordingsSyncAnswer::no);
    model_.account().sync().setSync(false);
  }
  host_.changed();
}

void AppSync::recordingsAnsweredYes() {
  // Without a flag this does nothing; the lasting answer is the one answerRecordingsSync writes to
  // the settings.
  if (recordingsAnswerYes_) recordingsAnswerYes_->store(true);
}

}  // namespace tallowmere
