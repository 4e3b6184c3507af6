/*
 * Checks how records, images, people and links turn into table rows and back. Rows go in through
 * RecordRows inside store_->write and are read through the store's own lists, while exec plants
 * values that the row types could not hold. Two kinds of bad data are told apart: a field with a
 * fallback takes it and the row stays, while a damaged required field keeps the whole row out of
 * the lists but not out of the file.
 */
#include <gtest/gtest.h>

#include "core/Store/RecordRows.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

class Rows : public StoreFixture {
 protected:
  void insert(const RecordRow& row) {
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }
  // Fills many optional fields, so a column forgotten in writing or reading shows up as a
  // difference. The second image name holds a colon, which is also the separator in the stored
  // stack, and two times carry an offset of -25200 seconds, seven hours, that has to survive.
  RecordRow full() {
    auto row = recordRow(1, 5000);
    row.deletedAt = std::nullopt;
    row.failureCode = "engine.refused";
    row.state = RecordRow::State::failed;
    row.availability = RecordRow::Availability::unreachable;
    row.audioAvailable = true;
    row.engine = TranscriptionEngine::openAI;
    row.voices = 4;
    row.voicesNamed = 2;
    row.voicesNotParticipant = 1;
    row.transcriptUpdatedAt = at(3000, -25200);
    row.indexedAt = at(3000, -25200);
    row.markdownFileName = "Planning.md";
    row.markdownFolderBookmark = base::Bytes{0, 1, 2};
    row.seriesID = uuid(7);
    row.projectID = uuid(8);
    row.markdownWrittenAt = at(3100);
    row.markdownState = RecordRow::CopyState::moved;
    row.madeOnDeviceID = uuid(9);
    row.markdownRenameDue = true;
    row.hasVideo = true;
    row.source = RecordOrigin::file;
    row.hasCameraVideo = true;
    row.imageCount = 5;
    row.imageStack = {{uuid(11), "a.png"}, {uuid(12), "b:c.jpg"}};
    return row;
  }
};

TEST_F(Rows, EveryFieldComesBackAsWritten) {
  const auto row = full();
  insert(row);
  EXPECT_EQ(store_->record(row.id), row);
  // Derived on writing: a start of 5000 seconds becomes 5,000,000 milliseconds, the column
  // TurnIndexKeys::startOf reads to find a record's block.
  EXPECT_EQ(value("SELECT startedAtMilliseconds FROM records"), SQLValue(std::int64_t{5'000'000}));

  // An update rewrites every listed column and leaves the others alone.
  exec("UPDATE records SET userNameStale = 1, receivedShareID = 'share', keptBackFromSharing = 1");
  auto changed = row;
  changed.startedAt = at(6000);
  changed.title = "Renamed";
  changed.imageStack.clear();
  ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordRows::updateRecord(db, changed); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  EXPECT_EQ(store_->record(row.id), changed);
  EXPECT_EQ(value("SELECT startedAtMilliseconds FROM records"), SQLValue(std::int64_t{6'000'000}));
  EXPECT_EQ(value("SELECT imageStack FROM records"), SQLValue());  // an empty stack is stored as NULL
  EXPECT_EQ(value("SELECT userNameStale FROM records"), SQLValue(1));
  EXPECT_EQ(value("SELECT receivedShareID FROM records"), SQLValue("share"));
}

