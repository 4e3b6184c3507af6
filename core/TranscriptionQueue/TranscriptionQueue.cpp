/*
 * Works through the recordings one at a time: a kick starts a run, and each turn scans the
 * folders, picks one recording, and transcribes it or makes its transcript, until nothing is left
 * or the run is stopped. The state of the queue belongs to the main thread. Scans, the engine and
 * file writes run on other queues and post their outcome back, where a weak token tells whether
 * the queue still exists. A turn has to finish through `endTurn` or `endRun`; otherwise `running_`
 * stays set and later kicks are only noted.
 */
#include "core/TranscriptionQueue/TranscriptionQueue.hpp"

#include <chrono>

#include "base/MainQueue.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/TranscriptionState.hpp"
#include "core/TranscriptionQueue/QueueEvents.hpp"
#include "core/TranscriptionQueue/TranscriptKeeper.hpp"
#include "core/TranscriptionQueue/TranscriptionSetup.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

namespace {

// The last return stands for the state that the tests above do not name. The word also goes into
// the `Turn` that detects a recording left unchanged, so two states sharing a word would look
// alike there.
marlowgate::LogToken kind(const TranscriptionState& state) {
  return std::visit(
      [](const auto& s) -> marlowgate::LogToken {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, TranscriptionState::Waiting>) return "waiting";
        if constexpr (std::is_same_v<S, TranscriptionState::InProgress>) return "in_progress";
        if constexpr (std::is_same_v<S, TranscriptionState::Failed>) return "failed";
        if constexpr (std::is_same_v<S, TranscriptionState::Received>) return "received";
        return "complete";
      },
      state.value);
}

bool wantsTranscript(const TranscriptionState& state) { return TurnChoice::wantsTranscript(state); }

bool isToTranscribe(const TranscriptionState& state) { return TurnChoice::isToTranscribe(state); }

// Wall time can be set back, so a difference of two of these may be negative.
double secondsOf(base::Clock::WallTime time) { return std::chrono::duration<double>(time.time_since_epoch()).count(); }

// What the transcript keeper writes with, read on the main thread: the name and the moment now.
TranscriptKeeper::Context keeperContext(const TranscriptStore& transcripts, const AppEnvironment& environment) {
  return {transcripts, *environment.log, environment.identifiers.userID,
          environment.settings.transcription().userName(), Timestamp::inLocalZone(environment.clock->wallTime())};
}

}  // namespace

TranscriptionQueue::TranscriptionQueue(AppEnvironment environment, std::shared_ptr<RecordingStore> store,
                                       std::shared_ptr<ScanWorker> scanner, std::shared_ptr<TranscriptionSetup> setup,
                                       std::shared_ptr<const TranscriptStore> transcripts,
                                       std::shared_ptr<base::SerialQueue> writer, base::MainQueue& mainQueue)
    : environment_(std::move(environment)),
      store_(std::move(store)),
      scanner_(std::move(scanner)),
      setup_(std::move(setup)),
      transcripts_(std::move(transcripts)),
      writer_(std::move(writer)),
      mainQueue_(mainQueue),
      notifier_(mainQueue) {}

TranscriptionQueue::~TranscriptionQueue() {
  // Dropped first, so that work already posted to the main thread finds the token gone and leaves
  // the queue alone.
  alive_.reset();
  // A quit does not wait for the record in hand: its job stops where it is and the next launch
  // continues it from its result.
  jobStop_.request_stop();
}

template <typename Work>
void TranscriptionQueue::onMain(Work work) {
  std::weak_ptr<bool> alive = alive_;
  mainQueue_.post([alive, work = std::move(work)]() mutable {
    if (alive.lock()) work();
  });
}

// ---- kicks and runs ----

void TranscriptionQueue::kick(Trigger trigger) {
  if (startRun(trigger)) nextTurn();
}

// The scan in hand serves the first turn only; the turns after it ask for fresh ones. During a run
// the scan is not used and the kick is just noted.
void TranscriptionQueue::kickWith(const RecordingScan& scan) {
  if (startRun(Trigger::finish)) onScan(scan);
}

