/*
 * Runs record sync as passes on one queue, each an upload and then a download. The loop calls
 * `turn`, which waits on the queue while `passAlone` checks permission, times `exchange` and tells
 * the listeners; `turn` then answers with a backoff in seconds, or with none. The change watch
 * only wakes the loop and runs no pass itself. Backoff, outage flag and pass results are touched
 * here from work on the queue, while figures that other callers read go through `counter_`,
 * `looks_` and `lastSuccess_`.
 */
#include "core/Sync/SyncEngine.hpp"

#include <algorithm>

#include "base/Clock.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/ServiceReached.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "core/Sync/SyncPasses.hpp"
#include "core/Sync/UploadBasis.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

SyncEngine::SyncEngine(SyncSetup setup) : setup_(std::move(setup)) {
  // Must come first: the loop and the watch below are built from the filled setup.
  setup_.fillDefaults();
  loop_ = std::make_unique<SyncLoop>(SyncLoop::Pacing{setup_.pollSeconds, setup_.debounceSeconds, setup_.random,
                                                      setup_.sleeper, [this](double seconds) { nextLookIn(seconds); }});
  watch_ = std::make_unique<ChangeWatch>(
      ChangeWatch::Setup{.service = setup_.service,
                         .authorize = setup_.authorize,
                         .revisionHeld = [store = setup_.store] { return store->sync().syncCursor().revision; },
                         .changed = [this] { loop_->lookNow(); },
                         // The service answers again: a pass waiting out its backoff goes now.
                         .reached = [this] { loop_->networkBack(); },
                         // The service stops answering the watch after a pass reached it: a pass now
                         // finds out and says so, rather than that pass's "up to date" standing until
                         // the next poll. A loop already backing off keeps its wait.
                         .lost =
                             [this] {
                               if (lastPassReached_.load()) loop_->lookNow();
                             },
                         .sleeper = setup_.changeWatchSleeper,
                         .waitSeconds = setup_.changeWaitSeconds});
}

SyncEngine::~SyncEngine() {
  watch_.reset();  // joins the long poll, which wakes the loop
  loop_.reset();   // stops and joins the loop, whose passes run on the queue
  // Goes last, because a `turn` still under way is waiting in `queue_.sync`.
  queue_.shutdown();
}

void SyncEngine::start() {
  if (loop_->isRunning()) return;
  // Handed to the queue before the loop can add its first turn, so a restart does not take over a
  // grown wait or an old outage.
  queue_.async([this] {
    wait_ = firstWait;
    outage_ = false;
    sweepLeftovers();
  });
  loop_->start([this](std::stop_token stop) { return turn(stop); });
  watch_->start();
}

void SyncEngine::nudge() { loop_->nudge(); }

void SyncEngine::lookNow() { loop_->lookNow(); }

bool SyncEngine::networkBack() { return loop_->networkBack(); }

void SyncEngine::nextLookIn(double seconds) {
  // A wait such as 2.5 seconds does not turn into the clock's ticks by itself; the cast cuts off
  // what is smaller than a tick.
  const auto next = setup_.clock->now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                              std::chrono::duration<double>(seconds));
  // Copied out so that the callback runs after `change` has returned, with the value just stored.
  SyncLooks looks;
  looks_.change([&](SyncLooks& held) {
    held.nextLookAt = next;
    looks = held;
  });
  setup_.looks(looks);
}

void SyncEngine::looking() {
  // A look under way has no next one yet; `nextLookIn` fills that in when the loop sets its wait.
  SyncLooks looks{setup_.clock->now(), std::nullopt};
  looks_.set(looks);
  setup_.looks(looks);
}

void SyncEngine::stop() {
  watch_->stop();
  loop_->stop();
  // Not waited for: `stop` can return before the last success is written and Off is shown.
  queue_.async([this] {
    writeLastSuccess();
    if (auto line = setup_.passes->closeLine()) logPasses(*setup_.log, *line);
    setup_.showRecords(SyncStatus{SyncStatus::Off{}});
  });
}

SyncResult<SyncPassOutcome> SyncEngine::pass() {
  return queue_.sync([this] {
    // An empty token never asks for a stop, so this pass does not end with the loop's. It also
    // leaves the backoff and the outage flag alone, and a failure goes to the caller.
    stop_ = std::stop_token{};
    return passAlone();
  });
}

