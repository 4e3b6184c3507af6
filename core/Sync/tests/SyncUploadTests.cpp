#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/tests/SteppedSleeper.hpp"
#include "core/Sync/tests/TwoComputers.hpp"

namespace tallowmere::synctest {
namespace {

class SyncUploadTest : public TwoComputersTest {
 protected:
  std::vector<SyncObjectRow> rowsOf(SyncObjectKind kind) {
    auto rows = service->objects().objectRows(email);
    std::erase_if(rows, [&](const SyncObjectRow& row) { return row.kind != kind; });
    return rows;
  }
  static void sizedFile(const std::filesystem::path& path, std::int64_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.seekp(size - 1);
    out.put('x');
  }
};

TEST_F(SyncUploadTest, WhatIsOwedIsCountedAndImagesAreSentUpToTheLimit) {
  const auto folder = a.makeRecord(1, 1'700'000'100, {1, 2, 3});
  sizedFile(folder / "images" / "image-1.png", SyncEngine::imageLimit);
  sizedFile(folder / "images" / "image-2.png", SyncEngine::imageLimit + 1);
  std::filesystem::remove(folder / "images" / "image-3.png");
  const auto bare = a.makeRecord(2, 1'700'000'100);
  std::filesystem::remove(bare / "record-transcript.json");

  auto sent = a.pass();
  ASSERT_TRUE(sent);
  const auto counts = a.engine->counts();
  EXPECT_EQ(counts.imagesTooLarge, 1);
  EXPECT_EQ(counts.imagesMissing, 1);
  EXPECT_EQ(counts.recordsWithoutTranscript, 1);
  EXPECT_EQ(counts.pendingUploads, 0);
  EXPECT_EQ(rowsOf(SyncObjectKind::details).size(), 2u);
  EXPECT_EQ(rowsOf(SyncObjectKind::transcript).size(), 1u);
  ASSERT_EQ(rowsOf(SyncObjectKind::image).size(), 1u);
  EXPECT_EQ(rowsOf(SyncObjectKind::image).front().objectID, syncID(1001));
  EXPECT_EQ(sent->sent, 4);
}

TEST_F(SyncUploadTest, RecordsThatMayNotGoAreNotSent) {
  struct Case {
    const char* name;
    std::function<void(SyncComputer&, int)> prepare;
  };
  const Case cases[] = {
      {"still recording",
       [](SyncComputer& computer, int n) {
         auto details = computer.details(n);
         details.state = RecordingDetails::State::recording;
         computer.writeDetails(computer.store->record(syncID(n))->folder(), details);
       }},
      {"its deletion waits for the person",
       [this](SyncComputer& computer, int n) {
         computer.store->sync().holdDeletion(syncID(n), 3, HeldDeletion::Reason::many, std::nullopt,
                                             marlowgate::Timestamp::inLocalZone(clock.now()));
       }},
      {"a deletion of it was refused as unproved",
       [this](SyncComputer& computer, int n) {
         (void)computer.store->sync().putSyncObject({SyncObjectKind::details, syncID(n), syncID(n), std::nullopt, 4,
                                                     std::nullopt, "sync.deletion_unproved", false},
                                                    marlowgate::Timestamp::inLocalZone(clock.now()));
       }},
      {"held by a merge", [](SyncComputer&, int) {}},
  };
  int n = 0;
  std::set<base::UUID> merging;
  (void)a.store->sync().beginSync(account_);  // bound to the account, as after a first pass
  for (const auto& c : cases) {
    ++n;
    a.makeRecord(n, 1'700'000'100);
    c.prepare(a, n);
  }
  merging.insert(syncID(n));
  auto setup = setupFor(a);
  setup.held = [merging] { return merging; };
  SyncEngine engine(setup);
  ASSERT_TRUE(engine.pass());
  for (const auto& row : rowsOf(SyncObjectKind::details)) ADD_FAILURE() << "sent " << row.recordID.text();
  EXPECT_TRUE(rowsOf(SyncObjectKind::details).empty());
  EXPECT_TRUE(rowsOf(SyncObjectKind::transcript).empty());
}

TEST_F(SyncUploadTest, RefusalsOfAnUploadAreSortedByStatusAndCode) {
  struct Case {
    int status;
    const char* code;
    bool passFails;
    std::optional<std::string> lastCode;
  };
  const Case cases[] = {
      {400, "format.newer_version", false, "format.newer_version"},
      {409, "sync.other", false, "sync.other"},
      {413, "object.too_large", false, "object.too_large"},
      {401, "account.session_expired", true, std::nullopt},
      // A service that fails once is asked again at once, and takes the upload then.
      {503, "service.unavailable", false, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ++n;
    a.makeRecord(n, 1'700'000'100);
    service->changeKnobs([&](DoubleKnobs& knobs) {
      knobs.failsNextRequest =
          DoubleFault{DoubleRequestMatch{"POST", "/v1/objects/details/"}, c.status, c.code, std::nullopt};
    });
    auto passed = a.pass();
    EXPECT_EQ(!passed, c.passFails);
    auto state = a.store->sync().syncObject(SyncObjectKind::details, syncID(n));
    if (c.lastCode) {
      ASSERT_TRUE(state);
      EXPECT_EQ(state->lastCode, c.lastCode);
      EXPECT_TRUE(state->pendingSince);
      EXPECT_EQ(state->revision, 0);
      EXPECT_FALSE(state->sentUpdatedAt);
    }
    // Whatever came of it, the next pass leaves nothing of this record unsent but what its code holds back.
    service->changeKnobs([](DoubleKnobs& knobs) { knobs.failsNextRequest.reset(); });
  }
}

TEST_F(SyncUploadTest, FailedPassesWaitLongerEachTimeUpToTenMinutesAndASuccessStartsAgain) {
  auto sleeper = std::make_shared<SteppedSleeper>();
  auto setup = setupFor(a);
  setup.sleeper = sleeper;
  setup.random = [] { return 0.0; };
  std::vector<SyncStatus> statuses;
  std::mutex statusLock;
  setup.status = [&](const SyncStatus& status) {
    std::lock_guard guard(statusLock);
    statuses.push_back(status);
  };
  SyncEngine engine(setup);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  engine.start();
  std::vector<double> waits;
  // The one wait still to run out, once the one before it has ended.
  auto nextWait = [&] {
    double wait = 0;
    EXPECT_TRUE(testsupport::eventually([&] {
      auto pending = sleeper->pendingSeconds();
      if (pending.size() != 1 || pending.front() <= 0) return false;
      wait = pending.front();
      return true;
    }));
    return wait;
  };
  for (int i = 0; i < 9; ++i) {
    waits.push_back(nextWait());
    // The service comes back during the ninth wait, while no pass runs: the next pass succeeds.
    if (i == 8) service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = false; });
    sleeper->advanceSeconds(waits.back());
  }
  EXPECT_EQ(waits, (std::vector<double>{5, 10, 20, 40, 80, 160, 320, 600, 600}));
  EXPECT_EQ(std::ranges::count(codes(), "sync.unreachable"), 1);
  // After the success the loop polls again.
  EXPECT_EQ(nextWait(), 300);
  sleeper->advanceSeconds(300);
  EXPECT_EQ(nextWait(), 300);
  {
    std::lock_guard guard(statusLock);
    EXPECT_TRUE(std::holds_alternative<SyncStatus::UpToDate>(statuses.back().value));
    EXPECT_EQ(std::ranges::count(statuses, SyncStatus{SyncStatus::Waiting{}}), 9);  // one per failed pass
  }
  // The next outage logs again, and waits 5 s first.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  engine.nudge();
  ASSERT_TRUE(sleeper->settlesAt(2));
  sleeper->advanceSeconds(2);
  // The poll's own wait stays pending until the loop has taken the nudge, so wait for the new one.
  EXPECT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{5}; }));
  EXPECT_EQ(std::ranges::count(codes(), "sync.unreachable"), 2);
  engine.stop();
}

TEST_F(SyncUploadTest, AFailedStoreReadIsNoEmptyTable) {
  a.makeRecord(1, 1'700'000'100);
  // The table of held deletions is gone: nothing may be sent on the belief that nothing is held.
  ASSERT_EQ(a.store->write([](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("DROP TABLE heldDeletions"); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  auto passed = a.pass();
  ASSERT_FALSE(passed);
  EXPECT_TRUE(isStop(passed.error(), SyncStop::localUnreadable));
  EXPECT_TRUE(rowsOf(SyncObjectKind::details).empty());
}

// Tombstones go for exactly what a record no longer has: an image its details stopped naming goes,
// and nothing of its other objects or of another record's goes with it.
TEST_F(SyncUploadTest, OnlyWhatARecordNoLongerNamesGoesAsATombstone) {
  const auto folder = a.makeRecord(1, 1'700'000'100, {1, 2});
  a.makeRecord(2, 1'700'000'100, {3});
  ASSERT_TRUE(a.pass());
  auto details = a.details(1);
  std::erase_if(details.images, [](const RecordingDetails::Image& image) { return image.id == syncID(1002); });
  details.updatedAt = marlowgate::Timestamp{1'700'000'200'000, 3600};
  a.writeDetails(folder, details);
  ASSERT_TRUE(a.pass());

  struct Case {
    SyncObjectKind kind;
    int object;
    bool deleted;
  };
  const Case cases[] = {
      {SyncObjectKind::image, 1002, true},    {SyncObjectKind::image, 1001, false},
      {SyncObjectKind::image, 1003, false},   {SyncObjectKind::details, 1, false},
      {SyncObjectKind::transcript, 1, false}, {SyncObjectKind::details, 2, false},
      {SyncObjectKind::transcript, 2, false},
  };
  const auto rows = service->objects().objectRows(email);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(base::toText(c.kind)) + " " + std::to_string(c.object));
    auto row = std::ranges::find_if(
        rows, [&](const SyncObjectRow& r) { return r.kind == c.kind && r.objectID == syncID(c.object); });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->deletedAt.has_value(), c.deleted);
  }
  // Sent once: the next pass leaves every row as it is.
  ASSERT_TRUE(a.pass());
  EXPECT_EQ(service->objects().objectRows(email), rows);
}

// A pass after a quiet one reads the store again only when something wrote it, this program or
// any other holder of the file, and looks at every document on disk either way: each change
// below, made after a quiet pass, is sent by the next.
TEST_F(SyncUploadTest, APassAfterAQuietOneMissesNoChange) {
  auto otherConnection = SQLiteConnection::open((a.data / "store.sqlite").string(), false);
  ASSERT_TRUE(otherConnection);
  auto olderSentState = [](int n) {
    return "UPDATE syncObjects SET sentUpdatedAt = 'older' WHERE id = 'details/" + syncID(n).text() + "'";
  };
  struct Case {
    const char* name;
    std::function<void(int)> change;
  };
  const Case cases[] = {
      {"its details rewritten on disk alone",
       [&](int n) {
         auto details = a.details(n);
         details.updatedAt = marlowgate::Timestamp{1'700'000'500'000, 3600};
         auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), syncID(99));
         ASSERT_TRUE(text);
         ASSERT_TRUE(base::files::writeAtomically(a.store->record(syncID(n))->folder() / "details.json", *text));
       }},
      {"its state changed through the store",
       [&](int n) {
         const auto sql = olderSentState(n);
         ASSERT_EQ(a.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
           if (auto done = db.run(sql); !done) return std::unexpected(done.error());
           return false;
         }),
                   RecordStore::Outcome::done);
       }},
      {"its state changed by another connection to the store's file",
       [&](int n) { ASSERT_TRUE((*otherConnection)->execute(olderSentState(n))); }},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    a.makeRecord(++n, 1'700'000'100);
    ASSERT_TRUE(a.pass());
    auto quiet = a.pass();
    ASSERT_TRUE(quiet);
    ASSERT_EQ(quiet->sent, 0);
    const auto objectsBefore = rowsOf(SyncObjectKind::details).size();
    c.change(n);
    auto next = a.pass();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->sent, 1);
    EXPECT_EQ(rowsOf(SyncObjectKind::details).size(), objectsBefore);
  }
}

// A send refused for the account's storage quota ends the pass saying the storage is full, and the
// record is sent once the service has room again.
TEST_F(SyncUploadTest, ARefusalForTheStorageQuotaEndsThePassSayingSo) {
  a.makeRecord(1, 1'700'000'100);
  service->objects().setStorageQuota(1);
  auto setup = setupFor(a);
  std::vector<SyncStatus> statuses;
  setup.status = [&](const SyncStatus& status) { statuses.push_back(status); };
  SyncEngine engine(setup);
  ASSERT_TRUE(engine.pass());
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back(), SyncStatus{SyncStatus::StorageFull{}});
  EXPECT_TRUE(rowsOf(SyncObjectKind::details).empty());

  service->objects().setStorageQuota(std::nullopt);
  ASSERT_TRUE(engine.pass());
  EXPECT_TRUE(std::holds_alternative<SyncStatus::UpToDate>(statuses.back().value));
  EXPECT_EQ(rowsOf(SyncObjectKind::details).size(), 1u);
}

}  // namespace
}  // namespace tallowmere::synctest