// True when the caller is to take the first turn. A kick during a run sets a flag, so that several
// of them lead to one further run; it also lifts a stop already set.
bool TranscriptionQueue::startRun(Trigger trigger) {
  // New settings may cure what failed before, so recordings whose failure left no mark in their
  // result get another try. Other triggers leave them out.
  if (trigger == Trigger::settingsChanged) untouchedFailures_.clear();
  stopped_ = false;
  if (running_) {
    kickedWhileRunning_ = true;
    return false;
  }
  running_ = true;
  // A new run may meet the same recording in the same state once more without being taken for a
  // loop.
  last_.reset();
  letGo_.clear();
  return true;
}

void TranscriptionQueue::nextTurn() {
  if (stopped_) return endRun();
  std::weak_ptr<bool> alive = alive_;
  base::MainQueue* main = &mainQueue_;
  // However many records the folders hold that the store does not know, the turn holds the
  // documents of a few at once: the scan reads those of a few records, and the rest are read one
  // at a time on the scan's queue, keeping only what the turn could take.
  const auto lookAtUnread = !unreadLeftToTheStore_;
  // The turn is picked on the scan's queue and only the pick reaches the main thread: a scan of
  // a whole library is made, looked at and freed where it was made, never on the window's thread.
  auto delivered = [this, alive, main, lookAtUnread, asked = choice(),
                    store = store_](const RecordingStore::Scan& scan) {
    auto pick =
        lookAtUnread && !scan.unread.empty() ? asked.from(asked.withUnreadLookedAt(scan, *store)) : asked.from(scan);
    // The choice travels with its pick, so that `onPicked` can tell whether it still holds.
    main->post([this, alive, asked, pick = std::move(pick)]() mutable {
      if (alive.lock()) onPicked(asked, std::move(pick));
    });
  };
  scanner_->request(ScanTrigger::transcription, std::move(delivered), RecordingStore::Documents::readAFew);
}

// The choice is made and used in one go on this thread, so unlike a pick from the scan's queue it
// cannot have gone stale.
void TranscriptionQueue::onScan(const RecordingStore::Scan& scan) {
  if (stopped_) return endRun();
  take(choice().from(scan));
}

void TranscriptionQueue::onPicked(const TurnChoice& asked, std::optional<Pick> pick) {
  if (stopped_) return endRun();
  // What the queue leaves alone changed while the scan ran (a merge held records, a retry or the
  // settings freed some): the pick was made without it, so a fresh scan picks again.
  if (asked != choice()) return nextTurn();
  take(std::move(pick));
}

// Sends a pick to the engine or to the writer, according to its state. None means that nothing is
// left to do and ends the run.
void TranscriptionQueue::take(std::optional<Pick> pick) {
  if (!pick) return endRun();
  // A turn normally moves a recording on, say from waiting to complete, and that makes a different
  // pair. The same ID with the same word twice running means that the last turn had no effect.
  Turn turn{pick->details.id, std::string(kind(pick->state).text())};
  if (last_ == turn) {
    // The turn before left this recording as it was: going on would loop.
    stopped_ = true;
    environment_.log->event(LogCategories::engine, LogEvent::engineQueueStoppedUnchanged,
                            {{"state", LogValue::token(kind(pick->state))}});
    return endRun();
  }
  last_ = turn;
  working_ = pick->details.id;
  // A stop source cannot be taken back once used, so each recording gets a new one; a stop meant
  // for the last recording would otherwise end this one at once.
  jobStop_ = std::stop_source{};
  // Taken before any work on the folder and handed from step to step until `endTurn` releases it,
  // or the lines below when there is nothing to do.
  auto hold = store_->holdAccess(pick->folder);
  if (isToTranscribe(pick->state)) return transcribe(std::move(*pick), std::move(hold));
  if (wantsTranscript(pick->state)) {
    auto result = *pick->state.result();
    return makeTranscript(*pick, result, [this, hold] { endTurn(hold); });
  }
  working_.reset();
  if (hold.release) hold.release();
  endRun();
}

