#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>

#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/SearchHit.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/Shares/RecordReceived.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {
namespace {

using Availability = RecordRow::Availability;

// A library of record folders on disk; a scan lists the folders that are there now, as the
// folder walk would, with the details each folder holds.
class ReconcilerTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    std::filesystem::create_directories(library());
    reconciler_ = std::make_unique<Reconciler>(store_, log_, clock_, transcripts_);
  }

  std::filesystem::path library() const { return folder_ / "Recordings"; }

  // Makes (or rewrites) a record folder.
  void put(int n, const std::string& title = "Meeting",
           RecordingDetails::State state = RecordingDetails::State::finished,
           const std::vector<std::string>& attendees = {}) {
    RecordingDetails d;
    d.id = uuid(n);
    d.createdAt = at(100 + n);
    d.updatedAt = at(200 + n);
    d.startedAt = at(100 + n);
    d.state = state;
    d.endReason = RecordingDetails::EndReason::finished;
    d.title = title;
    for (std::size_t i = 0; i < attendees.size(); ++i) {
      RecordingDetails::Attendee a;
      a.id = uuid(300 + static_cast<int>(i));
      a.createdAt = at(1);
      a.updatedAt = at(1);
      a.name = attendees[i];
      if (!a.name.empty()) d.attendees.push_back(a);
    }
    const auto name = "record-" + std::to_string(n);
    std::filesystem::create_directories(library() / name);
    folders_[name] = d;
  }
  void removeFolder(int n) {
    const auto name = "record-" + std::to_string(n);
    std::filesystem::remove_all(library() / name);
    folders_.erase(name);
  }
  RecordingStore::Scan scan() const {
    RecordingStore::Scan s;
    s.lookedIn = {{library(), true}};
    for (const auto& [name, details] : folders_) {
      if (!std::filesystem::exists(library() / name)) continue;
      s.recordings.push_back({FoundRecording::Readable{details, library() / name}});
      s.audioPresent[details.id] = true;
    }
    return s;
  }
  Reconciler::Outcome reconcile(const RecordingStore::Scan& s, std::optional<base::UUID> active = std::nullopt) {
    return reconciler_->reconcile(s, active, "Ada", false);
  }
  RecordRow row(int n) {
    for (auto& r : store_->allRecords())
      if (r.id == uuid(n)) return r;
    ADD_FAILURE() << "no row " << n;
    return {};
  }
  std::int64_t rowCount() { return stored::readWhole(*value("SELECT count(*) FROM records")).value_or(-1); }
  // The link of the record's attendee uuid(300 + index), live or not, by its deletedAt text.
  std::optional<std::string> attendeeLinkDeletedAt(int index) {
    auto v = value("SELECT deletedAt FROM recordPeople WHERE attendeeID = ?", {stored::id(uuid(300 + index))});
    return v && v->text() ? std::optional<std::string>(*v->text()) : std::nullopt;
  }
  std::map<std::string, RecordingDetails> folders_;
  OwnWrites ownWrites_{*clock_};
  base::FileLocks locks_;
  TranscriptStore transcripts_{ownWrites_, *clock_, locks_};
  std::unique_ptr<Reconciler> reconciler_;
};

TEST_F(ReconcilerTest, LibraryAdoptedChangedRemovedAndBroughtBack) {
  put(1, "One");
  put(2, "Two");
  put(3, "Three");
  auto first = reconcile(scan());
  EXPECT_EQ(first.adopted, 3);
  EXPECT_TRUE(first.isMigration);
  EXPECT_EQ(log_->value("storage.migrated", "records"), StoreLogValue::count(3));
  EXPECT_FALSE(first.failed);
  EXPECT_EQ(log_->count("storage.migrated"), 1);
  EXPECT_EQ(rowCount(), 3);

  // A store-only column set by other work survives the next derivation.
  exec("UPDATE records SET seriesID = ?, indexedAt = ? WHERE id = ?",
       {stored::id(uuid(90)), stored::moment(at(5)), stored::id(uuid(1))});
  put(1, "One, renamed");
  removeFolder(2);
  auto second = reconcile(scan());
  EXPECT_EQ(second.adopted, 0);
  EXPECT_FALSE(second.isMigration);
  EXPECT_EQ(second.refreshed, 2);
  EXPECT_EQ(second.markedMissing, 1);
  EXPECT_EQ(row(1).title, "One, renamed");
  EXPECT_EQ(row(1).seriesID, uuid(90));
  EXPECT_EQ(row(1).indexedAt, at(5));
  EXPECT_EQ(row(2).availability, Availability::missing);
  EXPECT_FALSE(row(2).isDeleted());
  EXPECT_EQ(rowCount(), 3);

  // The same scan again: nothing newly missing.
  auto third = reconcile(scan());
  EXPECT_EQ(third.markedMissing, 0);

  put(2, "Two");
  auto back = reconcile(scan());
  EXPECT_EQ(back.foundAgain, 1);
  EXPECT_EQ(row(2).availability, Availability::present);
  EXPECT_EQ(rowCount(), 3);
}

