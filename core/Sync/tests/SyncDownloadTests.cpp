#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/SharedCopies.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/tests/TwoComputers.hpp"

namespace tallowmere::synctest {
namespace {

class SyncDownloadTest : public TwoComputersTest {
 protected:
  std::int64_t transcriptRevision(int n) {
    const auto rows = service->objects().objectRows(email);
    auto row = std::ranges::find_if(
        rows, [&](const SyncObjectRow& r) { return r.kind == SyncObjectKind::transcript && r.objectID == syncID(n); });
    EXPECT_NE(row, rows.end()) << n;
    return row == rows.end() ? -1 : row->revision;
  }
  // A recording file of record n on the service, as another computer's recording sync leaves it:
  // a row of the account's feed after everything sent so far.
  base::UUID putRecordingFileRow(int n, SyncObjectKind kind) {
    const base::UUID fileID = base::UUID::random();
    service->seed([&](RulesTables&, RulesDataTables& data) {
      SyncObjectRow row;
      row.kind = kind;
      row.objectID = fileID;
      row.recordID = syncID(n);
      row.createdAt = row.updatedAt = "2023-11-14T22:13:20.000Z";
      row.deviceID = a.device;
      row.size = 4096;
      row.revision = data.nextRevision(account_);
      data.objects[account_][tableKey(kind, fileID)] = RulesStored{row, std::nullopt};
    });
    return fileID;
  }
  std::string transcriptOn(SyncComputer& computer, int n) {
    auto record = computer.store->record(syncID(n));
    if (!record) return "<no record>";
    return base::files::readText(record->folder() / "record-transcript.json").value_or("<none>");
  }
};

// A pass that ends inside a page keeps every row it finished: the stored cursor stands at the
// last of them, so the next pass asks after it and takes the rest.
TEST_F(SyncDownloadTest, APassEndingInsideAPageKeepsTheRowsItFinished) {
  for (int n = 1; n <= 3; ++n) a.makeRecord(n, 1'700'000'100);
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(b.pass());

  // A sends the records newest first, so each round's page lists the transcripts of 3, 2, 1.
  struct Case {
    const char* name;
    int broken;                       // the record whose transcript B cannot read
    std::optional<int> lastFinished;  // the record of the row the cursor stands at; none: the page's start
  };
  const Case cases[] = {
      {"the page's first row", 3, std::nullopt},
      {"a row inside the page", 2, 3},
      {"the page's last row", 1, 2},
  };
  std::int64_t seconds = 1'700'000'100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = b.store->sync().syncCursor().revision;
    seconds += 100;
    for (int n = 1; n <= 3; ++n) a.writeTranscript(a.store->record(syncID(n))->folder(), seconds);
    ASSERT_TRUE(a.pass());
    ASSERT_LT(transcriptRevision(3), transcriptRevision(2));
    ASSERT_LT(transcriptRevision(2), transcriptRevision(1));

    // A folder where the broken record's transcript belongs: B cannot read its local document.
    const auto local = b.store->record(syncID(c.broken))->folder() / "record-transcript.json";
    std::filesystem::remove(local);
    std::filesystem::create_directories(local);
    auto failed = b.pass();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(isStop(failed.error(), SyncStop::localUnreadable));
    EXPECT_EQ(b.store->sync().syncCursor().revision, c.lastFinished ? transcriptRevision(*c.lastFinished) : before);
    for (int n = 3; n > c.broken; --n) EXPECT_EQ(transcriptOn(b, n), transcriptOn(a, n)) << n;

    std::filesystem::remove(local);
    ASSERT_TRUE(b.pass());
    EXPECT_EQ(b.store->sync().syncCursor().revision, transcriptRevision(1));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(transcriptOn(b, n), transcriptOn(a, n)) << n;
  }
}

// A page is stored whole or not at all: when the store refuses its write, no record, state or
// cursor of it is kept, and the next pass takes the page again into the folders it wrote, without
// doubling a record or keeping a copy of its own version beside it.
TEST_F(SyncDownloadTest, APageTheStoreRefusesLeavesNothingAndComesAgainWhole) {
  for (int n = 1; n <= 3; ++n) a.makeRecord(n, 1'700'000'100);
  ASSERT_TRUE(a.pass());
  auto refuse = [&](const std::string& sql) {
    ASSERT_EQ(b.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = db.run(sql); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  };
  // The page's last state cannot be written: its transcripts' states are refused.
  refuse(
      "CREATE TRIGGER refusedPage BEFORE INSERT ON syncObjects WHEN NEW.kind = 'transcript' BEGIN "
      "SELECT RAISE(ABORT, 'refused'); END");
  auto failed = b.pass();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(isStop(failed.error(), SyncStop::writeRefused));
  EXPECT_TRUE(b.store->records().empty());
  EXPECT_TRUE(b.store->sync().syncObjects().empty());
  EXPECT_EQ(b.store->sync().syncCursor().revision, 0);

  refuse("DROP TRIGGER refusedPage");
  ASSERT_TRUE(b.pass());
  ASSERT_EQ(b.store->records().size(), 3u);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(transcriptOn(b, n), transcriptOn(a, n)) << n;
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(b.recordings())) {
    folders.push_back(entry.path().filename().string());
    for (const auto& file : std::filesystem::directory_iterator(entry.path()))
      EXPECT_EQ(file.path().filename().string().find("conflict"), std::string::npos) << file.path();
  }
  EXPECT_EQ(folders.size(), 3u);
}

// The recording-file rows of a page are stored with its documents in its one transaction: a page
// the store refuses keeps none of them either, and the next pass stores them with the rest.
TEST_F(SyncDownloadTest, RecordingFileRowsAreStoredWithTheirPageOrNotAtAll) {
  for (int n = 1; n <= 2; ++n) a.makeRecord(n, 1'700'000'100);
  ASSERT_TRUE(a.pass());
  const std::vector<std::pair<base::UUID, SyncObjectKind>> files{
      {putRecordingFileRow(1, SyncObjectKind::audio), SyncObjectKind::audio},
      {putRecordingFileRow(2, SyncObjectKind::screen), SyncObjectKind::screen}};
  // The page's last object state cannot be written, after every recording-file row was taken.
  ASSERT_EQ(b.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = db.run(
        "CREATE TRIGGER refusedPage BEFORE INSERT ON syncObjects WHEN NEW.kind = 'transcript' BEGIN "
        "SELECT RAISE(ABORT, 'refused'); END");
    if (!done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  auto failed = b.pass();
  ASSERT_FALSE(failed);
  EXPECT_TRUE(isStop(failed.error(), SyncStop::writeRefused));
  for (const auto& [id, kind] : files) EXPECT_FALSE(b.store->sync().recordingFile(id)) << base::toText(kind);
  EXPECT_TRUE(b.store->records().empty());

  ASSERT_EQ(b.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("DROP TRIGGER refusedPage"); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  auto passed = b.pass();
  ASSERT_TRUE(passed);
  for (const auto& [id, kind] : files) {
    auto row = b.store->sync().recordingFile(id);
    ASSERT_TRUE(row) << base::toText(kind);
    EXPECT_EQ(row->kind, kind);
    EXPECT_EQ(row->state, RecordingFileState::onService);
    EXPECT_EQ(row->objectSize, 4096);
  }
  EXPECT_EQ(b.store->records().size(), 2u);
}

}  // namespace
}  // namespace tallowmere::synctest
