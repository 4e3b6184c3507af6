#include "core/Store/Reconciler.hpp"

#include <cmath>
#include <map>
#include <system_error>

#include "base/Expected.hpp"
#include "core/Store/ReceivedBlock.hpp"
#include "core/Store/RecordDerivation.hpp"
#include "core/Store/RecordRows.hpp"
#include "core/Store/RecordStoreImages.hpp"
#include "core/Store/RecordStoreIndex.hpp"
#include "core/Store/RecordStoreSpeakers.hpp"
#include "core/Store/StoredValues.hpp"
#include "core/Transcript/SavedTranscript.hpp"

namespace tallowmere {

using marlowgate::LogLevel;
using marlowgate::Timestamp;

namespace {

std::int64_t peopleCount(SQLiteConnection& db) {
  auto value = db.scalar("SELECT count(*) FROM people");
  if (!value || !*value) return 0;
  return stored::readWhole(**value).value_or(0);
}

SQLResult<std::int64_t> heldCount(SQLiteConnection& db) {
  auto value = db.scalar("SELECT count(*) FROM records WHERE state = ? AND availability = ? AND deletedAt IS NULL",
                         {stored::choice(RecordRow::State::held), stored::choice(RecordRow::Availability::present)});
  if (!value) return std::unexpected(value.error());
  return *value ? stored::readWhole(**value).value_or(0) : 0;
}

}  // namespace

// One run's working state; dropped at its end.
struct Reconciler::Run {
  Reconciler& owner;
  const RecordingStore::Scan& scan;
  const std::optional<base::UUID>& active;
  const std::string& userName;
  bool markdownCopyOn;
  Timestamp now;
  base::UUID deviceID;
  Outcome outcome;
  std::map<base::UUID, std::optional<HoldSkip>> skips;
  std::set<base::UUID> seen;
  std::map<base::UUID, RecordRow> stored;
  std::vector<IndexWork> toIndex;  // built inside the run, written after it
  std::int64_t indexedInRun = 0;   // the records read by the run itself, indexed as they are taken
  NewAppearances appearances;       // settled once, at the end of the run

  // Each record's hold-off is asked once per run, when the record is first met.
  bool skipped(const base::UUID& id) {
    auto found = skips.find(id);
    if (found == skips.end()) {
      auto decision = owner.store_->holdOffs().change([&](HoldOffs& h) { return h.skip(id, scan.holdCount); });
      if (decision == HoldSkip::stale) ++outcome.skippedStale;
      if (decision == HoldSkip::held) ++outcome.skippedHeld;
      found = skips.emplace(id, decision).first;
    }
    return found->second.has_value();
  }

  SQLResult<void> readStored(SQLiteConnection& db) {
    auto rows = RecordRows::readRecords(db, SQLCondition("1"));
    if (!rows) return std::unexpected(rows.error());
    for (auto& row : rows->rows) stored.emplace(row.id, std::move(row));
    return {};
  }

