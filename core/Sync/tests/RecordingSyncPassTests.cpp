// A recording-file pass: which files go, in which order, what the status says meanwhile, and how
// the loop waits after a failed pass.
#include <gtest/gtest.h>

#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncPasses.hpp"
#include "core/Sync/tests/RecordingSyncFixture.hpp"
#include "core/Sync/tests/SteppedSleeper.hpp"

namespace tallowmere::synctest {
namespace {

using State = RecordingFileState;
using Sending = SyncStatus::SendingRecordings;

class RecordingFilePassTest : public RecordingSyncFixture {
 protected:
  // Gives the files in the order their uploads were started, by matching each accepted start's
  // file ID to a store row. A UUID's text has 36 characters, so substr(30) keeps the last six:
  // record 1 gives "000001 microphone.caf". A start whose row is gone from the store adds no name.
  std::vector<std::string> sentNames() {
    std::vector<std::string> names;
    for (const auto& start : service_->starts) {
      for (const auto& row : store_->sync().allRecordingFiles())
        if (row.id == start.fileID) names.push_back(row.recordID.text().substr(30) + " " + row.fileName);
    }
    return names;
  }
  static void withScreen(RecordingDetails& details) { details.screen.emplace(); }
  static void withCamera(RecordingDetails& details) { details.camera.emplace(); }
};

TEST_F(RecordingFilePassTest, AudioGoesFirstThenScreenThenCameraAndOlderRecordsFirst) {
  // Record 2 is made first but starts 101 seconds later than record 1, so the expected order
  // cannot come from the order of creation.
  makeRecord(2, {{"microphone.caf", "m2"}, {"system.caf", "s2"}, {"camera.mp4", "c2"}}, withCamera, 100);
  makeRecord(1, {{"microphone.caf", "m1"}, {"system.caf", "s1"}, {"screen.mp4", "v1"}}, withScreen, 0);
  ASSERT_TRUE(sync().pass());
  // Kind outranks age: record 2's audio goes before record 1's screen file. Age decides within a
  // kind, and within one record the microphone comes before the system audio.
  EXPECT_EQ(sentNames(),
            (std::vector<std::string>{"000001 microphone.caf", "000001 system.caf", "000002 microphone.caf",
                                      "000002 system.caf", "000001 screen.mp4", "000002 camera.mp4"}));
  for (const auto& row : store_->sync().allRecordingFiles()) EXPECT_EQ(row.state, State::sent) << row.fileName;
  EXPECT_EQ(sync().counts().sentByKind,
            (std::map<std::string, std::int64_t>{{"audio", 4}, {"camera", 1}, {"screen", 1}}));
}

TEST_F(RecordingFilePassTest, TheStatusCountsTheFilesAndBytesStillToGo) {
  makeRecord(1,
             {{"microphone.caf", std::string(100, 'm')},
              {"system.caf", std::string(200, 's')},
              {"screen.mp4", std::string(300, 'v')}},
             withScreen);
  ASSERT_TRUE(sync().pass());
  // Each file gives two reports. The bytes fall once its part is up, and the file count falls once
  // the file is done: from 3 files and 600 bytes, the 100-byte microphone file leads to 3 and 500,
  // then 2 and 500. The last file reaches 1 and 0 before the status turns to up to date.
  const std::vector<SyncStatus> expected{{Sending{3, 600}},
                                         {Sending{3, 500}},
                                         {Sending{2, 500}},
                                         {Sending{2, 300}},
                                         {Sending{1, 300}},
                                         {Sending{1, 0}},
                                         {SyncStatus::UpToDate{clock_->now()}}};
  EXPECT_EQ(statuses(), expected);
  // The shared sending status has to be empty after the pass, or it would go on saying that
  // recordings are being sent.
  EXPECT_FALSE(sync().setup().syncSetup.recordingsSending->get());

  // Nothing left to send: no report at all.
  clearStatuses();
  ASSERT_TRUE(sync().pass());
  EXPECT_TRUE(statuses().empty());
}

TEST_F(RecordingFilePassTest, NotAllowedThePassDoesNothingAtAll) {
  makeRecord(1, {{"microphone.caf", "m"}});
  allowed_ = false;
  // Being not allowed is no failure: the pass returns true, so it gives the loop no cause for a
  // backoff.
  ASSERT_TRUE(sync().pass());
  EXPECT_TRUE(service_->callWords().empty());
  // Even the rows are not made, so the permission is asked before the record folders are turned
  // into files to send.
  EXPECT_TRUE(store_->sync().allRecordingFiles().empty());
  EXPECT_TRUE(statuses().empty());
  EXPECT_EQ(sync().setup().syncSetup.passes->closeLine(), std::nullopt);
}

TEST_F(RecordingFilePassTest, AnAnswerOfNoDuringAFileStopsBeforeTheNext) {
  makeRecord(1, {{"microphone.caf", "m"}, {"system.caf", "s"}, {"screen.mp4", "v"}}, withScreen);
  service_->onPut = [&](std::int64_t) {
    // The start is noted before its part is put, so two starts mean that system.caf is the file
    // under way when the answer changes.
    if (service_->starts.size() == 2) allowed_ = false;
  };
  ASSERT_TRUE(sync().pass());
  EXPECT_EQ(sentNames(), (std::vector<std::string>{"000001 microphone.caf", "000001 system.caf"}));
  EXPECT_EQ(row(1, "system.caf")->state, State::sent);  // the file under way ran to its end
  // The row exists although its upload never began: rows for all the files are stored before the
  // sending starts.
  EXPECT_EQ(row(1, "screen.mp4", SyncObjectKind::screen)->state, State::waiting);
  EXPECT_FALSE(sync().setup().syncSetup.recordingsSending->get());
  // A file still waits, so the pass must not end by reporting that all is up to date.
  EXPECT_FALSE(std::holds_alternative<SyncStatus::UpToDate>(statuses().back().value));
}

TEST_F(RecordingFilePassTest, AnOlderServiceStopsSendingForTheActorsLife) {
  makeRecord(1, {{"microphone.caf", "m"}, {"system.caf", "s"}});
  // This refusal means the service does not know the kind of object, so trying the second file
  // would be pointless: a single "start" is noted for two files, and the pass still returns true.
  service_->fail("start", ServiceRefused{400, "sync.unknown_kind", {}});
  ASSERT_TRUE(sync().pass());
  EXPECT_EQ(service_->callWords(), (std::vector<std::string>{"start"}));
  EXPECT_TRUE(sync().serviceIsOlder());
  const SyncStatus waiting{SyncStatus::WaitingForService{}};
  EXPECT_EQ(statuses().back(), waiting);
  EXPECT_EQ(sync().setup().syncSetup.recordingsSending->get(), waiting);

  // Later passes send nothing and say so while files wait.
  service_->heal();
  clearStatuses();
  ASSERT_TRUE(sync().pass());
  // The words add up over both passes, so a size of 1 means the second pass made no call, even
  // though the service would now accept one.
  EXPECT_EQ(service_->callWords().size(), 1u);
  EXPECT_EQ(statuses(), (std::vector{waiting}));
}

TEST_F(RecordingFilePassTest, AFailedPassWaitsFiveSecondsThenTenThenComesBackToThePoll) {
  auto sleeper = std::make_shared<SteppedSleeper>();
  auto made = setup();
  made.syncSetup.sleeper = sleeper;
  // With the random share fixed at 0 the waits come out as exactly 5 and 10 seconds and can be
  // compared for equality.
  made.syncSetup.random = [] { return 0.0; };
  // Set before the first sync() call, which would otherwise build a RecordingSync without the
  // stepped sleeper.
  sync_ = std::make_unique<RecordingSync>(made);
  makeRecord(1, {{"microphone.caf", "m"}, {"system.caf", "s"}});
  // Stays in force until heal(), so the immediate second try fails as well and the pass really
  // ends in failure.
  service_->fail("put 1", ServiceUnreachable{});

  sync().start();
  ASSERT_TRUE(sleeper->settlesAt(1));
  EXPECT_EQ(sleeper->pendingSeconds(), (std::vector<double>{5}));
  sleeper->advanceSeconds(5);
  // The loop runs on its own after start(), so the test waits for the state to appear. A pending
  // 10 shows that the second pass has run and failed too; healing any earlier could let that pass
  // succeed.
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{10}; }));
  service_->heal();
  sleeper->advanceSeconds(10);
  // After a pass that succeeds the wait is the regular poll of 300 seconds, not a further doubled
  // backoff of 20.
  ASSERT_TRUE(testsupport::eventually([&] { return sleeper->pendingSeconds() == std::vector<double>{300}; }));
  EXPECT_EQ(row(1, "microphone.caf")->state, State::sent);
  EXPECT_EQ(row(1, "system.caf")->state, State::sent);
  sync().stop();
}

