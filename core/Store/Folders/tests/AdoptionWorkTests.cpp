// How much the store does per record as a library grows. Counted, never timed: the statements the
// connection runs and the steps of SQLite's virtual machine, which grow with every row a statement
// walks. A lookup that walks all of a person's links, or a sort of them for every new link, shows as
// steps per record that grow with the library.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {
namespace {

struct AdoptionWork {
  std::uint64_t statements = 0;
  std::uint64_t steps = 0;
};

int countAdoptionStep(void* work) {
  ++static_cast<AdoptionWork*>(work)->steps;
  return 0;  // never interrupts
}

int countAdoptionStatement(unsigned, void* work, void*, void*) {
  ++static_cast<AdoptionWork*>(work)->statements;
  return 0;
}

enum class AdoptedPeople { recurring, spread };

// Where a record's documents come from: handed in with the scan, or left unread by a launch scan
// for the run to read from the folder as it takes the record.
enum class AdoptedDocuments { inTheScan, readByTheRun };

struct AdoptedLibrary {
  AdoptedPeople people;
  AdoptedDocuments documents = AdoptedDocuments::inTheScan;
};

// A library whose records each have four attendees, two named voices among them, and the user
// speaking. Recurring: the same four people in every record, as a team's weekly meeting. Spread:
// four people of their own in each record.
class AdoptionWorkTest : public StoreFixture, public ::testing::WithParamInterface<AdoptedLibrary> {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    std::filesystem::create_directories(folder_ / "Recordings");
    reconciler_ = std::make_unique<Reconciler>(store_, log_, clock_, transcripts_);
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      sqlite3_progress_handler(db.handle(), 1, countAdoptionStep, &work_);
      sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, countAdoptionStatement, &work_);
      return false;
    });
  }
  void TearDown() override {
    reconciler_.reset();
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
      sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
      return false;
    });
  }

  std::vector<std::string> attendeesOf(int n, AdoptedPeople people) const {
    if (people == AdoptedPeople::recurring) return {"Ada Lovelace", "Grace Hopper", "Alan Turing", "Edsger Dijkstra"};
    std::vector<std::string> names;
    for (int i = 1; i <= 4; ++i) names.push_back("Guest " + std::to_string(n) + "-" + std::to_string(i));
    return names;
  }

  // Adds records first..last to the library on disk (as the scan would report them).
  // Thirty records to adopt, in batches and steps small enough that the work after their listing
  // takes many turns of the store's queue.
  void addThirtyRecordsAdoptedInSmallSteps() {
    reconciler_->packAfterRecords = 20;
    reconciler_->deferredWordsAStep = 8;
    reconciler_->firstBatchRecords = 4;
    reconciler_->largestBatchRecords = 4;
    reconciler_->mergedPagesAStep = 2;
    addRecords(1, 30, AdoptedPeople::recurring, AdoptedDocuments::readByTheRun);
    scan_.lookedIn = {{folder_ / "Recordings", false}};
  }
  void addRecords(int first, int last, AdoptedPeople people, AdoptedDocuments documents = AdoptedDocuments::inTheScan,
                  int rounds = 1) {
    for (int n = first; n <= last; ++n) {
      const auto names = attendeesOf(n, people);
      RecordingDetails d;
      d.id = uuid(n);
      d.createdAt = at(100'000 + n * 3600);
      d.updatedAt = d.createdAt;
      d.startedAt = d.createdAt;
      d.state = RecordingDetails::State::finished;
      d.endReason = RecordingDetails::EndReason::finished;
      d.length = marlowgate::Seconds(1800);
      d.title = "Weekly " + std::to_string(n);
      for (std::size_t i = 0; i < names.size(); ++i) {
        RecordingDetails::Attendee a;
        a.id = uuid(1'000'000 + n * 10 + static_cast<int>(i));
        a.createdAt = d.createdAt;
        a.updatedAt = d.createdAt;
        a.name = names[i];
        d.attendees.push_back(a);
      }
      const auto folder = folder_ / "Recordings" / ("record-" + std::to_string(n));
      std::filesystem::create_directories(folder);
      scan_.recordings.push_back({FoundRecording::Readable{d, folder}});
      scan_.audioPresent[d.id] = true;
      auto state = transcribed(n, names, rounds);
      if (documents == AdoptedDocuments::inTheScan) {
        scan_.states[d.id] = std::move(state);
        continue;
      }
      ResultStore results(locks_, folder, owner_, {});
      ASSERT_TRUE(results.write(*state.result()));
      ASSERT_TRUE(transcripts_.write(*state.transcript(), folder, owner_));
      scan_.unread.insert(d.id);
    }
  }

  // Two voices named after the first two attendees and the user's own voice, each saying a line
  // in each of `rounds` rounds.
  static TranscriptionState transcribed(int n, const std::vector<std::string>& names, int rounds = 1) {
    TranscriptionResult result;
    result.id = uuid(2'000'000 + n);
    result.recordingID = uuid(n);
    result.updatedAt = at(100'000 + n * 3600 + 1900);
    result.state = TranscriptionResult::State::complete;
    Transcript transcript;
    transcript.id = uuid(3'000'000 + n);
    transcript.recordingID = uuid(n);
    transcript.updatedAt = result.updatedAt;
    for (int v = 0; v < 3; ++v) {
      const auto voiceID = uuid(4'000'000 + n * 10 + v);
      const bool isUser = v == 2;
      transcript.voices.push_back({voiceID, v + 1, isUser, {}, {}});
      result.voices.push_back({});
      result.voices.back().id = voiceID;
      result.voices.back().number = v + 1;
      result.voices.back().isUser = isUser;
      if (!isUser)
        transcript.names.push_back({uuid(5'000'000 + n * 10 + v), result.updatedAt, result.updatedAt, std::nullopt,
                                    voiceID, names[static_cast<std::size_t>(v)], false, std::nullopt});
    }
    // The voices take turns, so that every turn is a line of its own.
    for (int round = 0; round < rounds; ++round)
      for (int v = 0; v < 3; ++v) {
        const double start = (round * 3 + v) * 10.0;
        transcript.turns.push_back({transcript.voices[static_cast<std::size_t>(v)].id, marlowgate::Seconds(start),
                                    marlowgate::Seconds(start + 8),
                                    "the budget for the quarter, line " + std::to_string(v)});
      }
    return {TranscriptionState::Complete{result, transcript}};
  }

  struct PerRecord {
    double statements = 0;
    double steps = 0;
  };

  // Reconciles the library as it is now, index work included; the work per record of `records`.
  PerRecord reconcile(int records) {
    scan_.lookedIn = {{folder_ / "Recordings", false}};
    const auto before = work_;
    const auto outcome = reconciler_->reconcile(scan_, std::nullopt, "Margaret Hamilton", false);
    store_->waitForWrites();
    EXPECT_FALSE(outcome.failed);
    return {double(work_.statements - before.statements) / records, double(work_.steps - before.steps) / records};
  }

  // The steps that follow a library's listing each queue the next: each wait lets one more run.
  void waitUntilPacked() {
    for (int waits = 0; log_->count("storage.store_packed") == 0; ++waits) {
      ASSERT_LT(waits, 200);
      store_->waitForWrites();
    }
  }

  // How many segments a full-text table keeps: the second number of its structure record (after
  // a four-byte cookie, the number of levels and then of segments, each a varint; one byte each
  // for counts below 128).
  std::int64_t segmentsOf(const std::string& table) {
    auto structure = value("SELECT block FROM " + table + "_data WHERE id = 10");
    const auto* bytes = structure ? structure->blob() : nullptr;
    if (!bytes || bytes->size() < 6 || (*bytes)[4] >= 0x80 || (*bytes)[5] >= 0x80) {
      ADD_FAILURE() << table << ": no structure record, or more than a test makes";
      return -1;
    }
    return (*bytes)[5];
  }

  // FTS5's merge settings of a table (absent: its own defaults).
  std::optional<SQLValue> mergeSetting(const std::string& table, const std::string& setting) {
    return value("SELECT v FROM " + table + "_config WHERE k = ?", {SQLValue(setting)});
  }

  OwnWrites ownWrites_{*clock_};
  base::FileLocks locks_;
  TranscriptStore transcripts_{ownWrites_, *clock_, locks_};
  std::unique_ptr<Reconciler> reconciler_;
  base::UUID owner_ = base::UUID::random();
  RecordingStore::Scan scan_;
  AdoptionWork work_;
};

TEST_P(AdoptionWorkTest, AdoptingARecordCostsTheSameInALibraryFiveTimesLarger) {
  addRecords(1, 40, GetParam().people, GetParam().documents);
  const auto first = reconcile(40);
  const auto firstUnchanged = reconcile(40);
  addRecords(41, 200, GetParam().people, GetParam().documents);
  const auto later = reconcile(160);
  const auto laterUnchanged = reconcile(200);

  EXPECT_EQ(store_->records().size(), 200u);
  ASSERT_GT(first.steps, 0);
  EXPECT_LT(later.statements, first.statements * 1.1) << first.statements << " then " << later.statements;
  EXPECT_LT(later.steps, first.steps * 1.25) << first.steps << " steps a record at first, then " << later.steps;
  EXPECT_LT(laterUnchanged.statements, firstUnchanged.statements * 1.1)
      << firstUnchanged.statements << " then " << laterUnchanged.statements;
  EXPECT_LT(laterUnchanged.steps, firstUnchanged.steps * 1.25)
      << firstUnchanged.steps << " steps a record at first, then " << laterUnchanged.steps;
}

INSTANTIATE_TEST_SUITE_P(People, AdoptionWorkTest,
                         ::testing::Values(AdoptedLibrary{AdoptedPeople::recurring},
                                           AdoptedLibrary{AdoptedPeople::spread},
                                           AdoptedLibrary{AdoptedPeople::recurring, AdoptedDocuments::readByTheRun},
                                           AdoptedLibrary{AdoptedPeople::spread, AdoptedDocuments::readByTheRun}),
                         [](const auto& info) {
                           std::string name = info.param.people == AdoptedPeople::recurring ? "recurring" : "spread";
                           if (info.param.documents == AdoptedDocuments::readByTheRun) name += "_readByTheRun";
                           return name;
                         });

// A first launch adopts the library latest record first, so each record's lines go in below the
// last record's and leave the lines' pages part empty; a run that read and indexed many records
// itself packs the file once it is done, and gives the store back its cache, which it kept small.
TEST_F(AdoptionWorkTest, ARunThatIndexedManyRecordsItselfLeavesTheLinesPagesPacked) {
  auto unusedShare = [this] {
    store_->waitForWrites();
    auto unused = value("SELECT sum(unused) FROM dbstat WHERE name = 'turns'");
    auto pages = value("SELECT sum(pgsize) FROM dbstat WHERE name = 'turns'");
    EXPECT_TRUE(unused && pages && unused->integer() && pages->integer());
    return pages && pages->integer() ? double(unused->integer().value_or(0)) / double(*pages->integer()) : 1.0;
  };
  // Scans list the latest record first.
  reconciler_->packAfterRecords = 1'000;
  for (int n = 120; n > 60; --n) addRecords(n, n, AdoptedPeople::recurring, AdoptedDocuments::readByTheRun, 40);
  reconcile(60);
  const double unpacked = unusedShare();
  EXPECT_GT(unpacked, 0.1) << "the pages a latest-first adoption leaves";

  reconciler_->packAfterRecords = 60;
  for (int n = 60; n > 0; --n) addRecords(n, n, AdoptedPeople::recurring, AdoptedDocuments::readByTheRun, 40);
  reconcile(60);
  waitUntilPacked();
  EXPECT_LT(unusedShare(), 0.03) << "before packing: " << unpacked;
  EXPECT_EQ(*value("PRAGMA cache_size"), SQLValue(-RecordStore::cacheKibibytes)) << "searches keep the store's cache";
  // The full-text tables gathered whole batches while the library went in, and gather what FTS5
  // gathers again for the writes of every day; the temporary tables are kept as before.
  for (const char* table : {"turnIndex", "recordWords", "wordRecords"})
    EXPECT_EQ(*value(std::string("SELECT v FROM ") + table + "_config WHERE k = 'hashsize'"),
              SQLValue(RecordStoreIndex::gatheredBytes))
        << table;
  EXPECT_EQ(*value("PRAGMA temp_store"), SQLValue(std::int64_t{0}));
  EXPECT_EQ(*value("SELECT count(*) FROM turns"), SQLValue(std::int64_t{120 * 120}));
  exec("INSERT INTO turnIndex (turnIndex) VALUES ('integrity-check')");  // the index matches its lines
}

// A run that adopts a library lists every record with its row of which records say each word
// (`wordRecords`) and before writing their rows of where they say it (`recordWords`); those follow
// the run a step at a time, each behind the work queued meanwhile, and searches answer the same
// before and after.
TEST_F(AdoptionWorkTest, ALibraryIsListedWithWhichRecordsSayEachWordBeforeWhereTheySayItIsWritten) {
  addThirtyRecordsAdoptedInSmallSteps();
  const std::vector<std::string> searches{"budget", "quarter line", "line budget", "budget-for", "for-budget"};
  struct AtTheEnd {
    std::int64_t listed = -1;
    std::int64_t rowsWritten = -1;
    std::int64_t rowsWithPlacesWritten = -1;
    std::map<std::string, std::size_t> found;
    std::optional<SQLValue> merging;
  };
  std::promise<AtTheEnd> ended;
  reconciler_->reconcileLater(scan_, std::nullopt, "Margaret Hamilton", false, [&](const ReconcileOutcome& outcome) {
    EXPECT_FALSE(outcome.failed);
    // On the store's queue, before any step queued after the run.
    AtTheEnd end;
    store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      end.listed = db.scalar("SELECT count(*) FROM records")->value_or(SQLValue()).integer().value_or(-1);
      end.rowsWritten = db.scalar("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'budget'")
                            ->value_or(SQLValue())
                            .integer()
                            .value_or(-1);
      end.rowsWithPlacesWritten = db.scalar("SELECT count(*) FROM recordWords WHERE recordWords MATCH 'budget'")
                                      ->value_or(SQLValue())
                                      .integer()
                                      .value_or(-1);
      for (const auto& typed : searches) end.found[typed] = RecordStoreSearch::recordsSaying(db, typed).size();
      end.merging = db.scalar("SELECT v FROM turnIndex_config WHERE k = 'automerge'").value_or(std::nullopt);
      return false;
    });
    ended.set_value(end);
  });
  const auto end = ended.get_future().get();
  EXPECT_EQ(end.listed, 30);
  EXPECT_EQ(end.rowsWritten, 30);
  EXPECT_EQ(end.rowsWithPlacesWritten, 0);
  // The lines' index merged none of the segments the run's batches left while the library went in.
  EXPECT_EQ(end.merging, SQLValue(std::int64_t{0}));

  // Each wait lets at least one more step run.
  for (int waits = 0; value("SELECT wordsWrittenThrough FROM store") != SQLValue(); ++waits) {
    ASSERT_LT(waits, 10);
    store_->waitForWrites();
  }
  waitUntilPacked();  // the merging held back, then the packing, follow the last step
  // Each kind of step says when it has ended, once, in the order they run.
  auto ends = log_->codes();
  std::erase_if(ends, [](const std::string& code) {
    return code != "storage.words_written" && code != "storage.index_merged" && code != "storage.store_packed";
  });
  EXPECT_EQ(ends, (std::vector<std::string>{"storage.words_written", "storage.index_merged", "storage.store_packed"}));
  EXPECT_EQ(*value("SELECT count(*) FROM wordRecords WHERE wordRecords MATCH 'budget'"), SQLValue(std::int64_t{30}));
  EXPECT_EQ(*value("SELECT count(*) FROM recordWords WHERE recordWords MATCH 'quarter'"), SQLValue(std::int64_t{30}));
  for (const auto& typed : searches)
    EXPECT_EQ(store_->index().recordsSaying(typed).size(), end.found.at(typed)) << typed;
  EXPECT_EQ(end.found.at("budget"), 30u);
  EXPECT_EQ(end.found.at("for-budget"), 0u);
  for (const char* table : {"turnIndex", "recordWords", "wordRecords"}) {
    exec(std::string("INSERT INTO ") + table + " (" + table + ") VALUES ('integrity-check')");
    EXPECT_EQ(*value(std::string("SELECT v FROM ") + table + "_config WHERE k = 'hashsize'"),
              SQLValue(RecordStoreIndex::gatheredBytes))
        << table;
    // Merged whole before the packing, and merging as they write again.
    EXPECT_EQ(segmentsOf(table), 1) << table;
    EXPECT_EQ(mergeSetting(table, "automerge"), SQLValue(RecordStoreIndex::mergedSegmentsAtOnce)) << table;
    EXPECT_EQ(mergeSetting(table, "crisismerge"), SQLValue(RecordStoreIndex::crisisSegments)) << table;
  }
}

