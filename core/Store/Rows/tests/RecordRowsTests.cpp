/*
 * Checks that record, person, link and image rows survive the trip into SQLite and back, and what
 * happens when a stored value is not what the reader expects. Most tests write through the row
 * functions inside a store write, sometimes change a column with plain SQL, and then read through
 * the store, so decoding, ordering and logging are tested together. One test works on a bare
 * connection instead, because it needs tables built in its own column order. Rows are mostly
 * compared whole, so a single lost or misplaced field is enough to fail.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::testing;

// Adds two helpers to the store fixture: one that inserts a record through the store's own write
// path, and one that builds a record with its optional fields filled.
class Rows : public StoreFixture {
 protected:
  // The assertion returns from this helper only. A failed insert marks the test as failed, but the
  // test's own body runs on.
  void insert(const RecordRow& row) {
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      // The insert answers SQLResult<void> while the write expects SQLResult<bool>, so the error
      // has to be wrapped again to pass through.
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }
  // Starts from record 1 at second 5000 and gives the optional fields values, so that a column
  // left out of the insert or the reader shows up as a difference.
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
    // The offset is seven hours behind UTC (7 × 3600 = 25200 seconds). Row equality includes the
    // offset, so a moment brought back as the same instant in UTC would fail.
    row.transcriptUpdatedAt = at(3000, -25200);
    row.indexedAt = at(3000, -25200);
    row.markdownFileName = "Planning.md";
    // The leading zero byte catches bytes handled as C text, which would end before the first one.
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
    // The colon in the second file name checks that an entry is split after its id only, giving
    // b:c.jpg and not b.
    row.imageStack = {{uuid(11), "a.png"}, {uuid(12), "b:c.jpg"}};
    return row;
  }
};

TEST_F(Rows, EveryFieldComesBackAsWritten) {
  const auto row = full();
  insert(row);
  EXPECT_EQ(store_->record(row.id), row);
  // Read straight from the table, since the moment and its milliseconds are separate columns:
  // second 5000 has to be stored as 5,000,000.
  EXPECT_EQ(value("SELECT startedAtMilliseconds FROM records"), SQLValue(std::int64_t{5'000'000}));

  // An update rewrites every listed column and leaves the others alone.
  exec("UPDATE records SET userNameStale = 1, receivedShareID = 'share', keptBackFromSharing = 1");
  // The start is among the changes because its milliseconds must follow it, here from 5,000,000 to
  // 6,000,000. A title and an emptied list cover a plain column and one that goes back to NULL.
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

// Each case puts one odd value into an otherwise good record with plain SQL, past the row
// functions, and checks that the record is still read. These are columns where an unusable value
// costs only the field, not the row.
TEST_F(Rows, StoredValuesOfTheWrongKindTakeTheirFallback) {
  struct Case {
    const char* column;
    SQLValue stored;
    // Answers whether the field came out as the case wants it.
    std::function<bool(const RecordRow&)> reads;
  };
  // Numbers convert between kinds: 90 widens to 90.0 and 2.9 is cut to 2, while text in a number
  // column gives the default. The deletedAt case has to stay last, because the check after the
  // loop uses the row it leaves behind.
  const Case cases[] = {
      {"length", SQLValue(90), [](const RecordRow& r) { return r.length == 90.0; }},
      {"length", SQLValue("ninety"), [](const RecordRow& r) { return r.length == 0.0; }},
      {"engine", SQLValue("whisper"), [](const RecordRow& r) { return !r.engine; }},
      {"engine", SQLValue("on_this_mac"),
       [](const RecordRow& r) { return r.engine == TranscriptionEngine::onThisComputer; }},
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
         // Two of the six entries survive. The others lack a colon, an id, a file name or a
         // readable id, and each is dropped without taking its neighbours along. The last entry
         // splits at its first colon, so d:e.png stays whole.
         return r.imageStack == std::vector<RecordRow::StackedImage>{{uuid(11), "a.png"}, {uuid(13), "d:e.png"}};
       }},
      {"deletedAt", SQLValue("yesterday"), [](const RecordRow& r) { return !r.deletedAt; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    // Every case inserts the same id again, so the row of the case before must go first. It also
    // leaves a single row, which lets the update below do without a condition.
    exec("DELETE FROM records");
    insert(recordRow(1, 100));
    exec("UPDATE records SET " + std::string(c.column) + " = ?", {c.stored});
    // Reads deleted rows too. The live list would hide the row of the deletedAt case, although its
    // moment reads as nothing.
    auto all = store_->allRecords();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(c.reads(all[0]));
  }
  // A tombstone text that does not read still keeps the row out of the live list.
  EXPECT_TRUE(store_->records().empty());
}

// Here the damaged column is one the record cannot do without, so the whole row drops out. Only
// record 2 is damaged; records 1 and 3 stand on either side of it and must both still come back.
TEST_F(Rows, ADamagedRowIsLeftOutOnceLoggedAndLeftAlone) {
  insert(recordRow(1, 100));
  insert(recordRow(2, 200));
  insert(recordRow(3, 300));
  struct Case {
    const char* column;
    SQLValue stored;
  };
  // The cases cover a wrong letter case, an empty text, NULL, a number where a text belongs, and
  // texts that do not parse. The id is damaged as well, which leaves the row without a usable
  // identity.
  const Case cases[] = {
      {"state", SQLValue("Named")}, {"state", SQLValue("")},         {"availability", SQLValue()},
      {"startedAt", SQLValue(5)},   {"createdAt", SQLValue("soon")}, {"id", SQLValue("not-an-id")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    exec("DELETE FROM records WHERE id = ?", {uuid(2).text()});
    // A row whose id was overwritten is not found by the delete above. This one removes it, which
    // matters as soon as a case follows the one that damages the id.
    exec("DELETE FROM records WHERE id = 'not-an-id'");
    insert(recordRow(2, 200));
    exec("UPDATE records SET " + std::string(c.column) + " = ? WHERE id = ?", {c.stored, uuid(2).text()});
    auto rows = store_->records();
    ASSERT_EQ(rows.size(), 2u);
    // The latest start comes first: 300 before 100, with the damaged 200 between them gone.
    EXPECT_EQ(rows[0].id, uuid(3));
    EXPECT_EQ(rows[1].id, uuid(1));
  }
  // Read again and again, each damaged row is logged once; it stays in the file as it was.
  const auto logged = log_->count("storage.store_row_unreadable");
  store_->records();
  store_->snapshot();
  EXPECT_EQ(log_->count("storage.store_row_unreadable"), logged);
  // Records 1 and 3 and the row now called not-an-id: reading neither removed nor repaired it.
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
    // More than 32 bits can hold (at most 4,294,967,295 unsigned), so a narrowed byte count would
    // not compare equal.
    row.bytes = 5'000'000'000;
    row.namesRead = 4;
    return row;
  };
  // Insertion order and id order are both 21, 22, 23, 24, and creation order is 24, 22, 23, 21.
  // The expected 23, 22, 24, 21 matches none of them, so only sorting by time and then by
  // createdAt passes.
  const std::vector<ImageRow> rows{image(21, std::nullopt, 10), image(22, 30.0, 5), image(23, 2.5, 9),
                                   image(24, std::nullopt, 1)};
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    for (const auto& row : rows) EXPECT_TRUE(RecordRows::insertImage(db, row));
    return false;
  });
  auto read = store_->images(uuid(1));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], rows[2]);
  EXPECT_EQ(read[1], rows[1]);
  EXPECT_EQ(read[2], rows[3]);  // timeless, by createdAt
  EXPECT_EQ(read[3], rows[0]);
}

// Moments keep the offset of where they were taken, so their texts sort differently from the
// instants: 14:16 at UTC+14 comes first, though its text is a day later than 14:33 at UTC-10.
TEST_F(Rows, TimelessImagesComeByTheirMomentNotItsText) {
  // Leaves time empty, so createdAt alone decides the order, with the id settling ties.
  auto image = [](int n, marlowgate::Timestamp created) {
    ImageRow row;
    row.id = uuid(n);
    row.createdAt = row.updatedAt = created;
    row.deviceID = storeDevice;
    row.recordID = uuid(1);
    row.fileName = std::to_string(n) + ".png";
    return row;
  };
  // Sorted as texts these would come as 33, 31, 32, since the two at UTC-10 fall on the day
  // before. Their instants are 2000, 1000 and 1000 seconds, which gives 32, 33, 31.
  const std::vector<ImageRow> rows{image(31, at(2000, -36000)), image(32, at(1000, 50400)),
                                   image(33, at(1000, -36000))};
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    for (const auto& row : rows) EXPECT_TRUE(RecordRows::insertImage(db, row));
    return false;
  });
  auto read = store_->images(uuid(1));
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].id, uuid(32));  // one instant, two texts: by id
  EXPECT_EQ(read[1].id, uuid(33));
  EXPECT_EQ(read[2].id, uuid(31));
}

// People and links follow different orders: people come by name, links as they were inserted. Both
// are inserted against their id or name order, so a mix-up would show.
TEST_F(Rows, PeopleAndLinksComeBackInTheirOrder) {
  auto person = [](int n, std::string key) {
    PersonRow p;
    p.id = uuid(n);
    p.createdAt = at(1);
    p.updatedAt = at(2);
    p.deviceID = storeDevice;
    p.name = key;
    p.nameKey = key;
    // Only person 31 is merged into another, so one read covers both a filled and an empty
    // mergedIntoID.
    p.mergedIntoID = n == 31 ? std::optional(uuid(32)) : std::nullopt;
    return p;
  };
  auto link = [](int n, int person) {
    // Filled by position: id, created, updated, deleted, device, record, person, role. Moving a
    // field in the struct silently shifts values of the same type here.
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
  EXPECT_EQ(store_->links(uuid(1)), (std::vector<RecordPersonLink>{link(42, 31), link(41, 32)}));
  // A role has no fallback, so an unknown one drops link 42 from the answer.
  exec("UPDATE recordPeople SET role = 'guest' WHERE id = ?", {uuid(42).text()});
  EXPECT_EQ(store_->allLinks(), (std::vector<RecordPersonLink>{link(41, 32)}));
}

// A reader sizes its answer by the last read of the same statement; the answer is still exactly
// the rows of this read, however many the last one had.
TEST_F(Rows, AReaderAnswersTheRowsOfThisReadWhateverTheLastOneGave) {
  auto link = [](int n, int record) {
    return RecordPersonLink{uuid(n),      at(1),        at(2),     std::nullopt,
                            storeDevice,  uuid(record), uuid(500), RecordPersonLink::Role::attendee,
                            std::nullopt, std::nullopt};
  };
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    for (int n = 0; n < 40; ++n) EXPECT_TRUE(RecordRows::insertLink(db, link(100 + n, 1)));
    EXPECT_TRUE(RecordRows::insertLink(db, link(200, 2)));
    return false;
  });
  // The reads give 40, 1, 0 and 40 rows in turn, so the size remembered from the last read is
  // first too large, then too small. Leftover or missing rows would show in either direction.
  EXPECT_EQ(store_->links(uuid(1)).size(), 40u);
  EXPECT_EQ(store_->links(uuid(2)), std::vector<RecordPersonLink>{link(200, 2)});
  EXPECT_EQ(store_->links(uuid(3)), std::vector<RecordPersonLink>{});
  EXPECT_EQ(store_->links(uuid(1)).size(), 40u);
}

// Rows are read by the place of each column in the reader's select list. Each column here holds a
// value that no other column of the base row holds, so a column read into another field shows.
TEST_F(Rows, EveryColumnIsReadIntoItsOwnField) {
  struct Case {
    const char* column;
    SQLValue stored;
    // Makes the same change on the expected row that the stored value should cause.
    std::function<void(RecordRow&)> expect;
  };
  // The numbers 11 to 29 each belong to one case, so a stray value can be traced to its column.
  // The loop tests only what is listed here; a new column needs its own case.
  const Case cases[] = {
      {"createdAt", SQLValue(at(11).text()), [](RecordRow& r) { r.createdAt = at(11); }},
      {"updatedAt", SQLValue(at(12).text()), [](RecordRow& r) { r.updatedAt = at(12); }},
      {"deletedAt", SQLValue(at(13).text()), [](RecordRow& r) { r.deletedAt = at(13); }},
      {"deviceID", SQLValue(uuid(14).text()), [](RecordRow& r) { r.deviceID = uuid(14); }},
      {"folderPath", SQLValue("/elsewhere"), [](RecordRow& r) { r.folderPath = "/elsewhere"; }},
      {"title", SQLValue("Retitled"), [](RecordRow& r) { r.title = "Retitled"; }},
      {"startedAt", SQLValue(at(15).text()), [](RecordRow& r) { r.startedAt = at(15); }},
      {"length", SQLValue(16.25), [](RecordRow& r) { r.length = 16.25; }},
      {"state", SQLValue("held"), [](RecordRow& r) { r.state = RecordRow::State::held; }},
      {"failureCode", SQLValue("disk.full"), [](RecordRow& r) { r.failureCode = "disk.full"; }},
      {"availability", SQLValue("missing"), [](RecordRow& r) { r.availability = RecordRow::Availability::missing; }},
      {"audioAvailable", SQLValue(1), [](RecordRow& r) { r.audioAvailable = true; }},
      {"engine", SQLValue("openai"), [](RecordRow& r) { r.engine = TranscriptionEngine::openAI; }},
      {"voices", SQLValue(17), [](RecordRow& r) { r.voices = 17; }},
      {"voicesNamed", SQLValue(18), [](RecordRow& r) { r.voicesNamed = 18; }},
      {"voicesNotParticipant", SQLValue(19), [](RecordRow& r) { r.voicesNotParticipant = 19; }},
      {"detailsUpdatedAt", SQLValue(at(20).text()), [](RecordRow& r) { r.detailsUpdatedAt = at(20); }},
      {"transcriptUpdatedAt", SQLValue(at(21).text()), [](RecordRow& r) { r.transcriptUpdatedAt = at(21); }},
      {"indexedAt", SQLValue(at(22).text()), [](RecordRow& r) { r.indexedAt = at(22); }},
      {"markdownFileName", SQLValue("Copy.md"), [](RecordRow& r) { r.markdownFileName = "Copy.md"; }},
      {"markdownFolderBookmark", SQLValue(base::Bytes{0, 23}),
       [](RecordRow& r) {
         r.markdownFolderBookmark = base::Bytes{0, 23};
       }},
      {"seriesID", SQLValue(uuid(24).text()), [](RecordRow& r) { r.seriesID = uuid(24); }},
      {"projectID", SQLValue(uuid(25).text()), [](RecordRow& r) { r.projectID = uuid(25); }},
      {"markdownWrittenAt", SQLValue(at(26).text()), [](RecordRow& r) { r.markdownWrittenAt = at(26); }},
      {"markdownState", SQLValue("waiting"), [](RecordRow& r) { r.markdownState = RecordRow::CopyState::waiting; }},
      {"madeOnDeviceID", SQLValue(uuid(27).text()), [](RecordRow& r) { r.madeOnDeviceID = uuid(27); }},
      {"markdownRenameDue", SQLValue(1), [](RecordRow& r) { r.markdownRenameDue = true; }},
      {"hasVideo", SQLValue(1), [](RecordRow& r) { r.hasVideo = true; }},
      {"source", SQLValue("file"), [](RecordRow& r) { r.source = RecordOrigin::file; }},
      {"hasCameraVideo", SQLValue(1), [](RecordRow& r) { r.hasCameraVideo = true; }},
      {"imageCount", SQLValue(28), [](RecordRow& r) { r.imageCount = 28; }},
      {"imageStack", SQLValue(uuid(29).text() + ":29.png"),
       [](RecordRow& r) {
         r.imageStack = {{uuid(29), "29.png"}};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    exec("DELETE FROM records");
    const auto base = recordRow(1, 100);
    insert(base);
    exec("UPDATE records SET " + std::string(c.column) + " = ?", {c.stored});
    auto expected = base;
    c.expect(expected);
    auto all = store_->allRecords();
    ASSERT_EQ(all.size(), 1u);
    // Comparing the whole row catches both a value that missed its field and one that also changed
    // another.
    EXPECT_EQ(all[0], expected);
  }
}

// A table made with its columns in another order than the schema's (as an older file may be):
// readers name every column they select, so each value still lands in its field, and a row held
// as a map of names reads the same as one read from the file.
TEST(RowsInAnyTableOrder, ReadAsTheyWereWritten) {
  // Works on its own in-memory database, which is gone when the connection closes. The reference
  // below points into opened, so opened has to outlive each use of db.
  auto opened = SQLiteConnection::open(":memory:", false);
  ASSERT_TRUE(opened);
  auto& db = **opened;
  for (const char* name : {"records", "people", "recordPeople", "images"}) {
    // A copy, so reversing it leaves the schema's own list as it was.
    auto columns = RecordStoreSchema::table(name).columns;
    std::reverse(columns.begin(), columns.end());
    ASSERT_TRUE(db.execute(RecordStoreSchema::create(name, columns, false)));
  }
  // Fields not set here, such as engine and failureCode, check that an empty value also comes back
  // empty.
  RecordRow record;
  record.id = uuid(1);
  record.createdAt = at(1);
  record.updatedAt = at(2);
  record.deviceID = uuid(4);
  record.folderPath = "/home/ada/Recordings/1";
  record.title = "Planning";
  record.startedAt = at(100);
  record.length = 90.5;
  record.state = RecordRow::State::transcribing;
  record.availability = RecordRow::Availability::unreachable;
  record.detailsUpdatedAt = at(3);
  record.voicesNamed = 2;
  // Present but without bytes, which must stay distinct from no bookmark at all: reading it back
  // as nothing would fail the comparison.
  record.markdownFolderBookmark = base::Bytes{};
  record.seriesID = uuid(5);
  record.imageStack = {{uuid(6), "6.png"}};
  PersonRow person{uuid(2), at(1), at(2), at(3), uuid(4), "Ada", "ada", true, uuid(5), at(6), uuid(7)};
  RecordPersonLink link{uuid(3), at(1),  at(2), std::nullopt, uuid(4), uuid(1), uuid(2), RecordPersonLink::Role::user,
                        uuid(8), uuid(9)};
  // The negative byte count checks that the number keeps its sign and is not held to a range on
  // the way.
  ImageRow image{uuid(10), at(1), at(2), std::nullopt, uuid(4), uuid(1),      ImageKind::still,
                 "10.png", 1.5,   -3,    640,          480,     std::nullopt, 2};
  ASSERT_TRUE(RecordRows::insertRecord(db, record));
  ASSERT_TRUE(RecordRows::insertPerson(db, person));
  ASSERT_TRUE(RecordRows::insertLink(db, link));
  ASSERT_TRUE(RecordRows::insertImage(db, image));

  // The condition 1 holds for every row, so the person comes back although its deletedAt is set.
  EXPECT_EQ(RecordRows::readRecords(db, "1")->rows, std::vector<RecordRow>{record});
  EXPECT_EQ(RecordRows::readPeople(db, "1")->rows, std::vector<PersonRow>{person});
  EXPECT_EQ(RecordRows::readLinks(db, "1")->rows, std::vector<RecordPersonLink>{link});
  EXPECT_EQ(RecordRows::readImages(db, "1")->rows, std::vector<ImageRow>{image});

  // The map sorts by column name and loses the statement order, so decoding from it can only work
  // by name.
  auto asMap = [](const RecordRows::ColumnValues& values) {
    RecordRows::ColumnMap map;
    for (const auto& [name, value] : values) map.emplace(name, value);
    return map;
  };
  EXPECT_EQ(RecordRows::record(asMap(RecordRows::values(record))), record);
  EXPECT_EQ(RecordRows::person(asMap(RecordRows::values(person))), person);
  EXPECT_EQ(RecordRows::link(asMap(RecordRows::values(link))), link);
  EXPECT_EQ(RecordRows::image(asMap(RecordRows::values(image))), image);
  EXPECT_EQ(RecordRows::link({}), std::nullopt);  // a map without the required columns
}

TEST(RecordRow, DerivedValues) {
  RecordRow row;
  row.voices = 3;
  row.voicesNamed = 2;
  row.voicesNotParticipant = 2;
  // 3 voices less 2 named and 2 not participants would be -1; the result stops at 0. Without the
  // latter, 3 - 2 leaves 1.
  EXPECT_EQ(row.voicesToName(), 0);
  row.voicesNotParticipant = 0;
  EXPECT_EQ(row.voicesToName(), 1);
  auto deleted = row;
  deleted.deletedAt = at(1);
  EXPECT_TRUE(deleted.isDeleted());
  EXPECT_FALSE(row.isDeleted());
  EXPECT_NE(deleted, row);
  auto shifted = row;
  // Moves only the offset, by two hours, and not the instant. Equality is therefore stricter than
  // sorting by moment, which looks at the instant alone.
  shifted.updatedAt.offsetSeconds = 7200;
  EXPECT_NE(shifted, row);
  EXPECT_EQ(base::fromText<RecordRow::State>("named"), RecordRow::State::named);
  // State texts match by exact letter case, which is why a stored Named makes a record unreadable.
  EXPECT_EQ(base::fromText<RecordRow::State>("NAMED"), std::nullopt);
  EXPECT_EQ(base::fromText<RecordRow::State>(""), std::nullopt);
  EXPECT_EQ(RecordStoreSnapshot::empty(), (RecordStoreSnapshot{{}, {}, std::nullopt, {}, {}, {}}));
  row.folderPath = "/home/ada/Recordings/2026-06-09 Planning";
  EXPECT_EQ(row.folder(), std::filesystem::path("/home/ada/Recordings/2026-06-09 Planning"));
}

}  // namespace