SyncCounts SyncEngine::counts() const {
  // The counter holds part of the figures; the rest are laid over the copy from their own sources,
  // read one after another, so they need not belong to the same instant.
  SyncCounts counts = counter_.get();
  counts.lastSuccessAt = lastSuccess_.get();
  auto summary = setup_.passes->summary(setup_.clock->now());
  counts.passesLastHour = summary.passesLastHour;
  counts.emptyPassesLastHour = summary.emptyPassesLastHour;
  counts.lastPassAt = summary.lastPassAt;
  counts.lastPassMilliseconds = summary.lastPassMilliseconds;
  auto held = setup_.store->sync().heldDeletionCounts();
  counts.deletionsHeld = held.waiting;
  counts.deletionsKept = held.kept;
  return counts;
}

std::optional<double> SyncEngine::turn(std::stop_token stop) {
  return queue_.sync([&]() -> std::optional<double> {
    stop_ = stop;
    looking();
    auto passed = passAlone();
    stop_ = std::stop_token{};
    // Read by the watch's `lost` callback, which asks for a new look only after a pass that got
    // through.
    lastPassReached_.store(passed.has_value());
    if (passed) {
      wait_ = firstWait;
      outage_ = false;
      return std::nullopt;
    }
    // Not being allowed is no outage: nothing is reported as failed and the wait does not grow.
    if (isStop(passed.error(), SyncStop::notAllowed)) {
      setup_.showRecords(SyncStatus{SyncStatus::Off{}});
      return std::nullopt;
    }
    if (stop.stop_requested() || isStop(passed.error(), SyncStop::cancelled)) return std::nullopt;
    reportFailure(passed.error());
    // A pass that moved something before it failed found the network working: the next one
    // comes soon, without the doubling meant for a network that is gone.
    if (movedBeforeFailing()) wait_ = firstWait;
    // Hands out the present wait and stores the doubled one. With a `firstWait` of f, failures in
    // a row wait f, 2f, then 4f, with the doubling capped at `longestWait`.
    const double waitNow = wait_;
    wait_ = std::min(2 * wait_, longestWait);
    return waitNow;
  });
}

void SyncEngine::reportFailure(const SyncFailure& failure) {
  // Logged and recorded once per outage, until a turn succeeds or `start` clears the flag; the
  // waiting status is shown at every failure.
  if (!outage_) {
    outage_ = true;
    if (isStop(failure, SyncStop::writeRefused)) {
      setup_.record(events::syncFailed(usage::SyncFailure::refused));
    } else if (isStop(failure, SyncStop::localUnreadable)) {
      setup_.log->event(LogCategories::cloudSync, LogEvent::syncLocalUnreadable);
      setup_.record(events::syncFailed(usage::SyncFailure::refused));
    } else {
      setup_.log->error(LogCategories::cloudSync, ErrorCode::syncUnreachable);
      setup_.record(events::syncFailed(usage::SyncFailure::unreachable));
    }
  }
  setup_.showRecords(SyncStatus{SyncStatus::Waiting{reachedAt_}});
}

SyncResult<SyncPassOutcome> SyncEngine::passAlone() {
  // A missing `allowed` counts as a no. Returning before the clock is read keeps such a pass out
  // of the pass figures.
  if (!setup_.allowed || !setup_.allowed()) return std::unexpected(SyncStop::notAllowed);
  const auto began = setup_.clock->uptime();
  auto exchanged = exchange();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(setup_.clock->uptime() - began).count();
  // True for a pass that moved nothing, false for one that did, none for one that failed.
  const auto empty = exchanged ? std::optional<bool>(!exchanged->second) : std::nullopt;
  if (auto line = setup_.passes->pass(empty, milliseconds, setup_.clock->now())) logPasses(*setup_.log, *line);
  if (!exchanged) return std::unexpected(exchanged.error());
  if (exchanged->first.sent > 0) setup_.recordsSent();
  // The service answered a whole pass: a recording-file loop waiting out its backoff goes now.
  setup_.serviceReached->tell();
  return exchanged->first;
}

// Clears what a pass gathers; tombstones or refusals left from the last one would count as
// movement in this one.
void SyncEngine::beginExchange() {
  tombstonesSent_ = 0;
  refusalsMet_ = 0;
  storageFull_ = false;
  proof_.reset();
  pageVerdicts_.clear();
  replacedHere_.clear();
  holdsMany_ = false;
}