  SQLResult<void> takeFolder(SQLiteConnection& db, const FoundRecording::Readable& found) {
    const auto& id = found.details.id;
    if (active && id == *active) {
      seen.insert(id);
      return {};
    }
    if (skipped(id)) {
      seen.insert(id);
      return {};
    }
    if (!seen.insert(id).second) {
      ++outcome.duplicates;
      const bool first = owner.reportedDuplicates_.change([&](auto& ids) { return ids.insert(id).second; });
      // Store lines carry counts, flags and status codes only, so the line names no record.
      if (first) owner.log_->record({LogLevel::error, "storage.record_duplicate", {}});
      return {};
    }
    auto existing = stored.find(id);
    if (existing == stored.end()) {
      // A row that does not read is not among the stored rows, yet it holds the id: it is left
      // as it is, since inserting over it would fail this and every later run.
      auto taken = db.scalar("SELECT id FROM records WHERE id = ?", {stored::id(id)});
      if (!taken) return std::unexpected(taken.error());
      if (*taken) return {};
    }
    if (scan.unchanged.contains(id)) {
      // Its documents were not read, since the row drawn from them still holds: nothing to do.
      const bool holds = existing != stored.end() && !existing->second.deletedAt &&
                         existing->second.availability == RecordRow::Availability::present;
      // A row that changed after the scan asked is left for the next scan, which reads the folder.
      if (!holds) ++outcome.skippedStale;
      return {};
    }
    RecordDerivation::Inputs in;
    in.id = id;
    in.details = found.details;
    if (auto state = scan.states.find(id); state != scan.states.end()) in.state = state->second;
    if (auto old = scan.oldRecords.find(id); old != scan.oldRecords.end()) in.old = old->second;
    if (scan.unread.contains(id)) {
      // Left for this run to read: the record's documents are held only while it is taken.
      in.state = RecordingStore::TranscriptReaders::stateIn(found.folder, found.details, owner.transcripts_);
      in.old = SavedTranscriptFile::read(found.folder);
    }
    in.folder = found.folder;
    if (auto audio = scan.audioPresent.find(id); audio != scan.audioPresent.end()) in.audioPresent = audio->second;
    in.now = now;
    in.deviceID = deviceID;
    if (existing != stored.end()) in.existing = existing->second;
    in.markdownCopyOn = markdownCopyOn;
    auto row = RecordDerivation::row(in, owner.transcripts_);

    if (existing == stored.end()) {
      ++outcome.adopted;
      RETURN_IF_FAILED(RecordRows::insertRecord(db, row));
      return follow(db, row, in);
    }
    const auto& old = existing->second;
    if (old.deletedAt) {
      row.deletedAt.reset();
      ++outcome.revived;
      // Exactly the links tombstoned together with the record come back.
      RETURN_IF_FAILED(
          db.run("UPDATE recordPeople SET deletedAt = NULL, updatedAt = ?, deviceID = ? WHERE recordID = ? AND "
                 "deletedAt = ?",
                 {stored::moment(now), stored::id(deviceID), stored::id(id), stored::moment(*old.deletedAt)}));
    } else if (old.availability != RecordRow::Availability::present) {
      ++outcome.foundAgain;
    } else {
      ++outcome.refreshed;
      // A row whose folder says nothing new keeps its stamps: rewriting it would only make the
      // row look changed to everything that follows update times.
      auto same = row;
      same.updatedAt = old.updatedAt;
      same.deviceID = old.deviceID;
      if (same == old) return follow(db, row, in);
    }
    RETURN_IF_FAILED(RecordRows::updateRecord(db, row));
    return follow(db, row, in);
  }

  // What follows a written row: its links and images, and its transcript's index entries.
  SQLResult<void> follow(SQLiteConnection& db, const RecordRow& row, const RecordDerivation::Inputs& in) {
    const auto& details = in.details;
    const auto& state = in.state;
    if (auto stamp = scan.stamps.find(details.id); stamp != scan.stamps.end())
      RETURN_IF_FAILED(RecordStore::keepFolderStamp(db, details.id, stamp->second));
    const RecordStoreSpeakers speakers{deviceID, &appearances};
    RETURN_IF_FAILED(speakers.syncLinks(db, row, details, state, in.old, userName, now));
    RETURN_IF_FAILED(RecordStoreImages{deviceID}.syncImages(db, details.id, details, now));
    RETURN_IF_FAILED(owner.store_->syncReceived(details.id, receivedBlock(details), db));
    auto transcript = state ? state->transcript() : std::nullopt;
    if (!transcript || !RecordStoreIndex::needsEntries(row)) return {};
    auto people = RecordStoreIndex::peopleFor(db, *transcript);
    if (!people) return std::unexpected(people.error());
    auto turns = RecordStoreIndex::turns(*transcript, details.cuts, details.length.value, *people);
    if (scan.unread.contains(details.id)) {
      // A record read by this run is indexed inside it: queued, the lines of every record of a
      // library adopted whole would wait in memory until the run ends.
      ++indexedInRun;
      return RecordStoreIndex::replace(db, details.id, turns, *row.transcriptUpdatedAt);
    }
    toIndex.push_back({details.id, std::move(turns), *row.transcriptUpdatedAt});
    return {};
  }