// The steps after a library's listing commit through a write-ahead log, so that a search never
// waits through a commit's syncs of the disk; once they end, the file commits through its journal
// again and the log is gone before the packing.
TEST_F(AdoptionWorkTest, TheStepsAfterAListingCommitThroughALogThatIsGoneOnceTheyEnd) {
  addThirtyRecordsAdoptedInSmallSteps();
  reconcile(30);
  const std::filesystem::path log = store_->url().string() + "-wal";
  int stepsSeenWithALog = 0;
  for (int waits = 0;; ++waits) {
    ASSERT_LT(waits, 200);
    store_->waitForWrites();  // lets at least one more step run
    // Looked for before asking whether steps are left: steps left then were under way at the look.
    const bool logThere = std::filesystem::exists(log);
    if (log_->count("storage.index_merged") != 0) break;
    EXPECT_TRUE(logThere) << "a step ran without the log";
    stepsSeenWithALog += logThere ? 1 : 0;
    EXPECT_EQ(store_->index().recordsSaying("budget").size(), 30u);
  }
  EXPECT_GT(stepsSeenWithALog, 0);
  waitUntilPacked();
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_EQ(*value("PRAGMA journal_mode"), SQLValue(std::string("delete")));
  EXPECT_EQ(store_->index().recordsSaying("budget").size(), 30u);
}