TEST_F(ReconcilerTest, RowsNotFoundBecomeMissingOrUnreachableByWhereTheyLived) {
  put(1);
  put(2);
  reconcile(scan());
  // Record 2's row claims a folder in a recordings folder this scan did not look in.
  exec("UPDATE records SET folderPath = ? WHERE id = ?",
       {(folder_ / "Elsewhere" / "record-2").string(), stored::id(uuid(2))});
  removeFolder(1);
  removeFolder(2);
  auto outcome = reconcile(scan());
  EXPECT_EQ(outcome.markedMissing, 1);
  EXPECT_EQ(row(1).availability, Availability::missing);
  EXPECT_EQ(row(2).availability, Availability::unreachable);
  EXPECT_EQ(rowCount(), 2);
}

TEST_F(ReconcilerTest, DiscardedRecordingIsTombstonedAndRevivedWithExactlyItsLinks) {
  put(1, "Live", RecordingDetails::State::recording, {"Ada", "Grace", "Linus"});
  reconcile(scan());
  EXPECT_EQ(store_->links(uuid(1)).size(), 3u);
  // Linus leaves the meeting's list while it runs: his link goes on its own, earlier.
  clock_->advance(std::chrono::seconds(10));
  put(1, "Live", RecordingDetails::State::recording, {"Ada", "Grace", ""});
  reconcile(scan());
  const auto linusGone = attendeeLinkDeletedAt(2);
  ASSERT_TRUE(linusGone);

  clock_->advance(std::chrono::seconds(10));
  removeFolder(1);
  auto gone = reconcile(scan());
  EXPECT_EQ(gone.discardedRemoved, 1);
  ASSERT_TRUE(row(1).isDeleted());
  EXPECT_EQ(attendeeLinkDeletedAt(0), row(1).deletedAt->text());
  EXPECT_EQ(attendeeLinkDeletedAt(1), row(1).deletedAt->text());
  EXPECT_EQ(log_->count("storage.discarded_row_removed"), 1);

  clock_->advance(std::chrono::seconds(10));
  put(1, "Live", RecordingDetails::State::finished, {"Ada", "Grace", ""});
  auto back = reconcile(scan());
  EXPECT_EQ(back.revived, 1);
  EXPECT_FALSE(row(1).isDeleted());
  EXPECT_EQ(attendeeLinkDeletedAt(0), std::nullopt);
  EXPECT_EQ(attendeeLinkDeletedAt(1), std::nullopt);
  EXPECT_EQ(attendeeLinkDeletedAt(2), linusGone);
  EXPECT_EQ(stored::readWhole(*value("SELECT count(*) FROM recordPeople")), 3);  // the same rows, none made
  EXPECT_EQ(rowCount(), 1);
}

TEST_F(ReconcilerTest, ActiveRecordingHeldRecordsAndDuplicatesAreLeftAlone) {
  put(1, "Before");
  put(2, "Before");
  reconcile(scan());
  put(1, "After");
  put(2, "After");
  put(3, "New");
  reconciler_->holdOff({uuid(2)});
  auto s = scan();
  s.holdCount = reconciler_->holdCount();
  // Record 2 twice: its hold-off is asked once.
  s.recordings.push_back(s.recordings[1]);
  auto outcome = reconcile(s, uuid(3));
  EXPECT_EQ(outcome.skippedHeld, 1);
  EXPECT_EQ(outcome.adopted, 0);
  EXPECT_EQ(outcome.refreshed, 1);
  EXPECT_EQ(row(2).title, "Before");
  EXPECT_EQ(rowCount(), 2);  // the active recording gets no row

  // The scan that began before the release is stale for the record; a later one takes it.
  int released = 0;
  store_->onHoldReleased([&] { ++released; });
  reconciler_->releaseHoldOff({uuid(2)});
  EXPECT_EQ(released, 1);
  auto stale = reconcile(s);
  EXPECT_EQ(stale.skippedStale, 1);
  EXPECT_EQ(row(2).title, "Before");
  auto fresh = scan();
  fresh.holdCount = reconciler_->holdCount();
  fresh.recordings.push_back(fresh.recordings[1]);
  auto later = reconcile(fresh);
  EXPECT_EQ(later.skippedStale, 0);
  EXPECT_EQ(row(2).title, "After");
  EXPECT_EQ(later.duplicates, 1);
  reconcile(fresh);
  EXPECT_EQ(log_->count("storage.record_duplicate"), 1);
}