// The first answer after the network heals is often cut (a connection that died meanwhile): each
// call of a file's upload is asked again at once, so the pass goes on rather than waiting out a
// backoff; a call cut twice still ends the pass.
TEST_F(RecordingFilePassTest, ACutAnswerIsAskedAgainAtOnceAndTheFileStillGoesInThatPass) {
  struct Case {
    const char* word;  // the call whose first answer is cut
  };
  const Case cases[] = {{"start"}, {"parts"}, {"addresses"}, {"put 1"}, {"commit"}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.word);
    fresh();
    makeRecord(1, {{"microphone.caf", "m"}});
    // Set after fresh(), which replaces the service and with it any failure scripted before.
    service_->failOnce(each.word, ServiceUnreachable{});
    ASSERT_TRUE(sync().pass());
    EXPECT_EQ(row(1, "microphone.caf")->state, State::sent);
    const auto words = service_->callWords();
    // The cut call is noted as well as the repeated one, hence 2. A count of 1 would mean the call
    // was not asked again, and 3 that it was repeated needlessly.
    EXPECT_EQ(std::count(words.begin(), words.end(), std::string(each.word)), 2) << "asked twice, once after the cut";
  }
  fresh();
  makeRecord(1, {{"microphone.caf", "m"}});
  service_->fail("put 1", ServiceUnreachable{});
  EXPECT_FALSE(sync().pass()) << "cut again: the network is still gone";
}