TurnChoice TranscriptionQueue::choice() const {
  // The choice has its own copies of the sets, so the scan's queue can use it while the main
  // thread changes the originals. Held-off recordings join those passed over.
  TurnChoice choice{letGo_, *saveFailures_, untouchedFailures_};
  choice.passedOver.insert(heldOff_.begin(), heldOff_.end());
  return choice;
}

// Ends a turn whatever its outcome. The recording in hand and its hold are given up before
// observers hear of it and before the next turn takes a hold of its own.
void TranscriptionQueue::endTurn(RecordingStore::FolderAccessHold hold) {
  working_.reset();
  if (hold.release) hold.release();
  didChange.notify();
  if (stopped_) return endRun();
  nextTurn();
}

void TranscriptionQueue::endRun() {
  // Cleared before the kick below, which would otherwise find a run going and only be noted again.
  running_ = false;
  if (kickedWhileRunning_) {
    kickedWhileRunning_ = false;
    kick(Trigger::finish);
    return;
  }
  didBecomeIdle.notify();
  // A retry under way or waiting will kick the queue again, so the change to idle is not passed on
  // yet.
  if (retrying_ || !retries_.empty()) return;
  notifier_.notifyChanged();  // idle
}

// ---- one recording ----

void TranscriptionQueue::transcribe(Pick pick, RecordingStore::FolderAccessHold hold) {
  // The route is settled before the engine is made, since the engine is built for the route in
  // force at that moment.
  setup_->resolveTransport();
  std::shared_ptr<Transcriber> engine;
  if (setup_->isReady() && !setup_->allowanceHeld() && environment_.transcription.makeTranscriber) {
    engine = environment_.transcription.makeTranscriber(setup_->engine(), environment_);
  }
  // None also comes from a factory that has no engine of this kind. No event or progress has gone
  // out yet, so nothing has to be taken back.
  if (!engine) {
    stopped_ = true;  // silently: the setup's next change kicks again
    return endTurn(hold);
  }
  environment_.notifier->askPermissionIfNeeded();
  const auto& id = pick.details.id;
  environment_.record(QueueEvents::started(engine->engine(), pick.details.length.value, id));
  double startedAt = secondsOf(environment_.clock->wallTime());
  active_.set(id);
  activeChanged.notify();
  progress_.set(TranscriptionProgress{TranscriptionProgress::Parts{}});

  auto model = environment_.configuration.remoteConfig->applied().transcriptionModel();
  TranscriptionJob job{id, pick.folder, pick.details, environment_.transcription.openAIModels->models().with(model)};
  auto onWrite = resultWritten.notifier();
  // Shared, because the job writes to it and `transcribed` reads the result from it afterwards.
  auto store = std::make_shared<ResultStore>(*environment_.files.fileLocks, pick.folder,
                                             environment_.identifiers.userID, onWrite);

  std::weak_ptr<bool> alive = alive_;
  base::MainQueue* main = &mainQueue_;
  // What the job uses on its own thread it carries with it. The queue itself is touched only in
  // the work posted to the main thread, behind the check of `alive`.
  work_.async([this, alive, main, engine, job, store, pick, hold, startedAt, stop = jobStop_.get_token()] {
    JobEnd end;
    auto progress = [this, alive, main](const TranscriptionProgress& reported) {
      main->post([this, alive, reported] {
        // A report that arrives when no recording is active is dropped, so that it cannot bring
        // back the progress that `transcribed` cleared.
        if (alive.lock() && active_->has_value()) progress_.set(reported);
      });
    };
    // No exception may leave the job, because the turn ends only through the post below. An end
    // with neither `stopped` nor `failure` set is a success.
    try {
      engine->transcribe(job, *store, progress, stop);
    } catch (const TranscriptionStopped&) {
      end.stopped = true;
    } catch (const TranscriptionFailure& thrown) {
      end.failure = thrown;
    } catch (...) {
      end.failure = TranscriptionFailure{};  // engine.failed
    }
    // However the engine ended, a stopped job's outcome is not acted on.
    if (stop.stop_requested()) end.stopped = true;
    main->post([this, alive, pick, hold, store, kind = engine->engine(), end, startedAt] {
      if (alive.lock()) transcribed(pick, hold, store, kind, end, startedAt);
    });
  });
}

