#include "core/Store/Folders/Reconciler.hpp"

#include <cmath>
#include <map>
#include <system_error>

#include "base/Expected.hpp"
#include "base/ReadSoon.hpp"
#include "core/Recordings/FolderStamp.hpp"
#include "core/Recordings/RecordFolderListing.hpp"
#include "core/Store/Folders/DocumentReadAhead.hpp"
#include "core/Store/Folders/ReceivedBlock.hpp"
#include "core/Store/Folders/RecordDerivation.hpp"
#include "core/Store/Folders/StateDocuments.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/People/RecordStoreSpeakers.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/RecordStoreImages.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordWords.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptStore.hpp"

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
  Outcome outcome{};
  std::map<base::UUID, std::optional<HoldSkip>> skips{};
  std::set<base::UUID> seen{};
  std::map<base::UUID, RecordRow> stored{};
  std::vector<IndexWork> toIndex{};  // built inside the run, written after it
  std::int64_t indexedInRun = 0;     // the records read by the run itself, indexed as they are taken
  NewAppearances appearances{};      // settled once per batch, at its end
  // Batches: the scan's recordings are taken in turn, from `next` on.
  std::size_t next = 0;
  std::int64_t batches = 0;
  // The records the store held when a batch last published, and those written since.
  std::int64_t heldAtPublish = 0;
  std::int64_t writtenSincePublish = 0;
  bool unpublished = false;  // a committed batch is not in the last snapshot
  // A row the windows show was written since the last snapshot: a run that finds every folder as
  // the store has it publishes none, each of which would read the whole library again.
  bool changedSincePublish = false;
  bool finished = false;
  bool neverReconciled = false;
  std::int64_t peopleBefore = 0;
  std::int64_t peopleAfter = 0;
  // The documents the run reads itself, read ahead of it; `readAt` gives each recording's place
  // among them (absent for one the scan read or left alone).
  std::vector<std::optional<std::size_t>> readAt{};
  std::unique_ptr<DocumentReadAhead> documents{};
  // A run that reads many records itself writes a whole library (a first launch), pages that
  // nothing reads again soon: the store's cache is kept small meanwhile.
  bool writesALibrary = false;
  // Folders the scan read, or would have, that an earlier run has since drawn a settled row from
  // at the very stamp this scan saw: a scan taken while that run wrote knew nothing of them, yet
  // they hold nothing the row does not. Left alone as the scan's unchanged folders are.
  std::set<base::UUID> knownSince{};

  bool unchanged(const base::UUID& id) const { return scan.unchanged.contains(id) || knownSince.contains(id); }

  void learnKnownSince(SQLiteConnection& db) {
    if (scan.stamps.empty()) return;
    const auto settled = StoreFolders::settledFolderStamps(db, markdownCopyOn);
    for (const auto& [id, stamp] : scan.stamps) {
      if (scan.unchanged.contains(id)) continue;
      auto known = settled.find(id);
      if (known != settled.end() && known->second.stamp == stamp) knownSince.insert(id);
    }
  }

  void readAhead() {
    std::vector<const FoundRecording::Readable*> toRead;
    readAt.assign(scan.recordings.size(), std::nullopt);
    for (std::size_t i = 0; i < scan.recordings.size(); ++i) {
      const auto* readable = scan.recordings[i].readable();
      if (!readable || !scan.unread.contains(readable->details.id) || knownSince.contains(readable->details.id))
        continue;
      readAt[i] = toRead.size();
      toRead.push_back(readable);
    }
    if (toRead.empty()) return;
    writesALibrary = static_cast<std::int64_t>(toRead.size()) >= owner.packAfterRecords;
    const auto& transcripts = owner.transcripts_;
    // A library's rows of `recordWords` are written after it is listed, from its lines: its records
    // are listed with their rows of `wordRecords` alone.
    const bool rowsDeferred = writesALibrary;
    auto read = [toRead, &transcripts, rowsDeferred](std::size_t i) {
      const auto& found = *toRead[i];
      // Before the documents, so that a write in between makes the next scan's contents differ.
      const auto listing = RecordFolderListing::of(found.folder);
      auto contents = listing ? FolderStamp::contents(*listing) : std::string();
      DocumentReadAhead::Documents read{
          RecordingStore::TranscriptReaders::stateIn(found.folder, found.details, transcripts),
          SavedTranscriptFile::read(found.folder)};
      read.contents = std::move(contents);
      if (const auto* transcript = read.state ? StateDocuments::transcriptIn(*read.state) : nullptr) {
        read.spoken = RecordStoreIndex::spokenLines(*transcript, found.details.cuts, found.details.length.value);
        read.row = rowsDeferred ? TurnIndexKeys::wordsRowOf(*read.spoken) : TurnIndexKeys::rowOf(*read.spoken);
      }
      return read;
    };
    // The two documents the readers read of each record; the details were read by the scan.
    auto foresee = [toRead](std::size_t i) {
      base::files::adviseReadSoon(toRead[i]->folder / ResultStore::fileName);
      base::files::adviseReadSoon(toRead[i]->folder / TranscriptStore::fileName);
    };
    documents = std::make_unique<DocumentReadAhead>(toRead.size(), std::move(read), 16,
                                                    DocumentReadAhead::readingThreads(), std::move(foresee));
  }

  // Rows written by other work between two batches are read again before the batch takes them.
  SQLResult<void> readStoredAgain(SQLiteConnection& db, const base::UUID& id) {
    auto rows = RecordRows::readRecords(db, SQLCondition("id = ?"), {stored::id(id)});
    if (!rows) return std::unexpected(rows.error());
    stored.erase(id);
    for (auto& row : rows->rows) stored.emplace(row.id, std::move(row));
    return {};
  }

  // Each record's hold-off is asked once per run, when the record is first met.
  bool skipped(const base::UUID& id) {
    auto found = skips.find(id);
    if (found == skips.end()) {
      auto decision =
          owner.store_->folders().holdOffs().change([&](HoldOffs& h) { return h.skip(id, scan.holdCount); });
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

  // Answers whether the record was derived and written (not left alone).
  SQLResult<bool> takeFolder(SQLiteConnection& db, const FoundRecording::Readable& found,
                             std::optional<std::size_t> readIndex) {
    const auto& id = found.details.id;
    if (active && id == *active) {
      seen.insert(id);
      return false;
    }
    if (skipped(id)) {
      seen.insert(id);
      return false;
    }
    if (!seen.insert(id).second) {
      ++outcome.duplicates;
      const bool first = owner.reportedDuplicates_.change([&](auto& ids) { return ids.insert(id).second; });
      // Store lines carry counts, flags and status codes only, so the line names no record.
      if (first) owner.log_->record({LogLevel::error, "storage.record_duplicate", {}});
      return false;
    }
    auto existing = stored.find(id);
    if (existing == stored.end()) {
      // A row that does not read is not among the stored rows, yet it holds the id: it is left
      // as it is, since inserting over it would fail this and every later run.
      auto taken = db.scalar("SELECT id FROM records WHERE id = ?", {stored::id(id)});
      if (!taken) return std::unexpected(taken.error());
      if (*taken) return false;
    }
    if (unchanged(id)) {
      // Its documents were not read, since the row drawn from them still holds: nothing to do.
      const bool holds = existing != stored.end() && !existing->second.deletedAt &&
                         existing->second.availability == RecordRow::Availability::present;
      // A row that changed after the scan asked is left for the next scan, which reads the folder.
      if (!holds) {
        ++outcome.skippedStale;
        return false;
      }
      RETURN_IF_FAILED(keepPlace(db, existing->second, found));
      return false;  // nothing derived
    }
    RecordDerivation::Inputs in;
    in.id = id;
    in.details = found.details;
    if (auto state = scan.states.find(id); state != scan.states.end()) in.state = state->second;
    if (auto old = scan.oldRecords.find(id); old != scan.oldRecords.end()) in.old = old->second;
    std::optional<std::vector<RecordStoreIndex::SpokenLine>> spoken;
    std::optional<RecordWords::Row> wordsRow;
    std::string readContents;
    if (readIndex && documents) {
      // Left for this run to read: the record's documents are held only while it is taken.
      auto read = documents->take(*readIndex);
      in.state = std::move(read.state);
      in.old = std::move(read.old);
      spoken = std::move(read.spoken);
      wordsRow = std::move(read.row);
      readContents = std::move(read.contents);
    }
    in.folder = found.folder;
    if (auto audio = scan.audioPresent.find(id); audio != scan.audioPresent.end()) in.audioPresent = audio->second;
    in.now = now;
    in.deviceID = deviceID;
    if (existing != stored.end()) in.existing = existing->second;
    in.markdownCopyOn = markdownCopyOn;
    // The documents read ahead are freed where they were read, once the record is written.
    struct GiveBack {
      DocumentReadAhead* to;
      RecordDerivation::Inputs& in;
      ~GiveBack() {
        if (to) to->giveBack(std::pair(std::move(in.state), std::move(in.old)));
      }
    } giveBack{readIndex ? documents.get() : nullptr, in};
    auto row = RecordDerivation::row(in, owner.transcripts_);

    if (existing == stored.end()) {
      ++outcome.adopted;
      RETURN_IF_FAILED(RecordRows::insertRecord(db, row));
      return followed(follow(db, row, in, std::move(spoken), wordsRow ? &*wordsRow : nullptr, readContents));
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
      if (same == old)
        return followed(follow(db, row, in, std::move(spoken), wordsRow ? &*wordsRow : nullptr, readContents));
    }
    RETURN_IF_FAILED(RecordRows::updateRecord(db, row));
    return followed(follow(db, row, in, std::move(spoken), wordsRow ? &*wordsRow : nullptr, readContents));
  }

  // A folder copied or moved elsewhere holds the same documents under a new stamp and path: the
  // row follows it there, and the new stamp is kept so the next scan knows it by that alone. Only
  // the path changed, which the run's last batch publishes: a library copied whole, all of it
  // moved, would otherwise be published as it grew, a snapshot of all of it each time.
  SQLResult<void> keepPlace(SQLiteConnection& db, RecordRow& row, const FoundRecording::Readable& found) {
    const auto& id = found.details.id;
    if (scan.sameContents.contains(id)) {
      const auto stamp = scan.stamps.find(id);
      const auto contents = scan.contents.find(id);
      if (stamp != scan.stamps.end() && contents != scan.contents.end())
        RETURN_IF_FAILED(StoreFolders::keepFolderStamp(db, id, stamp->second, contents->second));
    }
    const auto folder = RecordDerivation::standardised(found.folder).string();
    if (row.folderPath == folder) return {};
    ++outcome.moved;
    changedSincePublish = true;
    RETURN_IF_FAILED(db.run("UPDATE records SET folderPath = ? WHERE id = ?", {SQLValue(folder), stored::id(id)}));
    row.folderPath = folder;
    return {};
  }

  static SQLResult<bool> followed(SQLResult<void> done) {
    if (!done) return std::unexpected(done.error());
    return true;
  }

  // What follows a written row: its links and images, and its transcript's index entries.
  // `spoken`: the transcript's lines, when they were laid out ahead; `readContents`: what the
  // documents read ahead held, when the scan did not look.
  SQLResult<void> follow(SQLiteConnection& db, const RecordRow& row, const RecordDerivation::Inputs& in,
                         std::optional<std::vector<RecordStoreIndex::SpokenLine>> spoken,
                         const RecordWords::Row* wordsRow, const std::string& readContents) {
    const auto& details = in.details;
    const auto& state = in.state;
    if (auto stamp = scan.stamps.find(details.id); stamp != scan.stamps.end()) {
      const auto contents = scan.contents.find(details.id);
      RETURN_IF_FAILED(StoreFolders::keepFolderStamp(
          db, details.id, stamp->second, contents != scan.contents.end() ? contents->second : readContents));
    }
    const RecordStoreSpeakers speakers{deviceID, &appearances};
    RETURN_IF_FAILED(speakers.syncLinks(db, row, details, state, in.old, userName, now));
    RETURN_IF_FAILED(RecordStoreImages{deviceID}.syncImages(db, details.id, details, now));
    RETURN_IF_FAILED(owner.store_->shares().syncReceived(details.id, receivedBlock(details), db));
    const Transcript* transcript = state ? StateDocuments::transcriptIn(*state) : nullptr;
    if (!transcript || !RecordStoreIndex::needsEntries(row)) return {};
    auto people = RecordStoreIndex::peopleFor(db, *transcript);
    if (!people) return std::unexpected(people.error());
    if (!spoken) {
      spoken = RecordStoreIndex::spokenLines(*transcript, details.cuts, details.length.value);
      wordsRow = nullptr;  // made of the lines laid out ahead, if at all
    }
    auto turns = RecordStoreIndex::turns(*transcript, std::move(*spoken), *people);
    if (scan.unread.contains(details.id)) {
      // A record read by this run is indexed inside it: queued, the lines of every record of a
      // library adopted whole would wait in memory until the run ends. A new record's lines wait
      // for the end of the batch, written with the other new records' in one statement a table.
      ++indexedInRun;
      auto replaced = RecordStoreIndex::replace(db, details.id, turns, *row.transcriptUpdatedAt, true, wordsRow);
      if (documents) documents->giveBack(std::move(turns));
      return replaced;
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
        changedSincePublish = true;
        continue;
      }
      const auto availability = inLookedIn ? RecordRow::Availability::missing : RecordRow::Availability::unreachable;
      if (row.availability == availability) continue;
      changedSincePublish = true;
      RETURN_IF_FAILED(
          db.run("UPDATE records SET availability = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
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
  // Each batch is a step of its own on the store queue, so that work queued meanwhile (a window's
  // read, a person's edit) waits for one batch, not for a whole library.
  return inBatches(scan, active, userName, markdownCopyOn,
                   [&](const std::function<void()>& step) { store_->sync(step); });
}

void Reconciler::reconcileLater(RecordingStore::Scan scan, std::optional<base::UUID> active, std::string userName,
                                bool markdownCopyOn, std::function<void(const Outcome&)> done) {
  store_->async([this, scan = std::move(scan), active = std::move(active), userName = std::move(userName),
                 markdownCopyOn, done = std::move(done)] {
    const auto outcome =
        inBatches(scan, active, userName, markdownCopyOn, [](const std::function<void()>& step) { step(); });
    if (done) done(outcome);
  });
}

std::int64_t Reconciler::batchRecords(std::int64_t batch) const {
  // The first batch is small, so that a library being adopted shows its first records at once;
  // later ones grow, so that publishing the growing library costs little beside the writing.
  return std::min(firstBatchRecords << std::min<std::int64_t>(batch, 16), largestBatchRecords);
}

bool Reconciler::publishesBatch(const Run& run, bool first, bool last) const {
  if (first || last) return true;
  return run.writtenSincePublish * publishOnGrowthOfOnePartIn >= std::max<std::int64_t>(run.heldAtPublish, 1);
}

Reconciler::Outcome Reconciler::inBatches(const RecordingStore::Scan& scan, const std::optional<base::UUID>& active,
                                          const std::string& userName, bool markdownCopyOn, const OnQueue& onQueue) {
  const auto started = clock_->uptime();
  Run run{.owner = *this,
          .scan = scan,
          .active = active,
          .userName = userName,
          .markdownCopyOn = markdownCopyOn,
          .now = Timestamp::inLocalZone(clock_->now()),
          .deviceID = store_->deviceID()};
  onQueue([&] {
    store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      run.learnKnownSince(db);
      return false;
    });
  });
  run.readAhead();
  while (!run.finished && !run.outcome.failed) {
    if (stopping_) {
      run.outcome.failed = run.outcome.stopped = true;
      if (run.unpublished) onQueue([&] { store_->publish(); });
      break;
    }
    onQueue([&] { takeBatch(run); });
  }
  Outcome outcome;
  onQueue([&] { outcome = finish(run, started); });
  return outcome;
}

void Reconciler::takeBatch(Run& run) {
  const bool first = run.batches == 0;
  const auto limit = batchRecords(run.batches++);
  const auto& recordings = run.scan.recordings;
  if (first && run.writesALibrary) {
    store_->keepCachedUpTo(RecordStore::onePassCacheKibibytes);
    store_->keepTemporaryTablesInMemory(true);
  }
  bool last = false;
  bool publishes = false;
  const auto outcome = store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (first) {
      if (store_->wasCreated()) {
        auto reconciledAt = db.scalar("SELECT lastReconciledAt FROM store");
        run.neverReconciled = !reconciledAt || !*reconciledAt || !(*reconciledAt)->text();
      }
      run.peopleBefore = peopleCount(db);
      RETURN_IF_FAILED(run.readStored(db));
      if (run.writesALibrary) {
        RETURN_IF_FAILED(RecordStoreIndex::gatherUpTo(db, RecordStoreIndex::gatheredBytesOfALibrary));
        RETURN_IF_FAILED(RecordStoreIndex::holdMerges(db));
        // Listed first: the records' rows of `recordWords` follow the run.
        RETURN_IF_FAILED(RecordWords::defer(db));
      }
    }
    std::int64_t written = 0;
    for (; run.next < recordings.size() && written < limit; ++run.next) {
      const auto* readable = recordings[run.next].readable();
      if (!readable) continue;
      if (!first) RETURN_IF_FAILED(run.readStoredAgain(db, readable->details.id));
      auto took = run.takeFolder(db, *readable, run.readAt[run.next]);
      if (!took) return std::unexpected(took.error());
      if (*took) ++written;
    }
    RETURN_IF_FAILED(RecordStoreIndex::writeWaiting(db));
    run.writtenSincePublish += written;
    if (written > 0) run.changedSincePublish = true;
    last = run.next >= recordings.size();
    if (last) {
      if (!first) {
        // Rows may have changed since the first batch read them: the unseen ones are judged now.
        run.stored.clear();
        RETURN_IF_FAILED(run.readStored(db));
      }
      RETURN_IF_FAILED(run.settleUnseen(db));
    }
    RETURN_IF_FAILED(run.appearances.settle(db, run.deviceID, run.now));
    if (last) {
      if (run.writesALibrary) RETURN_IF_FAILED(RecordStoreIndex::gatherUpTo(db, RecordStoreIndex::gatheredBytes));
      RETURN_IF_FAILED(db.run("UPDATE store SET lastReconciledAt = ?", {stored::moment(run.now)}));
      run.peopleAfter = peopleCount(db);
      auto held = heldCount(db);
      if (!held) return std::unexpected(held.error());
      run.outcome.held = *held;
    }
    publishes = run.changedSincePublish && publishesBatch(run, first, last);
    return publishes;
  });
  run.outcome.failed = outcome == RecordStore::Outcome::failed;
  if (run.outcome.failed) {
    // The batches committed before this one are shown even so.
    if (run.unpublished) store_->publish();
    return;
  }
  if (publishes) run.changedSincePublish = false;
  run.unpublished = run.changedSincePublish;
  // A batch of a whole library frees what its documents, lines and index took; handed back now,
  // the next batch and the window's listing do not add theirs to it.
  if (run.writesALibrary) store_->handBackFreedMemory();
  if (publishes) {
    run.heldAtPublish = static_cast<std::int64_t>(run.stored.size()) + run.outcome.adopted;
    run.writtenSincePublish = 0;
  }
  run.finished = last && !run.outcome.failed;
}