// A program quitting stops the run under way before its next batch: the batches committed stay,
// each row whole, and the run does not count as a reconciliation of the library.
TEST_F(ReconcilerTest, AStoppedRunEndsBeforeItsNextBatchLeavingWholeRows) {
  struct Case {
    const char* name;
    std::optional<int> stopAtPublish;  // the publish (1 = the first batch's) that stops the run
    std::int64_t rows;
  };
  const Case cases[] = {
      {"stopped before it begins", 0, 0},
      {"stopped by its first batch", 1, 4},
      {"stopped by its second batch", 2, 12},
      {"never stopped", std::nullopt, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A store and a library of its own.
    reconciler_.reset();
    store_.reset();
    for (const auto& file : std::filesystem::directory_iterator(folder_.path()))
      std::filesystem::remove_all(file.path());
    folders_.clear();
    SetUp();
    reconciler_->firstBatchRecords = 4;
    reconciler_->publishOnGrowthOfOnePartIn = 1000;  // every batch publishes
    for (int n = 1; n <= 40; ++n) put(n, "Meeting " + std::to_string(n));
    int published = 0;
    store_->onChange([&](const RecordStoreSnapshot&) {
      if (c.stopAtPublish && ++published == *c.stopAtPublish) reconciler_->stop();
    });
    if (c.stopAtPublish == 0) reconciler_->stop();

    auto outcome = reconcile(scan());
    const bool stopped = c.stopAtPublish.has_value();
    EXPECT_EQ(outcome.stopped, stopped);
    EXPECT_EQ(outcome.failed, stopped);
    EXPECT_EQ(outcome.adopted, c.rows);
    EXPECT_EQ(rowCount(), c.rows);
    // What was committed is shown, and every row written is the whole of its record.
    EXPECT_EQ(static_cast<std::int64_t>(store_->snapshot().records.size()), c.rows);
    for (const auto& r : store_->allRecords()) {
      const auto n = std::find_if(folders_.begin(), folders_.end(), [&](const auto& f) { return f.second.id == r.id; });
      ASSERT_NE(n, folders_.end());
      EXPECT_EQ(r.title, n->second.title);
      EXPECT_EQ(r.availability, Availability::present);
    }
    EXPECT_EQ(value("SELECT lastReconciledAt FROM store")->text() != nullptr, !stopped);
  }
}

TEST_F(ReconcilerTest, FailingRunStoresNothing) {
  put(1, "One");
  put(3, "Three");
  reconcile(scan());
  const std::string lastBefore = *value("SELECT lastReconciledAt FROM store")->text();
  // The update of record 3 fails after record 2 was adopted in the same run.
  exec(
      "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN NEW.title = 'Refused' BEGIN SELECT RAISE(ABORT, "
      "'no'); END");
  put(2, "Fine");
  put(3, "Refused");
  removeFolder(1);
  clock_->advance(std::chrono::seconds(5));
  auto outcome = reconcile(scan());
  EXPECT_TRUE(outcome.failed);
  EXPECT_FALSE(outcome.isMigration);
  EXPECT_EQ(outcome.adopted, 1);  // counted before the error, stored nowhere
  EXPECT_EQ(rowCount(), 2);
  EXPECT_EQ(row(3).title, "Three");
  EXPECT_EQ(row(1).availability, Availability::present);
  EXPECT_EQ(*value("SELECT lastReconciledAt FROM store")->text(), lastBefore);
  EXPECT_EQ(log_->count("storage.store_write_failed"), 1);
  EXPECT_EQ(log_->count("storage.reconciled"), 2);
}

TEST_F(ReconcilerTest, ARowThatDoesNotReadIsLeftAsItIsAndTheRestOfTheLibraryStillReconciles) {
  // Each case damages one column of its own record's row, so that the row no longer reads.
  const std::vector<std::string> damages{"UPDATE records SET state = 'archived' WHERE id = ?",
                                         "UPDATE records SET startedAt = 'yesterday' WHERE id = ?",
                                         "UPDATE records SET availability = NULL, deletedAt = 'x' WHERE id = ?"};
  auto raw = [&](int n) {
    return value(
        "SELECT quote(state) || quote(startedAt) || quote(availability) || quote(deletedAt) || quote(updatedAt) FROM "
        "records WHERE id = ?",
        {stored::id(uuid(n))});
  };
  for (std::size_t i = 0; i < damages.size(); ++i) {
    SCOPED_TRACE(damages[i]);
    const int damaged = 10 * static_cast<int>(i + 1);
    put(damaged, "Damaged");
    put(damaged + 1, "Kept");
    ASSERT_FALSE(reconcile(scan()).failed);
    exec(damages[i], {stored::id(uuid(damaged))});
    const auto before = raw(damaged);
    const auto rowsBefore = rowCount();

    clock_->advance(std::chrono::seconds(60));
    put(damaged, "Damaged, renamed");
    put(damaged + 1, "Kept, renamed");
    put(damaged + 2, "New");
    auto outcome = reconcile(scan());
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.adopted, 1);
    EXPECT_EQ(row(damaged + 1).title, "Kept, renamed");
    EXPECT_EQ(row(damaged + 2).title, "New");
    EXPECT_EQ(rowCount(), rowsBefore + 1);
    EXPECT_EQ(raw(damaged), before);
  }
}