// The store's own long work waits while a search is typed: its commits would hold the keys'
// searches off the file, and it keeps a core from them. The store's clock stands still until the
// test moves it past the pause after the key, so the work cannot run before then however long the
// waits take; a search asked meanwhile is answered.
TEST_F(AdoptionWorkTest, TheStoresOwnLongWorkWaitsForTheKeysOfASearchToPause) {
  addThirtyRecordsAdoptedInSmallSteps();
  std::promise<std::size_t> answered;
  // The field emptied and the word typed again: each case types a text the store was not asked last.
  const auto typeAKey = [&] {
    store_->index().recordsSayingLatest("", [](std::vector<base::UUID>) {});
    store_->index().recordsSayingLatest("budget",
                                        [&](std::vector<base::UUID> found) { answered.set_value(found.size()); });
  };
  struct Case {
    const char* work;
    std::function<void()> queueWithAKeyTyped;
    const char* endsWith;  // the line the work logs once done
  };
  const std::vector<Case> cases{
      {"the steps after a library's listing",
       [&] {
         // The key comes as the run ends, on the store's queue before its first step.
         reconciler_->reconcileLater(scan_, std::nullopt, "Margaret Hamilton", false,
                                     [&](const ReconcileOutcome& outcome) {
                                       EXPECT_FALSE(outcome.failed);
                                       typeAKey();
                                     });
       },
       "storage.words_written"},
      {"the packing",
       [&] {
         typeAKey();
         store_->packLater();
       },
       "storage.store_packed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.work);
    answered = {};
    const auto before = log_->count(c.endsWith);
    const auto packed = log_->count("storage.store_packed");
    c.queueWithAKeyTyped();
    EXPECT_EQ(answered.get_future().get(), 30u) << "the search is answered while the work waits";
    // Each wait would let at least one more step run.
    for (int waits = 0; waits < 10; ++waits) store_->waitForWrites();
    EXPECT_EQ(log_->count(c.endsWith), before);
    clock_->advance(SearchTyping::pauseAfterAKey);
    // Put off to a moment of the queue's own clock, it goes on within a pause of it; both kinds of
    // work end with the file packed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (log_->count("storage.store_packed") == packed && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(log_->count(c.endsWith), before + 1);
  }
  EXPECT_EQ(*value("SELECT count(*) FROM recordWords WHERE recordWords MATCH 'quarter'"), SQLValue(std::int64_t{30}));
}

// The merging a library's adoption held back lives in the file: a launch that ends before it is
// done leaves it to the next, which merges the tables whole after its own run, however small.
TEST_F(AdoptionWorkTest, MergingHeldBackByALaunchThatEndedFirstIsDoneByTheNext) {
  reconciler_->firstBatchRecords = 2;
  reconciler_->largestBatchRecords = 2;
  reconciler_->mergedPagesAStep = 2;
  store_->write([](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto held = RecordStoreIndex::holdMerges(db); !held) return std::unexpected(held.error());
    return false;
  });
  addRecords(1, 12, AdoptedPeople::recurring, AdoptedDocuments::readByTheRun);
  reconcile(12);  // six batches, each leaving a segment that nothing merges as it is written
  const auto found = store_->index().recordsSaying("quarter line").size();
  for (int waits = 0; mergeSetting("turnIndex", "automerge") == SQLValue(std::int64_t{0}); ++waits) {
    ASSERT_LT(waits, 200);
    store_->waitForWrites();
  }
  EXPECT_EQ(segmentsOf("turnIndex"), 1);
  EXPECT_EQ(store_->index().recordsSaying("quarter line").size(), found);
  EXPECT_EQ(found, 12u);
  exec("INSERT INTO turnIndex (turnIndex) VALUES ('integrity-check')");
  EXPECT_EQ(log_->count("storage.store_packed"), 0) << "a run of a few records does not pack the file";
}