Reconciler::Outcome Reconciler::finish(Run& run, base::Clock::Duration started) {
  auto& result = run.outcome;
  const auto& scan = run.scan;
  if (!result.failed && scan.holdCount)
    store_->folders().holdOffs().change([&](HoldOffs& h) { h.forgetReleases(*scan.holdCount); });
  result.isMigration = run.neverReconciled && !result.failed;
  result.peopleMade = result.failed ? 0 : run.peopleAfter - run.peopleBefore;
  result.toIndex = static_cast<std::int64_t>(run.toIndex.size()) + run.indexedInRun;

  const auto elapsed = std::chrono::duration<double, std::milli>(clock_->uptime() - started).count();
  log_->record({LogLevel::info,
                "storage.reconciled",
                {{"adopted", StoreLogValue::count(result.adopted)},
                 {"missing", StoreLogValue::count(result.markedMissing)},
                 {"found", StoreLogValue::count(result.foundAgain)},
                 {"revived", StoreLogValue::count(result.revived)},
                 {"refreshed", StoreLogValue::count(result.refreshed)},
                 {"moved", StoreLogValue::count(result.moved)},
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
  if (run.writesALibrary) {
    // The steps that follow the listing read the library's lines and full-text tables once more
    // (writeDeferredWords), which give the store its own cache back once they are done.
    store_->keepCachedUpTo(result.failed ? RecordStore::cacheKibibytes : RecordStore::stepCacheKibibytes);
    store_->keepTemporaryTablesInMemory(false);
  }
  // A run that read and indexed records itself wrote every page of them through the cache.
  if (run.indexedInRun > 0) store_->releaseCachedPages();
  if (!result.failed) writeDeferredWordsLater(run.indexedInRun >= packAfterRecords);
  return result;
}

namespace {

// How much a step after the listing writes: the rows of so many records, or so many pages of the
// full-text tables' merging held back while the library went in.
struct DeferredStep {
  std::int64_t records = 0;
  std::int64_t mergedPages = 0;
  // Told when the last rows are written ("storage.words_written") and when the merging is done
  // ("storage.index_merged"): the steps' ends, which the window's measurements are placed by.
  std::shared_ptr<StoreLog> log = nullptr;
};

// One step of writing the rows a library adopted whole was listed without, and then of the merging
// its full-text tables held back, each next step queued behind whatever came meanwhile, so that a
// window's read or a person's edit waits for one step and never for the whole library, and only
// once the keys of a search being typed pause (their searches would meet its commits). A failed
// step leaves the rest to the next reconciliation.
void writeDeferredWords(RecordStore* store, DeferredStep step, bool packAfterwards) {
  store->commitThroughLog();
  bool more = false;
  std::optional<marlowgate::LogCode> ended;  // the line telling that a kind of step has ended
  const auto outcome = store->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto rowless = RecordWords::deferred(db);
    if (!rowless) return std::unexpected(rowless.error());
    if (!*rowless) {
      auto merging = RecordStoreIndex::mergeHeldStep(db, step.mergedPages);
      if (!merging) return std::unexpected(merging.error());
      more = *merging;
      if (!more) ended = marlowgate::LogCode("storage.index_merged");
      return false;
    }
    // As in the run's batches: each step's rows reach each table as one segment.
    RETURN_IF_FAILED(RecordStoreIndex::gatherUpTo(db, RecordStoreIndex::gatheredBytesOfALibrary));
    auto left = RecordWords::writeDeferred(db, step.records);
    if (!left) return std::unexpected(left.error());
    if (!*left) ended = marlowgate::LogCode("storage.words_written");
    more = true;  // more rows, or the merging held back
    RETURN_IF_FAILED(RecordStoreIndex::gatherUpTo(db, RecordStoreIndex::gatheredBytes));
    return false;  // the library's lists do not show these tables
  });
  // What the step read and wrote, and what the window freed meanwhile as it listed the library,
  // is handed back before the next: the steps run for as long as the listing took.
  store->releaseCachedPages();
  if (outcome != RecordStore::Outcome::failed && ended && step.log) step.log->record({LogLevel::info, *ended, {}});
  if (outcome != RecordStore::Outcome::failed && more) {
    store->asyncWhenKeysPause([=] { writeDeferredWords(store, step, packAfterwards); });
    return;
  }
  store->commitThroughJournal();
  store->keepCachedUpTo(RecordStore::cacheKibibytes);
  if (outcome != RecordStore::Outcome::failed && packAfterwards) store->packLater();
}

}  // namespace

void Reconciler::writeDeferredWordsLater(bool packAfterwards) {
  RecordStore* store = store_.get();  // the queue runs this before the store goes
  const DeferredStep step{deferredWordsAStep, mergedPagesAStep, log_};
  store->asyncWhenKeysPause([=] { writeDeferredWords(store, step, packAfterwards); });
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

void Reconciler::stop() { stopping_ = true; }

void Reconciler::holdOff(const std::vector<base::UUID>& ids) { store_->folders().holdOff(ids); }

void Reconciler::releaseHoldOff(const std::vector<base::UUID>& ids) {
  store_->folders().releaseHoldOff(ids);
  store_->waitForWrites();  // the handler has run when this returns
}

std::int64_t Reconciler::holdCount() const { return store_->folders().holdCount(); }

}  // namespace tallowmere