TEST_F(RecordingFilePassTest, OnlySyncedPresentRecordsWithoutHeldDeletionsGiveFiles) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool gives;
  };
  // Wraps a change to record 1's sync state in a function to be run later: the state is read from
  // the store, altered and put back. It must run after fresh() and makeRecord(), since it reads
  // the state of the store in place at that time and dereferences it unchecked.
  auto details = [this](std::function<void(SyncObjectState&)> change) {
    return [this, change] {
      auto state = *store_->sync().syncObject(SyncObjectKind::details, syncID(1));
      change(state);
      ASSERT_EQ(store_->sync().putSyncObject(state, marlowgate::Timestamp{}), RecordStore::Outcome::done);
    };
  };
  const std::vector<Case> cases{
      {"a synced finished record", [] {}, true},
      {"details never sent", details([](SyncObjectState& s) { s.revision = 0; }), false},
      {"details a tombstone", details([](SyncObjectState& s) { s.isTombstone = true; }), false},
      {"deletion refused as unproved", details([](SyncObjectState& s) { s.lastCode = "sync.deletion_unproved"; }),
       false},
      {"a held deletion",
       [this] {
         ASSERT_TRUE(store_->sync().holdDeletion(syncID(1), 3, HeldDeletion::Reason::many, std::nullopt,
                                                 marlowgate::Timestamp{}));
       },
       false},
      {"details that do not read",
       [this] {
         // Overwrites the file directly, without the applier, so the store still lists the record
         // as synced and just the reading of its details fails.
         ASSERT_TRUE(
             base::files::writeAtomically(root_ / "Recordings" / "record 1" / "details.json", std::string_view("{}")));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    makeRecord(1, {{"microphone.caf", "m"}});
    c.change();
    auto own = sync().onQueue([this] { return sync().ownFiles(); });
    // Having no files to give is still a successful answer, an empty list. A failed store read
    // gives no list at all, which the next test checks.
    ASSERT_TRUE(own);
    EXPECT_EQ(own->size(), c.gives ? 1u : 0u);
    // A record that gives no files must not leave a row behind either, as a waiting row would
    // count as something to send.
    EXPECT_EQ(row(1, "microphone.caf").has_value(), c.gives);
  }
}

// Each read the step rests on, failing: an empty answer in its place would look like files never
// seen (their rows rewritten) or like no deletion held (the held record's files sent).
TEST_F(RecordingFilePassTest, AStoreReadThatFailsGivesNoFilesAndThePassSendsNoneOfThem) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"the recording-file rows", "DROP TABLE recordingFiles"},
      {"the held deletions", "DROP TABLE heldDeletions"},
      {"the records", "DROP TABLE records"},
      {"the sync objects", "DROP TABLE syncObjects"},
  };
  for (const auto& [read, drop] : cases) {
    SCOPED_TRACE(read);
    fresh();
    makeRecord(1, {{"microphone.caf", "m1"}});
    makeRecord(2, {{"microphone.caf", "m2"}});
    // Record 2 is the control: its file stays out while the held deletions can be read, so a
    // failed read taken for "none held" would show up as a second file.
    ASSERT_TRUE(
        store_->sync().holdDeletion(syncID(2), 3, HeldDeletion::Reason::many, std::nullopt, marlowgate::Timestamp{}));
    auto seen = sync().onQueue([this] { return sync().ownFiles(); });
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->size(), 1u) << "while every read works, only the record without a held deletion gives files";
    // The first ownFiles() call has stored this row, and the copy is compared after the failed
    // reads to show that they did not rewrite it.
    const auto before = row(1, "microphone.caf");
    ASSERT_TRUE(before);

    const auto sql = std::string(drop);
    // Dropping the table makes later reads of it fail with an SQL error, which is not the same as
    // finding it empty. The next case gets its tables back through fresh().
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = db.run(sql, {}); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    EXPECT_FALSE(sync().onQueue([this] { return sync().ownFiles(); }));
    (void)sync().pass();
    EXPECT_TRUE(service_->starts.empty()) << "no file was sent";
    // With the recordingFiles table itself gone there is no row left to read, so the comparison is
    // made for the other three tables.
    if (sql != "DROP TABLE recordingFiles") {
      EXPECT_EQ(row(1, "microphone.caf"), before) << "its row is as it was";
    }
  }
}