// Acts only on the recording in hand. The two empty jobs wait behind what is already queued, so on
// return neither the engine nor the writer is still busy with it. It must not be called from one
// of those queues, where the wait could not end.
void TranscriptionQueue::stopWorkOn(const base::UUID& recordingID) {
  if (working_ != recordingID) return;
  // Noted as well as stopped: the job may have ended already with its outcome waiting on the main
  // thread, and this is how that outcome is recognised and passed over.
  letGo_.insert(recordingID);
  jobStop_.request_stop();
  // The engine's job ends at its next step; a transcript being made is written or abandoned.
  work_.sync([] {});
  writer_->sync([] {});
}

// Does not stop the recording in hand. A scan under way is covered too: its pick is made again
// once `onPicked` sees that the choice has changed.
void TranscriptionQueue::holdOff(const std::vector<base::UUID>& recordingIDs) {
  heldOff_.insert(recordingIDs.begin(), recordingIDs.end());
}

void TranscriptionQueue::releaseHoldOff(const std::vector<base::UUID>& recordingIDs) {
  // Takes out one entry for each ID given; an ID that is not held is passed over.
  for (const auto& id : recordingIDs)
    if (auto held = heldOff_.find(id); held != heldOff_.end()) heldOff_.erase(held);
  kick(Trigger::finish);
}

void TranscriptionQueue::transcribed(const Pick& pick, RecordingStore::FolderAccessHold hold,
                                     const std::shared_ptr<ResultStore>& store, TranscriptionEngine engine,
                                     const JobEnd& end, double startedAt) {
  // Cleared before the outcome is looked at, so that a stopped, failed or completed recording
  // alike no longer shows as active.
  active_.set(std::nullopt);
  activeChanged.notify();
  progress_.set(std::nullopt);
  const auto& id = pick.details.id;
  // Stopped from outside, or let go just as it ended: neither completed nor failed, and nothing
  // more is written.
  if (end.stopped || letGo_.contains(id)) return endTurn(hold);
  if (end.failure) {
    // The run is marked to end here, as the next recording could well meet the same failure; a
    // later kick starts again.
    stopped_ = true;
    failed(pick, *store, engine, *end.failure);
    return endTurn(hold);
  }
  double took = secondsOf(environment_.clock->wallTime()) - startedAt;
  environment_.record(QueueEvents::completed(engine, pick.details.length.value, took, id));
  // Lets the notice of a held transcript tell a recording transcribed by this queue from one whose
  // result was already there.
  completedNow_.insert(id);
  if (engine == TranscriptionEngine::openAI) setup_->markKeyWorked();
  if (stopped_) return endTurn(hold);
  auto origin = pick.details.received ? TranscriptOrigin::received : TranscriptOrigin::own;
  // The state in the pick dates from before the job, so it is read again from the folder. A
  // recording whose transcript could not be saved is left alone until a retry.
  auto now = TranscriptionState::read(pick.folder, origin, *transcripts_);
  if (wantsTranscript(now) && !saveFailures_->contains(id)) {
    return makeTranscript(pick, *now.result(), [this, hold] { endTurn(hold); });
  }
  endTurn(hold);
}