// A run that fails part way through a library it reads itself gives the store back its cache all
// the same: no pack follows it to do so.
TEST_F(AdoptionWorkTest, ARunThatFailsPartWayThroughALibraryGivesTheStoreItsCacheBack) {
  reconciler_->packAfterRecords = 20;
  addRecords(1, 30, AdoptedPeople::recurring, AdoptedDocuments::readByTheRun);
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.title = 'Weekly 5' BEGIN SELECT RAISE(ABORT, 'no'); "
      "END");
  scan_.lookedIn = {{folder_ / "Recordings", false}};
  const auto outcome = reconciler_->reconcile(scan_, std::nullopt, "Margaret Hamilton", false);
  store_->waitForWrites();
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(*value("SELECT count(*) FROM records"), SQLValue(std::int64_t{0}));
  EXPECT_EQ(*value("PRAGMA cache_size"), SQLValue(-RecordStore::cacheKibibytes));
}

// The work above is only worth counting if the links it makes are the right ones.
TEST_F(AdoptionWorkTest, RecurringPeopleShareOnePersonEachWithTheirNewestAppearance) {
  addRecords(1, 30, AdoptedPeople::recurring);
  reconcile(30);
  const auto people = store_->people();
  ASSERT_EQ(people.size(), 5u);  // four attendees and the user
  for (const auto& person : people) {
    ASSERT_TRUE(person.lastAppearedAt) << person.name;
    EXPECT_EQ(*person.lastAppearedAt, at(100'000 + 30 * 3600)) << person.name;
  }
  // Each record: four attendee links, two speaker links and the user's.
  EXPECT_EQ(store_->links(uuid(17)).size(), 7u);
  EXPECT_EQ(store_->index().search("quarter").size(), 30u * 3);
}

// A launch scan leaves the documents to the run, which reads each record's as it takes it: the
// rows, links and index entries are those of the same documents handed in with the scan.
TEST_F(AdoptionWorkTest, ARecordWhoseDocumentsTheRunReadsIsAdoptedAsOneHandedInWithTheScan) {
  addRecords(1, 3, AdoptedPeople::recurring, AdoptedDocuments::inTheScan);
  addRecords(4, 6, AdoptedPeople::recurring, AdoptedDocuments::readByTheRun);
  scan_.lookedIn = {{folder_ / "Recordings", false}};
  const auto outcome = reconciler_->reconcile(scan_, std::nullopt, "Margaret Hamilton", false);
  store_->waitForWrites();
  EXPECT_EQ(outcome.adopted, 6);
  EXPECT_EQ(outcome.toIndex, 6);

  std::map<base::UUID, std::int64_t> hits;
  for (const auto& hit : store_->index().search("quarter")) ++hits[hit.recordID];
  for (int n = 4; n <= 6; ++n) {
    const auto read = store_->record(uuid(n));
    const auto handed = store_->record(uuid(n - 3));
    ASSERT_TRUE(read && handed) << n;
    EXPECT_EQ(read->state, handed->state) << n;
    EXPECT_EQ(read->voices, handed->voices) << n;
    EXPECT_EQ(read->voicesNamed, handed->voicesNamed) << n;
    ASSERT_TRUE(read->transcriptUpdatedAt) << n;
    EXPECT_EQ(read->indexedAt, read->transcriptUpdatedAt) << n;
    EXPECT_EQ(store_->links(uuid(n)).size(), store_->links(uuid(n - 3)).size()) << n;
    EXPECT_EQ(hits[uuid(n)], 3) << n;
    EXPECT_EQ(hits[uuid(n - 3)], 3) << n;
  }
}

// Each snapshot reads the whole library, so a library adopted in many batches is published as it
// grows by a share of itself, not after every batch: what the snapshots read together stays a few
// times the library, whatever its size. The first batch shows at once and the last shows it all.
TEST_F(AdoptionWorkTest, ALibraryAdoptedInManyBatchesIsPublishedAsItGrowsByAShareOfItself) {
  std::vector<std::size_t> published;
  store_->onChange([&](const RecordStoreSnapshot& snapshot) { published.push_back(snapshot.records.size()); });
  reconciler_->firstBatchRecords = 2;
  reconciler_->largestBatchRecords = 2;
  reconciler_->publishOnGrowthOfOnePartIn = 4;
  addRecords(1, 120, AdoptedPeople::recurring);
  reconcile(120);

  ASSERT_FALSE(published.empty());
  EXPECT_EQ(published.front(), 2u) << "the first batch";
  EXPECT_EQ(published.back(), 120u) << "the last batch";
  std::size_t read = 0;
  for (std::size_t i = 0; i < published.size(); ++i) {
    read += published[i];
    if (i == 0 || i + 1 == published.size()) continue;
    EXPECT_GE(published[i] * 4, published[i - 1] * 5) << "snapshot " << i << " of 60 batches";
  }
  EXPECT_LE(read, 6u * 120) << published.size() << " snapshots";
  EXPECT_LT(published.size(), 30u);
}

// A batch that fails ends the run; the batches committed before it are shown all the same, even
// those that published nothing of their own.
TEST_F(AdoptionWorkTest, ARunThatFailsAfterBatchesItDidNotPublishShowsWhatTheyWrote) {
  std::vector<std::size_t> published;
  store_->onChange([&](const RecordStoreSnapshot& snapshot) { published.push_back(snapshot.records.size()); });
  reconciler_->firstBatchRecords = 2;
  reconciler_->largestBatchRecords = 2;
  reconciler_->publishOnGrowthOfOnePartIn = 1;  // once the library has doubled: 2, 4, 8 and 16 records
  addRecords(1, 40, AdoptedPeople::recurring);
  exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN NEW.title = 'Weekly 15' BEGIN SELECT RAISE(ABORT, 'no'); "
      "END");
  scan_.lookedIn = {{folder_ / "Recordings", false}};
  const auto outcome = reconciler_->reconcile(scan_, std::nullopt, "Margaret Hamilton", false);
  store_->waitForWrites();
  ASSERT_TRUE(outcome.failed);
  EXPECT_EQ(published, (std::vector<std::size_t>{2, 4, 8, 14})) << "the seven batches before the refused record's";
  EXPECT_EQ(*value("SELECT count(*) FROM records"), SQLValue(std::int64_t{14}));
}

}  // namespace
}  // namespace tallowmere::testing