TEST_F(Rows, StoredValuesOfTheWrongKindTakeTheirFallback) {
  struct Case {
    const char* column;
    SQLValue stored;
    std::function<bool(const RecordRow&)> reads;
  };
  // Numbers are converted: 90 reads as 90.0, 2.9 as 2 voices and 2 as true. Texts match by exact
  // spelling, so Written gives no markdownState. A missing or unknown source reads as recorded,
  // and a bookmark stored as text instead of bytes reads as none.
  const Case cases[] = {
      {"length", SQLValue(90), [](const RecordRow& r) { return r.length == 90.0; }},
      {"length", SQLValue("ninety"), [](const RecordRow& r) { return r.length == 0.0; }},
      {"engine", SQLValue("whisper"), [](const RecordRow& r) { return !r.engine; }},
      {"engine", SQLValue("on_this_mac"),
       [](const RecordRow& r) { return r.engine == TranscriptionEngine::onThisMac; }},
      {"markdownState", SQLValue("Written"), [](const RecordRow& r) { return !r.markdownState; }},
      {"source", SQLValue(), [](const RecordRow& r) { return r.source == RecordOrigin::recorded; }},
      {"source", SQLValue("imported"), [](const RecordRow& r) { return r.source == RecordOrigin::recorded; }},
      {"source", SQLValue("file"), [](const RecordRow& r) { return r.source == RecordOrigin::file; }},
      {"hasVideo", SQLValue(2), [](const RecordRow& r) { return r.hasVideo; }},
      {"hasVideo", SQLValue(), [](const RecordRow& r) { return !r.hasVideo; }},
      {"markdownFolderBookmark", SQLValue("bookmark"), [](const RecordRow& r) { return !r.markdownFolderBookmark; }},
      {"voices", SQLValue(2.9), [](const RecordRow& r) { return r.voices == 2; }},
      {"imageStack",
       SQLValue("00000000-0000-4000-8000-000000000011:a.png;nocolon;:empty.png;"
                "00000000-0000-4000-8000-000000000012:;not-a-uuid:c.png;"
                "00000000-0000-4000-8000-000000000013:d:e.png"),
       [](const RecordRow& r) {
         // Two of the six entries survive. Those with no colon, no ID, no name or an ID that does
         // not parse are dropped. The split is at the first colon, so the last entry keeps d:e.png
         // as its name.
         return r.imageStack == std::vector<RecordRow::StackedImage>{{uuid(11), "a.png"}, {uuid(13), "d:e.png"}};
       }},
      {"deletedAt", SQLValue("yesterday"), [](const RecordRow& r) { return !r.deletedAt; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    exec("DELETE FROM records");
    insert(recordRow(1, 100));
    exec("UPDATE records SET " + std::string(c.column) + " = ?", {c.stored});
    auto all = store_->allRecords();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(c.reads(all[0]));
  }
  // A tombstone text that does not read still keeps the row out of the live list.
  EXPECT_TRUE(store_->records().empty());
}

TEST_F(Rows, ADamagedRowIsLeftOutOnceLoggedAndLeftAlone) {
  insert(recordRow(1, 100));
  insert(recordRow(2, 200));
  insert(recordRow(3, 300));
  struct Case {
    const char* column;
    SQLValue stored;
  };
  // These columns are required and have no fallback. Spelling counts for state, NULL is no
  // availability, and neither the number 5 nor a word is a time.
  const Case cases[] = {
      {"state", SQLValue("Named")}, {"state", SQLValue("")},         {"availability", SQLValue()},
      {"startedAt", SQLValue(5)},   {"createdAt", SQLValue("soon")}, {"id", SQLValue("not-an-id")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    exec("DELETE FROM records WHERE id = ?", {uuid(2).text()});
    // The case that changes the ID leaves a row that uuid(2) no longer finds, so it is removed by
    // its planted ID.
    exec("DELETE FROM records WHERE id = 'not-an-id'");
    insert(recordRow(2, 200));
    exec("UPDATE records SET " + std::string(c.column) + " = ? WHERE id = ?", {c.stored, uuid(2).text()});
    auto rows = store_->records();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, uuid(3));
    EXPECT_EQ(rows[1].id, uuid(1));
  }
  // Read again and again, each damaged row is logged once; it stays in the file as it was.
  const auto logged = log_->count("storage.store_row_unreadable");
  store_->records();
  store_->snapshot();
  EXPECT_EQ(log_->count("storage.store_row_unreadable"), logged);
  EXPECT_EQ(value("SELECT count(*) FROM records"), SQLValue(3));
}

TEST_F(Rows, ImagesComeInRecordingTimeOrderWithTimelessOnesLast) {
  auto image = [](int n, std::optional<double> time, std::int64_t created) {
    ImageRow row;
    row.id = uuid(n);
    row.createdAt = at(created);
    row.updatedAt = at(created);
    row.deviceID = storeDevice;
    row.recordID = uuid(1);
    row.kind = ImageKind::attendees;
    row.fileName = std::to_string(n) + ".png";
    row.time = time;
    // Above 4,294,967,295, the most 32 bits can hold, so a size cut to a narrower integer would
    // show.
    row.bytes = 5'000'000'000;
    row.namesRead = 4;
    return row;
  };
  const std::vector<ImageRow> rows{image(21, std::nullopt, 10), image(22, 30.0, 5), image(23, 2.5, 9),
                                   image(24, std::nullopt, 1)};
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    for (const auto& row : rows) EXPECT_TRUE(RecordRows::insertImage(db, row));
    return false;
  });
  auto read = store_->images(uuid(1));
  ASSERT_EQ(read.size(), 4u);
  // Inserted as 21 to 24 and read as 23, 22, 24, 21: first the times 2.5 and 30, then createdAt 1
  // and 10. SQLite puts NULL first in a rising sort, so the order has to place timeless images
  // explicitly.
  EXPECT_EQ(read[0], rows[2]);
  EXPECT_EQ(read[1], rows[1]);
  EXPECT_EQ(read[2], rows[3]);  // timeless, by createdAt
  EXPECT_EQ(read[3], rows[0]);
}