// Sorts a failure by its hold. Signed out only settles the route, and a used allowance is logged,
// shown as an error and marked in the setup. Other failures are also counted, kept as a partial
// transcript when something was heard, and shown to the person; a service not offered goes this
// way after its route is dropped.
void TranscriptionQueue::failed(const Pick& pick, const ResultStore& store, TranscriptionEngine engine,
                                const TranscriptionFailure& failure) {
  using Hold = TranscriptionFailure::Hold;
  const auto& id = pick.details.id;
  if (failure.hold == Hold::notOffered) {
    // The route goes for later records; this one fails with its reason, for the person to retry.
    setup_->noteServiceNotOffered();
    setup_->resolveTransport();
  }
  if (failure.hold == Hold::signedOut) {
    // The route is settled again and nothing more: a refusal never signs the person out here.
    setup_->resolveTransport();
    return;
  }
  environment_.log->error(LogCategories::engine, failure.code, {{"attempts", LogValue::count(failure.attempts)}});
  if (failure.hold == Hold::allowanceUsed) {
    environment_.record(QueueEvents::errorShown(failure.code));
    setup_->markAllowanceUsed();
    return;
  }
  auto result = store.result();
  std::int64_t done = result ? result->doneParts() : 0;
  // Missing are the parts still pending or sent. Of ten parts with six done, three pending and one
  // sent, the event says 6 done and 4 missing; without a result both are 0.
  std::int64_t missing = 0;
  if (result) {
    for (const auto& sourced : result->allParts()) {
      auto state = sourced.part.state;
      if (state == TranscriptionResult::PartState::pending || state == TranscriptionResult::PartState::sent) ++missing;
    }
  }
  environment_.record(QueueEvents::failed(failure.code, done, missing, engine, id));
  // With no part done there is nothing worth keeping, and no transcript is written.
  if (result && done > 0) keepPartial(pick, *result);
  environment_.record(QueueEvents::errorShown(failure.code));
  auto reason = transcriptionFailureReason(failure.code);
  if (environment_.account.serviceInUse.kind == ServiceInUse::Kind::own) reason = onOwnService(reason);
  environment_.notifier->show(AppNotification{AppNotification::TranscriptionFailed{reason, name(pick.details), id}});
  if (failure.keyWasRejected) setup_->markKeyRejected();
  // A failure that did not mark the result failed would be met again at every kick.
  if (!result || result->state != TranscriptionResult::State::failed) untouchedFailures_.insert(id);
}

// ---- transcripts ----

void TranscriptionQueue::makeTranscript(const Pick& pick, const TranscriptionResult& result,
                                        std::function<void()> then) {
  const auto context = keeperContext(*transcripts_, environment_);
  std::weak_ptr<bool> alive = alive_;
  base::MainQueue* main = &mainQueue_;
  // The context only refers to the store and the log. The job carries these two pointers so that
  // both live until the write is done, even when the queue is gone by then.
  auto transcripts = transcripts_;
  auto log = environment_.log;
  writer_->async([this, alive, main, pick, result, context, transcripts, log, then = std::move(then)] {
    auto made = TranscriptKeeper::make(result, pick.details, pick.older, pick.folder, context);
    // Each path that finds the queue alive must call `then` once, since it releases the folder's
    // hold and lets the run go on.
    main->post([this, alive, pick, made, then] {
      if (!alive.lock()) return;
      const auto& id = pick.details.id;
      if (letGo_.contains(id)) return then();  // its folder went meanwhile
      if (made.failed) {
        // Keeps the recording out of later picks until a retry takes it out again; otherwise the
        // same write would be tried at every kick.
        saveFailures_.change([&](auto& failures) { failures.insert(id); });
        environment_.record(QueueEvents::errorShown(ErrorCode::transcriptWriteFailed));
        environment_.notifier->show(AppNotification{
            AppNotification::TranscriptionFailed{TranscriptionFailureReason::saveFailed, name(pick.details), id}});
        stopped_ = true;
        return then();
      }
      // Once `failed` is ruled out there is a transcript, either just written or found whole in
      // the folder.
      const Transcript& transcript = *made.written;
      transcriptWritten.notify(transcript, pick.folder);
      auto needing = static_cast<std::int64_t>(transcript.voicesNeedingNames().size());
      // A transcript not held is complete. One held with voices to name is announced as held, and
      // one held with none left to name gives neither notice.
      if (!transcript.heldAt) {
        didComplete.notify(id);
      } else if (needing > 0) {
        environment_.log->event(LogCategories::transcript, LogEvent::transcriptHeld,
                                {{"voices", LogValue::count(needing)}});
        // The person is asked for names once: a transcript that was already held in the older
        // record is not shown again.
        bool heldBefore = pick.older && pick.older->heldAt;
        if (!heldBefore) {
          environment_.notifier->show(
              AppNotification{AppNotification::TranscriptNeedsNames{needing, name(pick.details), id}});
        }
        didHold.notify(id, completedNow_.contains(id));
      }
      then();
    });
  });
}