  SQLResult<void> settleUnseen(SQLiteConnection& db) {
    std::set<std::string> lookedIn;
    for (const auto& folder : scan.lookedIn) lookedIn.insert(canonicalPath(folder.url));
    std::set<std::string> foundPaths;
    for (const auto& found : scan.recordings) foundPaths.insert(canonicalPath(found.folder()));

    for (const auto& [id, row] : stored) {
      if (seen.contains(id) || row.deletedAt || (active && id == *active)) continue;
      if (skipped(id)) continue;
      const auto folder = RecordDerivation::standardised(row.folder());
      const bool inLookedIn = lookedIn.contains(canonicalPath(folder.parent_path()));
      const bool stillThere = foundPaths.contains(canonicalPath(folder));
      if (row.state == RecordRow::State::recording && inLookedIn && !stillThere) {
        // Discarded while it ran: the row and its live links share one tombstone moment.
        const std::vector<SQLValue> values{stored::moment(now), stored::moment(now), stored::id(deviceID),
                                           stored::id(id)};
        RETURN_IF_FAILED(db.run("UPDATE records SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?", values));
        RETURN_IF_FAILED(
            db.run("UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE recordID = ? AND "
                   "deletedAt IS NULL",
                   values));
        ++outcome.discardedRemoved;
        continue;
      }
      const auto availability = inLookedIn ? RecordRow::Availability::missing : RecordRow::Availability::unreachable;
      if (row.availability == availability) continue;
      RETURN_IF_FAILED(db.run("UPDATE records SET availability = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                 {stored::choice(availability), stored::moment(now), stored::id(deviceID), stored::id(id)}));
      if (availability == RecordRow::Availability::missing) ++outcome.markedMissing;
    }
    return {};
  }
};

Reconciler::Reconciler(std::shared_ptr<RecordStore> store, std::shared_ptr<StoreLog> log,
                       std::shared_ptr<const base::Clock> clock, const TranscriptStore& transcripts)
    : store_(std::move(store)), log_(std::move(log)), clock_(std::move(clock)), transcripts_(transcripts) {}

std::string Reconciler::canonicalPath(const std::filesystem::path& folder) {
  std::error_code error;
  auto path = std::filesystem::weakly_canonical(folder, error);
  if (error) path = folder;
  return RecordDerivation::standardised(path).string();
}

Reconciler::~Reconciler() { store_->waitForWrites(); }

Reconciler::Outcome Reconciler::reconcile(const RecordingStore::Scan& scan, const std::optional<base::UUID>& active,
                                          const std::string& userName, bool markdownCopyOn) {
  Outcome outcome;
  store_->sync([&] { outcome = reconcileOnQueue(scan, active, userName, markdownCopyOn); });
  return outcome;
}

void Reconciler::reconcileLater(RecordingStore::Scan scan, std::optional<base::UUID> active, std::string userName,
                                bool markdownCopyOn, std::function<void(const Outcome&)> done) {
  store_->async([this, scan = std::move(scan), active = std::move(active), userName = std::move(userName),
                 markdownCopyOn, done = std::move(done)] {
    const auto outcome = reconcileOnQueue(scan, active, userName, markdownCopyOn);
    if (done) done(outcome);
  });
}

Reconciler::Outcome Reconciler::reconcileOnQueue(const RecordingStore::Scan& scan,
                                                 const std::optional<base::UUID>& active, const std::string& userName,
                                                 bool markdownCopyOn) {
  const auto started = clock_->uptime();
  Run run{*this,
          scan,
          active,
          userName,
          markdownCopyOn,
          Timestamp::inLocalZone(clock_->now()),
          store_->deviceID(),
          {},
          {},
          {},
          {},
          {},
          0,
          {}};
  bool neverReconciled = false;
  std::int64_t peopleBefore = 0;
  std::int64_t peopleAfter = 0;
  const bool wasCreated = store_->wasCreated();

  auto outcome = store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (wasCreated) {
      auto last = db.scalar("SELECT lastReconciledAt FROM store");
      neverReconciled = !last || !*last || !(*last)->text();
    }
    peopleBefore = peopleCount(db);
    RETURN_IF_FAILED(run.readStored(db));
    for (const auto& found : scan.recordings) {
      if (auto readable = found.readable()) RETURN_IF_FAILED(run.takeFolder(db, *readable));
    }
    RETURN_IF_FAILED(run.settleUnseen(db));
    RETURN_IF_FAILED(run.appearances.settle(db, run.deviceID, run.now));
    RETURN_IF_FAILED(db.run("UPDATE store SET lastReconciledAt = ?", {stored::moment(run.now)}));
    peopleAfter = peopleCount(db);
    auto held = heldCount(db);
    if (!held) return std::unexpected(held.error());
    run.outcome.held = *held;
    return true;
  });