TEST_F(ReconcilerTest, UnchangedFoldersLeaveTheirRowsUnwritten) {
  put(1, "One", RecordingDetails::State::finished, {"Ada"});
  put(2, "Two");
  reconcile(scan());
  const auto before = store_->allRecords();
  const auto changesBefore = value("SELECT total_changes()");

  clock_->advance(std::chrono::seconds(60));
  auto again = reconcile(scan());
  EXPECT_EQ(again.refreshed, 2);
  EXPECT_EQ(store_->allRecords(), before);
  // Only the store row's reconciliation time was written.
  EXPECT_EQ(
      stored::readWhole(*value("SELECT total_changes()")).value_or(0) - stored::readWhole(*changesBefore).value_or(0),
      1);

  put(2, "Two, renamed");
  clock_->advance(std::chrono::seconds(60));
  reconcile(scan());
  EXPECT_EQ(row(1).updatedAt, before[0].id == uuid(1) ? before[0].updatedAt : before[1].updatedAt);
  EXPECT_EQ(row(2).title, "Two, renamed");
  EXPECT_GT(row(2).updatedAt.millisecondsSince1970, row(1).updatedAt.millisecondsSince1970);
}

// Each snapshot reads the whole library: a run over folders the store already has as they are (a
// scan asked while the launch's adoption ran, taken after it) publishes none, and one that moves
// or loses a row publishes it.
TEST_F(ReconcilerTest, ARunPublishesASnapshotOnlyWhenItChangedARow) {
  enum class Change { none, folderMoved, folderRemoved };
  const std::pair<Change, int> cases[] = {{Change::none, 0}, {Change::folderMoved, 1}, {Change::folderRemoved, 1}};
  int snapshots = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++snapshots; });
  for (const auto& [change, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(change));
    put(1, "One");
    put(2, "Two");
    ASSERT_FALSE(reconcile(scan()).failed);
    auto s = scan();
    s.unchanged = {uuid(1), uuid(2)};  // both stamps as the store keeps them
    if (change == Change::folderMoved)
      std::get<FoundRecording::Readable>(s.recordings[0].value).folder = library() / "moved";
    if (change == Change::folderRemoved) {
      s.recordings.erase(s.recordings.begin());
      s.unchanged.erase(uuid(1));
    }
    store_->waitForWrites();
    snapshots = 0;
    const auto outcome = reconcile(s);
    store_->waitForWrites();
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.refreshed, 0);
    EXPECT_EQ(snapshots, expected);
    EXPECT_EQ(outcome.moved, change == Change::folderMoved ? 1 : 0);
    EXPECT_EQ(outcome.markedMissing, change == Change::folderRemoved ? 1 : 0);
  }
}