bool SyncEngine::movedBeforeFailing() const { return exchanged_.didAnything() || tombstonesSent_ > 0; }

SyncResult<std::pair<SyncPassOutcome, bool>> SyncEngine::exchange() {
  (void)setup_.store->sync().beginSync(setup_.accountID);
  // The outcome lives in a member, so after an early error return `movedBeforeFailing` still sees
  // what was sent or received.
  exchanged_ = {};
  SyncPassOutcome& outcome = exchanged_;
  beginExchange();
  if (auto uploaded = uploadPass(outcome); !uploaded) return std::unexpected(uploaded.error());
  if (auto downloaded = downloadPass(outcome); !downloaded) return std::unexpected(downloaded.error());
  if (outcome.didAnything())
    setup_.record(events::syncCompleted(outcome.sent, outcome.received, outcome.images, outcome.conflictsKept));
  const auto now = setup_.now();
  const auto pending = counter_.get().pendingUploads;
  // Wider than `didAnything`: with nothing sent or received but pending uploads gone from 3 to 0,
  // the pass still counts as moved, though no completed event is recorded.
  const bool moved = outcome.didAnything() || tombstonesSent_ > 0 || refusalsMet_ > 0 || pending != pendingAtLastPass_;
  pendingAtLastPass_ = pending;
  // Success means nothing is left to upload. Its time is kept in memory each time but stored only
  // when something moved, which spares idle passes a write; `writeLastSuccess` catches up at
  // `stop`.
  if (pending == 0) {
    lastSuccess_.set(now);
    if (moved) {
      (void)setup_.store->sync().setSyncSucceeded(now);
      lastSuccessWritten_ = now;
    }
  }
  reachedAt_ = now.date();
  if (storageFull_)
    setup_.showRecords(SyncStatus{SyncStatus::StorageFull{}});
  else
    setup_.showRecords(SyncStatus{SyncStatus::UpToDate{now.date()}});
  return std::pair{outcome, moved};
}

void SyncEngine::writeLastSuccess() {
  auto last = lastSuccess_.get();
  if (!last || last == lastSuccessWritten_) return;
  (void)setup_.store->sync().setSyncSucceeded(*last);
  lastSuccessWritten_ = last;
}

void SyncEngine::sweepLeftovers() {
  for (const auto& record : setup_.store->records())
    if (record.availability == RecordRow::Availability::present) SyncFileWrites::sweepLeftovers(record.folder());
}

std::string SyncEngine::documentFileName(SyncObjectKind kind) {
  return kind == SyncObjectKind::details ? "details.json" : "record-transcript.json";
}

std::optional<RecordRow> SyncEngine::localRecord(const base::UUID& recordID) const {
  auto row = setup_.store->record(recordID);
  // Details this page wrote make the row present in that folder once the page is stored, as the
  // applier would have at once.
  if (auto folder = page_.folderOf(recordID); folder && !(row && row->deletedAt)) {
    if (!row) {
      row = RecordRow{};
      row->id = recordID;
    }
    row->folderPath = folder->string();
    row->availability = RecordRow::Availability::present;
  }
  // Unknown, deleted and not present all answer none, so a caller given a row can count on its
  // folder being present.
  if (!row || row->deletedAt || row->availability != RecordRow::Availability::present) return std::nullopt;
  return row;
}

// Takes over the row's revision and keeps the rest of a known state; without a code, an earlier
// `lastCode` stays.
void SyncEngine::moveRevision(const SyncObjectRow& row, std::optional<ErrorCode> code) {
  auto state = stateOf(row.kind, row.objectID);
  if (!state)
    state = SyncObjectState{row.kind, row.objectID, row.recordID, std::nullopt, 0, std::nullopt, std::nullopt, false};
  state->revision = row.revision;
  if (code) state->lastCode = std::string(toText(*code));
  // A failed write leaves the old state, and the row comes again.
  putState(*state);
}

// An image counts in both figures: 4 pending with 2 images becomes 3 and 1. Neither falls below 0.
void SyncEngine::lowerPending(bool image) {
  counter_.change([image](SyncCounts& counts) {
    counts.pendingUploads = std::max<std::int64_t>(0, counts.pendingUploads - 1);
    if (image) counts.imagesPending = std::max<std::int64_t>(0, counts.imagesPending - 1);
  });
}

}  // namespace tallowmere