TEST_F(RecordingFilePassTest, NewRowsWaitAndExistingRowsComeAsTheStoreHasThem) {
  makeRecord(1, {{"microphone.caf", "mmm"}});  // system.caf promised but not there
  auto own = sync().onQueue([this] { return sync().ownFiles(); });
  ASSERT_TRUE(own && own->size() == 1);
  const auto made = own->front();
  EXPECT_EQ(made.state, State::waiting);
  EXPECT_EQ(made.source, RecordingFileSource::recorded);
  EXPECT_EQ(made.size, 3);
  EXPECT_EQ(made.revision, 0);
  EXPECT_EQ(made.accountID, account_);

  // A downloaded copy's row is not this computer's file; an own row is returned unread.
  auto copy = made;
  // The ID must be the one computed for this name, so that the file written below meets this row
  // rather than counting as one not seen before.
  copy.id = fileID(1, "system.caf");
  copy.fileName = "system.caf";
  copy.source = RecordingFileSource::downloaded;
  ASSERT_EQ(store_->sync().putRecordingFile(copy, marlowgate::Timestamp{}), RecordStore::Outcome::done);
  ASSERT_TRUE(base::files::writeAtomically(root_ / "Recordings" / "record 1" / "system.caf", std::string_view("ss")));
  // The file shrinks from three bytes to one, yet the row expected below still says 3: a file that
  // already has a row is not measured again here.
  ASSERT_TRUE(
      base::files::writeAtomically(root_ / "Recordings" / "record 1" / "microphone.caf", std::string_view("m")));
  own = sync().onQueue([this] { return sync().ownFiles(); });
  ASSERT_TRUE(own);
  // Just the first row comes back: system.caf is now on disk, but its row says it was downloaded,
  // so it is not offered for sending.
  EXPECT_EQ(*own, (std::vector{made}));
}

TEST(RecordingSyncCountsTest, CountsLiveRowsByStateAndKind) {
  auto rowOf = [](SyncObjectKind kind, State state, std::optional<RecordingFileSource> source, std::int64_t size = 0,
                  bool deleted = false) {
    RecordingFileRow row;
    row.kind = kind;
    row.state = state;
    row.source = source;
    row.size = size;
    row.isDeleted = deleted;
    return row;
  };
  using K = SyncObjectKind;
  using S = RecordingFileSource;
  // Sending and waiting rows are added up together, whether recorded or imported, so screen gives
  // 2. Of the three failed camera rows one counts, since the others are downloaded or have no
  // source.
  const auto counts = RecordingSyncCounts::of({
      rowOf(K::audio, State::sent, S::recorded),
      rowOf(K::audio, State::sent, S::recorded, 0, true),  // deleted: never counted
      rowOf(K::screen, State::sending, S::recorded),
      rowOf(K::screen, State::waiting, S::imported),
      rowOf(K::camera, State::failed, S::recorded),
      rowOf(K::camera, State::failed, S::downloaded),  // not this computer's failure
      rowOf(K::camera, State::failed, std::nullopt),
      rowOf(K::audio, State::downloaded, S::downloaded, 10),
      rowOf(K::audio, State::downloaded, S::downloaded, 20),
      rowOf(K::audio, State::onService, std::nullopt, 99),
  });
  // The last two numbers are the downloaded files and their bytes: 2 files with 10 + 20 = 30. The
  // row that is merely on the service, with size 99, enters neither these nor the maps.
  EXPECT_EQ(counts, (RecordingSyncCounts{{{"audio", 1}}, {{"screen", 2}}, {{"camera", 1}}, 2, 30}));
}

}  // namespace
}  // namespace tallowmere::synctest