// A completed transcription whose transcript, updated at `updated`, has voice 1 say `words`.
TranscriptionState transcribed(int record, std::int64_t updated, const std::string& words) {
  TranscriptionResult result;
  result.id = uuid(500 + record);
  result.recordingID = uuid(record);
  result.updatedAt = at(updated);
  result.state = TranscriptionResult::State::complete;
  Transcript transcript;
  transcript.id = uuid(600 + record);
  transcript.recordingID = uuid(record);
  transcript.updatedAt = at(updated);
  Transcript::Voice voice;
  voice.id = uuid(650);
  voice.number = 1;
  transcript.voices = {voice};
  transcript.turns = {{uuid(650), marlowgate::Seconds(3), marlowgate::Seconds(5), words}};
  return {TranscriptionState::Complete{result, transcript}};
}

TEST_F(ReconcilerTest, NewerTranscriptsAreIndexedAfterTheRunWithASecondSnapshot) {
  int snapshots = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++snapshots; });
  put(1, "One");
  put(2, "Two");
  auto s = scan();
  s.states[uuid(1)] = transcribed(1, 400, "the budget talk");

  auto first = reconcile(s);
  store_->waitForWrites();
  EXPECT_EQ(first.toIndex, 1);
  EXPECT_EQ(snapshots, 2);
  EXPECT_EQ(store_->index().search("budget"), (std::vector<SearchHit>{{uuid(1), 3}}));
  EXPECT_EQ(row(1).indexedAt, at(400));

  // Unchanged: nothing is queued, one snapshot.
  EXPECT_EQ(reconcile(s).toIndex, 0);
  store_->waitForWrites();
  EXPECT_EQ(snapshots, 3);

  s.states[uuid(1)] = transcribed(1, 401, "the forecast talk");
  EXPECT_EQ(reconcile(s).toIndex, 1);
  store_->waitForWrites();
  EXPECT_TRUE(store_->index().search("budget").empty());
  EXPECT_EQ(store_->index().search("forecast").size(), 1u);
}

// Held back until its voice is named.
TranscriptionState heldForNames(int record) {
  auto state = transcribed(record, 400, "the budget talk");
  std::get<TranscriptionState::Complete>(state.value).transcript->heldAt = at(400);
  return state;
}

// The count of transcripts waiting for names is the whole library's after every run, folders the
// scan passed over as unchanged included; a record whose folder is gone cannot be named.
TEST_F(ReconcilerTest, TheHeldCountIsTheWholeLibrarysAfterEveryRun) {
  for (int n = 1; n <= 3; ++n) put(n);
  auto s = scan();
  s.states[uuid(1)] = heldForNames(1);
  s.states[uuid(2)] = heldForNames(2);
  s.states[uuid(3)] = transcribed(3, 400, "the budget talk");
  EXPECT_EQ(reconcile(s).held, 2);

  auto unchanged = scan();
  for (int n = 1; n <= 3; ++n) unchanged.unchanged.insert(uuid(n));
  EXPECT_EQ(reconcile(unchanged).held, 2);

  auto named = unchanged;
  named.unchanged.erase(uuid(2));
  named.states[uuid(2)] = transcribed(2, 500, "the budget talk");
  EXPECT_EQ(reconcile(named).held, 1);

  removeFolder(1);
  auto gone = scan();
  for (int n = 2; n <= 3; ++n) gone.unchanged.insert(uuid(n));
  EXPECT_EQ(reconcile(gone).held, 0);
}

TEST_F(ReconcilerTest, QueuedEntriesNeverReplaceThoseOfATranscriptAppliedMeanwhile) {
  put(1, "One");
  auto s = scan();
  s.states[uuid(1)] = transcribed(1, 400, "the budget talk");

  // Hold the store queue so that a newer transcript is applied between the run and its index work.
  std::promise<void> gate;
  auto opened = gate.get_future().share();
  store_->async([opened] { opened.wait(); });
  std::optional<Reconciler::Outcome> outcome;
  reconciler_->reconcileLater(s, std::nullopt, "Ada", false, [&](const Reconciler::Outcome& o) { outcome = o; });
  store_->async([&] {
    store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordStoreIndex::replace(db, uuid(1), {{1, "voice:1", "the newest words"}}, at(600)); !done)
        return std::unexpected(done.error());
      return false;
    });
  });
  gate.set_value();
  store_->waitForWrites();  // the run has queued its index work by now
  store_->waitForWrites();

  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->toIndex, 1);
  EXPECT_EQ(store_->index().search("newest").size(), 1u);
  EXPECT_TRUE(store_->index().search("budget").empty());
  EXPECT_EQ(row(1).indexedAt, at(600));
}