TEST_F(Rows, PeopleAndLinksComeBackInTheirOrder) {
  auto person = [](int n, std::string key) {
    PersonRow p;
    p.id = uuid(n);
    p.createdAt = at(1);
    p.updatedAt = at(2);
    p.deviceID = storeDevice;
    p.name = key;
    p.nameKey = key;
    // Person 31 points to 32, which is inserted after it, so the insert has to accept a target
    // that is not there yet.
    p.mergedIntoID = n == 31 ? std::optional(uuid(32)) : std::nullopt;
    return p;
  };
  auto link = [](int n, int person) {
    return RecordPersonLink{uuid(n),      at(1),   at(2),        std::nullopt,
                            storeDevice,  uuid(1), uuid(person), RecordPersonLink::Role::speaker,
                            std::nullopt, uuid(99)};
  };
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    EXPECT_TRUE(RecordRows::insertPerson(db, person(31, "zoe")));
    EXPECT_TRUE(RecordRows::insertPerson(db, person(32, "ada")));
    EXPECT_TRUE(RecordRows::insertLink(db, link(42, 31)));
    EXPECT_TRUE(RecordRows::insertLink(db, link(41, 32)));
    return false;
  });
  EXPECT_EQ(store_->people(), (std::vector<PersonRow>{person(32, "ada"), person(31, "zoe")}));
  // Both links have the same createdAt and come back as they were inserted, 42 before 41, not by
  // rising ID.
  EXPECT_EQ(store_->links(uuid(1)), (std::vector<RecordPersonLink>{link(42, 31), link(41, 32)}));
  // An unknown role drops the link from the list instead of reading as some default role.
  exec("UPDATE recordPeople SET role = 'guest' WHERE id = ?", {uuid(42).text()});
  EXPECT_EQ(store_->allLinks(), (std::vector<RecordPersonLink>{link(41, 32)}));
}

TEST(RecordRow, DerivedValues) {
  RecordRow row;
  row.voices = 3;
  row.voicesNamed = 2;
  row.voicesNotParticipant = 2;
  // 3 voices less 2 named less 2 not participating is -1, which is held at 0. With none set apart,
  // 1 remains.
  EXPECT_EQ(row.voicesToName(), 0);
  row.voicesNotParticipant = 0;
  EXPECT_EQ(row.voicesToName(), 1);
  auto deleted = row;
  deleted.deletedAt = at(1);
  EXPECT_TRUE(deleted.isDeleted());
  EXPECT_FALSE(row.isDeleted());
  EXPECT_NE(deleted, row);
  auto shifted = row;
  // The same moment with another offset is not equal, which is how the round trip above would
  // notice a lost offset.
  shifted.updatedAt.offsetSeconds = 7200;
  EXPECT_NE(shifted, row);
  EXPECT_EQ(base::fromText<RecordRow::State>("named"), RecordRow::State::named);
  EXPECT_EQ(base::fromText<RecordRow::State>("NAMED"), std::nullopt);
  EXPECT_EQ(base::fromText<RecordRow::State>(""), std::nullopt);
  EXPECT_EQ(RecordStoreSnapshot::empty(), (RecordStoreSnapshot{{}, {}, std::nullopt, {}, {}}));
  row.folderPath = "/home/ada/Recordings/2026-06-09 Planning";
  EXPECT_EQ(row.folder(), std::filesystem::path("/home/ada/Recordings/2026-06-09 Planning"));
}

}  // namespace