// There is no `then` here, because the failed turn ends without waiting for this write. Observers
// hear of it only when a transcript was really written.
void TranscriptionQueue::keepPartial(const Pick& pick, const TranscriptionResult& result) {
  const auto context = keeperContext(*transcripts_, environment_);
  std::weak_ptr<bool> alive = alive_;
  base::MainQueue* main = &mainQueue_;
  auto transcripts = transcripts_;
  auto log = environment_.log;
  writer_->async([this, alive, main, pick, result, context, transcripts, log] {
    auto kept = TranscriptKeeper::keepPartial(result, pick.details, pick.folder, context);
    if (!kept) return;
    main->post([this, alive, folder = pick.folder, transcript = *kept] {
      if (alive.lock()) transcriptWritten.notify(transcript, folder);
    });
  });
}

std::string TranscriptionQueue::name(const RecordingDetails& details) const {
  if (!details.title.empty()) return details.title;
  return DisplayFormats::recordingStart(details.startedAt, environment_.machine->localeIdentifier());
}

// ---- retries ----

void TranscriptionQueue::retry() {
  // None stands for every recording.
  retries_.push_back(std::nullopt);
  startRetry();
}

void TranscriptionQueue::retry(const base::UUID& recordingID) {
  retries_.push_back(recordingID);
  startRetry();
}

// Retries run one at a time, in the order asked. `retryNow` calls this again when it is done,
// which works the list off until it is empty.
void TranscriptionQueue::startRetry() {
  if (retrying_ || retries_.empty()) return;
  setup_->askServiceAgain();
  retrying_ = true;
  auto only = retries_.front();
  retries_.pop_front();
  retryNow(only);
}

// Puts failed results back in progress on the scan's queue, and only then clears the queue's own
// marks and kicks on the main thread. In the other order the new run could scan before the rewrite
// and still find the results failed.
void TranscriptionQueue::retryNow(std::optional<base::UUID> only) {
  std::weak_ptr<bool> alive = alive_;
  base::MainQueue* main = &mainQueue_;
  auto store = store_;
  auto userID = environment_.identifiers.userID;
  auto clock = environment_.clock;
  auto locks = environment_.files.fileLocks;
  auto onWrite = resultWritten.notifier();
  auto putBackInProgress = [=, this](const RecordingStore::Scan& scan) {
    // On the scan worker's queue: the rewrites are small file writes under each folder's lock.
    for (const auto& found : scan.recordings) {
      const auto* readable = found.readable();
      // Unreadable recordings and those not finished are passed over, even when one of them is the
      // recording asked for.
      if (!readable || readable->details.state != RecordingDetails::State::finished) continue;
      if (only && readable->details.id != *only) continue;
      auto hold = store->holdAccess(readable->folder);
      ResultStore results(*locks, readable->folder, userID, onWrite);
      auto current = results.result();
      // Looked at first, so that a result that has not failed is not rewritten.
      if (current && current->state == TranscriptionResult::State::failed) {
        (void)results.update(Timestamp::inLocalZone(clock->wallTime()), [](TranscriptionResult& result) {
          // Asked again inside the update, because the result may have changed since it was read
          // above.
          if (result.state != TranscriptionResult::State::failed) return;
          result.state = TranscriptionResult::State::inProgress;
          result.failure.reset();
        });
      }
      if (hold.release) hold.release();
    }
    main->post([this, alive, only] {
      if (!alive.lock()) return;
      // A failed save or an unmarked failure left no failed result to put back; these sets alone
      // keep such recordings from being picked, so they have to be cleared as well.
      saveFailures_.change([&](auto& failures) {
        if (only) {
          failures.erase(*only);
        } else {
          failures.clear();
        }
      });
      if (only) {
        untouchedFailures_.erase(*only);
      } else {
        untouchedFailures_.clear();
      }
      // Cleared before the two calls below: `startRetry` returns at once while it is set, and
      // `endRun` holds back its notice of idle.
      retrying_ = false;
      kick(Trigger::retry);
      startRetry();
    });
  };
  // Each failed result is read here: the scan reads no record's documents.
  scanner_->request(ScanTrigger::request, std::move(putBackInProgress), RecordingStore::Documents::leftUnread);
}

}  // namespace tallowmere