TEST_F(ReconcilerTest, ImagesAndReceivedColumnsFollowTheDetails) {
  put(1, "One");
  RecordingDetails::Image image;
  image.id = uuid(800);
  image.fileName = "a.png";
  image.createdAt = at(5);
  folders_["record-1"].images = {image};
  reconcile(scan());
  ASSERT_EQ(store_->images(uuid(1)).size(), 1u);
  EXPECT_EQ(store_->images(uuid(1))[0].fileName, "a.png");

  folders_["record-1"].images.clear();
  folders_["record-1"].received =
      RecordingDetails::Received{"Grace", at(7), RecordingDetails::Received::How::ongoing, uuid(900), uuid(901)};
  reconcile(scan());
  EXPECT_EQ(store_->shares().received(uuid(1)),
            (RecordReceived{uuid(900), uuid(901), at(7), ReceivedHow::ongoing, std::string("Grace")}));
  EXPECT_TRUE(store_->images(uuid(1)).empty());
  EXPECT_TRUE(value("SELECT deletedAt FROM images WHERE id = ?", {stored::id(uuid(800))})->text());
}

TEST_F(ReconcilerTest, FoldersFoundUnchangedLeaveTheirRowsAloneAndOthersKeepTheirStamps) {
  put(1, "One");
  put(2, "Two");
  auto s = scan();
  s.stamps = {{uuid(1), "stamp one"}, {uuid(2), "stamp two"}};
  reconcile(s);
  auto stampOf = [&](int n) {
    auto v = value("SELECT stamp FROM folderStamps WHERE recordID = ?", {stored::id(uuid(n))});
    return v && v->text() ? *v->text() : std::string("none");
  };
  EXPECT_EQ(stampOf(1), "stamp one");
  EXPECT_EQ(stampOf(2), "stamp two");

  // Record 1's folder was not read: what its details say now is not looked at.
  put(1, "One, renamed");
  put(2, "Two, renamed");
  s = scan();
  s.stamps = {{uuid(1), "stamp one"}, {uuid(2), "stamp two, later"}};
  s.unchanged = {uuid(1)};
  auto outcome = reconcile(s);
  EXPECT_EQ(outcome.skippedStale, 0);
  EXPECT_EQ(outcome.markedMissing, 0);
  EXPECT_EQ(row(1).title, "One");
  EXPECT_EQ(row(2).title, "Two, renamed");
  EXPECT_EQ(stampOf(2), "stamp two, later");

  // A row that is no longer what the scan was told cannot be drawn from a folder that was not
  // read: it waits for the next scan, which is asked for.
  exec("UPDATE records SET availability = 'missing' WHERE id = ?", {stored::id(uuid(1))});
  outcome = reconcile(s);
  EXPECT_EQ(outcome.skippedStale, 1);
  EXPECT_EQ(outcome.foundAgain, 0);
  EXPECT_EQ(row(1).availability, Availability::missing);
}

// A scan taken while an earlier run was still writing reads folders the store did not know yet. Once
// that run has drawn a settled row from a folder at the stamp the scan saw, the later run leaves
// the row alone: the folder holds nothing new. A folder whose stamp moved on, or whose row is not
// settled, is drawn again.
TEST_F(ReconcilerTest, FoldersSettledSinceTheScanBeganAreLeftAlone) {
  struct Case {
    const char* name;
    const char* stampSeen;  // by the later scan
    const char* rowState;
    std::int64_t refreshed;
    const char* title;
  };
  const Case cases[] = {
      {"settled at the stamp seen", "as read", "named", 0, "One"},
      {"stamp moved on since", "written again", "named", 1, "One, renamed"},
      {"same stamp, row not settled", "as read", "waiting", 1, "One, renamed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM folderStamps");
    exec("DELETE FROM records");
    put(1, "One");
    auto earlier = scan();
    earlier.stamps = {{uuid(1), "as read"}};
    reconcile(earlier);
    exec("UPDATE records SET state = ?, transcriptUpdatedAt = createdAt, indexedAt = createdAt WHERE id = ?",
         {SQLValue(std::string(c.rowState)), stored::id(uuid(1))});

    put(1, "One, renamed");  // what a read of the folder would find
    auto later = scan();
    later.stamps = {{uuid(1), c.stampSeen}};
    const auto outcome = reconcile(later);
    EXPECT_EQ(outcome.refreshed, c.refreshed);
    EXPECT_EQ(outcome.skippedStale, 0);
    EXPECT_EQ(row(1).title, c.title);
  }
}