  auto& result = run.outcome;
  result.failed = outcome == RecordStore::Outcome::failed;
  if (!result.failed && scan.holdCount)
    store_->holdOffs().change([&](HoldOffs& h) { h.forgetReleases(*scan.holdCount); });
  result.isMigration = neverReconciled && !result.failed;
  result.peopleMade = result.failed ? 0 : peopleAfter - peopleBefore;
  result.toIndex = static_cast<std::int64_t>(run.toIndex.size()) + run.indexedInRun;

  const auto elapsed = std::chrono::duration<double, std::milli>(clock_->uptime() - started).count();
  log_->record({LogLevel::info,
                "storage.reconciled",
                {{"adopted", StoreLogValue::count(result.adopted)},
                 {"missing", StoreLogValue::count(result.markedMissing)},
                 {"found", StoreLogValue::count(result.foundAgain)},
                 {"revived", StoreLogValue::count(result.revived)},
                 {"refreshed", StoreLogValue::count(result.refreshed)},
                 {"ms", StoreLogValue::count(static_cast<std::int64_t>(std::llround(elapsed)))}}});
  if (result.discardedRemoved > 0)
    log_->record(
        {LogLevel::info, "storage.discarded_row_removed", {{"count", StoreLogValue::count(result.discardedRemoved)}}});
  if (result.isMigration)
    log_->record(
        {LogLevel::info,
         "storage.migrated",
         {{"records", StoreLogValue::count(result.adopted)}, {"people", StoreLogValue::count(result.peopleMade)}}});
  if (!result.failed && !run.toIndex.empty()) queueIndexing(std::move(run.toIndex));
  // A run that read and indexed records itself wrote every page of them through the cache.
  if (run.indexedInRun > 0) store_->releaseCachedPages();
  if (!result.failed && run.indexedInRun >= packAfterRecords) store_->packLater();
  return result;
}

void Reconciler::queueIndexing(std::vector<IndexWork> work) {
  // Short transactions, one per record, after the run has committed and published. A transcript
  // applied in between has already written newer entries; those are never replaced by these.
  RecordStore* store = store_.get();  // the queue runs this before the store goes
  store->async([store, work = std::move(work)] {
    bool written = false;
    for (const auto& entry : work) {
      store->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
        auto replaced = RecordStoreIndex::replaceUnlessNewer(db, entry.id, entry.turns, entry.transcriptUpdatedAt);
        if (!replaced) return std::unexpected(replaced.error());
        written = written || *replaced;
        return false;
      });
    }
    if (written) store->publish();
  });
}

void Reconciler::holdOff(const std::vector<base::UUID>& ids) { store_->holdOff(ids); }

void Reconciler::releaseHoldOff(const std::vector<base::UUID>& ids) {
  store_->releaseHoldOff(ids);
  store_->waitForWrites();  // the handler has run when this returns
}

std::int64_t Reconciler::holdCount() const { return store_->holdCount(); }

}  // namespace tallowmere