TEST_F(ReconcilerTest, OnlyRowsHoldingAllTheirFoldersSayAreSettled) {
  struct Case {
    const char* name;
    const char* change;  // run on the record's row
    bool markdownCopyOn;
    bool settled;
  };
  const Case cases[] = {
      {"named and indexed", "UPDATE records SET state = 'named' WHERE id = ?", false, true},
      {"transcribed and indexed", "UPDATE records SET state = 'transcribed' WHERE id = ?", false, true},
      {"held for naming", "UPDATE records SET state = 'held' WHERE id = ?", false, false},
      {"waiting", "UPDATE records SET state = 'waiting' WHERE id = ?", false, false},
      {"deleted", "UPDATE records SET deletedAt = createdAt WHERE id = ?", false, false},
      {"missing", "UPDATE records SET availability = 'missing' WHERE id = ?", false, false},
      {"indexed from an older transcript", "UPDATE records SET indexedAt = createdAt WHERE id = ?", false, false},
      {"awaiting a user-name rewrite", "UPDATE records SET userNameStale = 1 WHERE id = ?", false, false},
      {"Markdown copies on, no copy state", "UPDATE records SET markdownState = NULL WHERE id = ?", true, false},
      {"Markdown copies on, copy written", "UPDATE records SET markdownState = 'written' WHERE id = ?", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM folderStamps");
    exec("DELETE FROM records");
    auto settled = recordRow(1, 500);
    settled.transcriptUpdatedAt = at(700);
    settled.indexedAt = at(700);
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, settled); !done) return std::unexpected(done.error());
      if (auto done = StoreFolders::keepFolderStamp(db, uuid(1), "as read", "what it held"); !done)
        return std::unexpected(done.error());
      return false;
    });
    exec(c.change, {stored::id(uuid(1))});
    const auto stamps = store_->folders().settledFolderStamps(c.markdownCopyOn);
    const std::map<base::UUID, FolderStamp::Known> asRead{{uuid(1), {"as read", "what it held"}}};
    EXPECT_EQ(stamps, c.settled ? asRead : decltype(asRead)());
  }
}

TEST(HoldOffsTest, HoldsReleasesAndStamps) {
  HoldOffs h;
  h.hold({});
  EXPECT_EQ(h.count, 0);
  EXPECT_FALSE(h.release({}));
  EXPECT_EQ(h.count, 0);

  const auto a = uuid(1);
  const auto b = uuid(2);
  h.hold({a});
  h.hold({a});
  EXPECT_EQ(h.skip(a, 2), HoldSkip::held);
  EXPECT_FALSE(h.release({a}));  // one hold still outstanding
  EXPECT_EQ(h.released[a], 3);
  EXPECT_EQ(h.skip(a, 3), HoldSkip::held);
  EXPECT_TRUE(h.release({a, b}));  // frees a, which was passed over while held
  EXPECT_EQ(h.released[a], 4);
  EXPECT_EQ(h.released[b], 4);  // released without a hold: stamped all the same

  struct Case {
    std::optional<std::int64_t> scanCount;
    std::optional<HoldSkip> expected;
  };
  for (const auto& c : std::vector<Case>{{std::nullopt, HoldSkip::stale}, {3, HoldSkip::stale}, {4, std::nullopt}}) {
    EXPECT_EQ(h.skip(a, c.scanCount), c.expected) << c.scanCount.value_or(-1);
  }
  h.forgetReleases(4);
  EXPECT_EQ(h.skip(a, std::nullopt), std::nullopt);
  EXPECT_FALSE(h.release({b}));  // b was never passed over
}

}  // namespace
}  // namespace tallowmere::testing
