/*
 * Translates rows of the records, people, recordPeople and images tables to plain row values and
 * back. A read selects the schema's columns, steps the statement and hands each row to a decoder,
 * which finds its values by positions looked up once per table; a row lacking a required value is
 * listed as refused and the read goes on. The same decoders serve rows given as maps of column
 * name to value. A write turns a row into a list of names and values that begins with the id, and
 * binds it to a statement text made once from the same kind of list.
 */
#include "core/Store/Rows/RecordRows.hpp"

#include <algorithm>

#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Search/TurnIndexKeys.hpp"

namespace tallowmere {

namespace {

using ColumnMap = RecordRows::ColumnMap;
using ColumnValues = RecordRows::ColumnValues;
using Table = RecordStoreSchema::Table;

// ---- where each column sits in a reader's row

// Readers select every column of the table in the schema's declared order, so a column's place is
// found once by its name; a name the schema lacks reads as null, like a missing map entry.
int position(const Table& table, std::string_view name) {
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    if (table.columns[i].name == name) return static_cast<int>(i);
  // No valid index is negative, so HeldRow can tell this answer from a real place.
  return -1;
}

// A row held as values in the schema's column order, read like a row being stepped.
struct HeldRow {
  // Only a reference: the values must outlive this view, which is why the map readers below keep
  // them in a local while decoding.
  const SQLRow& values;
  SQLColumn operator[](int i) const {
    return i < 0 || static_cast<std::size_t>(i) >= values.size() ? SQLColumn() : SQLColumn(values[i]);
  }
};

// A map of column name to value, laid out in the table's order.
SQLRow inOrder(const Table& table, const ColumnMap& row) {
  // Walks the schema and not the map, so every value lands at the index position() gives. With
  // columns id, createdAt, updatedAt and a map lacking createdAt the result is id, null,
  // updatedAt; map keys the table lacks are dropped.
  SQLRow values;
  values.reserve(table.columns.size());
  for (const auto& column : table.columns) {
    auto found = row.find(column.name);
    values.push_back(found == row.end() ? SQLValue() : found->second);
  }
  return values;
}

// The five columns every row table begins with; all but deletedAt are required.
struct CommonColumns {
  int id, createdAt, updatedAt, deletedAt, deviceID;
  explicit CommonColumns(const Table& t)
      : id(position(t, "id")),
        createdAt(position(t, "createdAt")),
        updatedAt(position(t, "updatedAt")),
        deletedAt(position(t, "deletedAt")),
        deviceID(position(t, "deviceID")) {}
};

// Where each field of a RecordRow sits in the records table. startedAtMilliseconds has no member
// here: it is written and sorted by, while decodeRecord takes the start from startedAt.
struct RecordColumns : CommonColumns {
  int folderPath, title, startedAt, length, state, failureCode, availability, audioAvailable, engine, voices,
      voicesNamed, voicesNotParticipant, detailsUpdatedAt, transcriptUpdatedAt, indexedAt, markdownFileName,
      markdownFolderBookmark, seriesID, projectID, markdownWrittenAt, markdownState, madeOnDeviceID, markdownRenameDue,
      hasVideo, source, hasCameraVideo, imageCount, imageStack;
  explicit RecordColumns(const Table& t)
      : CommonColumns(t),
        folderPath(position(t, "folderPath")),
        title(position(t, "title")),
        startedAt(position(t, "startedAt")),
        length(position(t, "length")),
        state(position(t, "state")),
        failureCode(position(t, "failureCode")),
        availability(position(t, "availability")),
        audioAvailable(position(t, "audioAvailable")),
        engine(position(t, "engine")),
        voices(position(t, "voices")),
        voicesNamed(position(t, "voicesNamed")),
        voicesNotParticipant(position(t, "voicesNotParticipant")),
        detailsUpdatedAt(position(t, "detailsUpdatedAt")),
        transcriptUpdatedAt(position(t, "transcriptUpdatedAt")),
        indexedAt(position(t, "indexedAt")),
        markdownFileName(position(t, "markdownFileName")),
        markdownFolderBookmark(position(t, "markdownFolderBookmark")),
        seriesID(position(t, "seriesID")),
        projectID(position(t, "projectID")),
        markdownWrittenAt(position(t, "markdownWrittenAt")),
        markdownState(position(t, "markdownState")),
        madeOnDeviceID(position(t, "madeOnDeviceID")),
        markdownRenameDue(position(t, "markdownRenameDue")),
        hasVideo(position(t, "hasVideo")),
        source(position(t, "source")),
        hasCameraVideo(position(t, "hasCameraVideo")),
        imageCount(position(t, "imageCount")),
        imageStack(position(t, "imageStack")) {}
};

struct PersonColumns : CommonColumns {
  int name, nameKey, isUser, voiceProfileID, lastAppearedAt, mergedIntoID;
  explicit PersonColumns(const Table& t)
      : CommonColumns(t),
        name(position(t, "name")),
        nameKey(position(t, "nameKey")),
        isUser(position(t, "isUser")),
        voiceProfileID(position(t, "voiceProfileID")),
        lastAppearedAt(position(t, "lastAppearedAt")),
        mergedIntoID(position(t, "mergedIntoID")) {}
};

struct LinkColumns : CommonColumns {
  int recordID, personID, role, attendeeID, voiceID;
  explicit LinkColumns(const Table& t)
      : CommonColumns(t),
        recordID(position(t, "recordID")),
        personID(position(t, "personID")),
        role(position(t, "role")),
        attendeeID(position(t, "attendeeID")),
        voiceID(position(t, "voiceID")) {}
};

struct ImageColumns : CommonColumns {
  int recordID, kind, fileName, time, bytes, pixelWidth, pixelHeight, namesRead, namesAdded;
  explicit ImageColumns(const Table& t)
      : CommonColumns(t),
        recordID(position(t, "recordID")),
        kind(position(t, "kind")),
        fileName(position(t, "fileName")),
        time(position(t, "time")),
        bytes(position(t, "bytes")),
        pixelWidth(position(t, "pixelWidth")),
        pixelHeight(position(t, "pixelHeight")),
        namesRead(position(t, "namesRead")),
        namesAdded(position(t, "namesAdded")) {}
};

// The lookup by name runs on the first call for each Columns type and is kept for the life of the
// process. The table name counts only on that first call, so a Columns type must always be asked
// for with the same table.
template <typename Columns>
const Columns& columnsOf(std::string_view table) {
  static const Columns columns(RecordStoreSchema::table(table));
  return columns;
}

// ---- decoding

struct RowFields {
  // The order here differs from the table's, with the two ids first; the braces in rowFields
  // follow this order.
  base::UUID id, deviceID;
  marlowgate::Timestamp createdAt, updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;
};

// Reads what all four row types share, from a stepped statement or a HeldRow alike. Answers
// nothing if the id, either moment or the device is unreadable, and the decoders then give up the
// whole row.
template <typename Row>
std::optional<RowFields> rowFields(const Row& row, const CommonColumns& c) {
  auto id = stored::readID(row[c.id]);
  auto createdAt = stored::readMoment(row[c.createdAt]);
  auto updatedAt = stored::readMoment(row[c.updatedAt]);
  auto deviceID = stored::readID(row[c.deviceID]);
  if (!id || !createdAt || !updatedAt || !deviceID) return std::nullopt;
  return RowFields{*id, *deviceID, *createdAt, *updatedAt, stored::readMoment(row[c.deletedAt])};
}

// Copies the bytes out, because a value in a stepped SQLite row lasts only until the next step. A
// column without a blob gives nullopt, which is not the same as an empty blob.
std::optional<base::Bytes> readBlob(SQLColumn value) {
  auto bytes = value.blob();
  return bytes ? std::optional<base::Bytes>(base::Bytes(bytes->begin(), bytes->end())) : std::nullopt;
}

// Decodes in two stages: the values a record cannot do without are checked first, then the rest
// are filled in with fallbacks, so that one odd optional column does not cost the whole record.
template <typename Row>
std::optional<RecordRow> decodeRecord(const Row& row) {
  const auto& c = columnsOf<RecordColumns>("records");
  auto fields = rowFields(row, c);
  if (!fields) return std::nullopt;
  auto startedAt = stored::readMoment(row[c.startedAt]);
  auto detailsUpdatedAt = stored::readMoment(row[c.detailsUpdatedAt]);
  auto state = stored::readChoice<RecordRow::State>(row[c.state]);
  auto availability = stored::readChoice<RecordRow::Availability>(row[c.availability]);
  // State and availability have defaults in RecordRow, but a row whose text for either cannot be
  // read is refused and not given the default.
  if (!startedAt || !detailsUpdatedAt || !state || !availability) return std::nullopt;

  RecordRow r;
  r.id = fields->id;
  r.createdAt = fields->createdAt;
  r.updatedAt = fields->updatedAt;
  r.deletedAt = fields->deletedAt;
  r.deviceID = fields->deviceID;
  // A missing text becomes empty and a missing number 0 where the field is not optional; optional
  // fields stay absent instead.
  r.folderPath = stored::readText(row[c.folderPath]).value_or("");
  r.title = stored::readText(row[c.title]).value_or("");
  r.startedAt = *startedAt;
  r.length = stored::readSeconds(row[c.length]).value_or(0);
  r.state = *state;
  r.failureCode = stored::readText(row[c.failureCode]);
  r.availability = *availability;
  r.audioAvailable = stored::readFlag(row[c.audioAvailable]);
  r.engine = stored::readChoice<TranscriptionEngine>(row[c.engine]);
  r.voices = stored::readWhole(row[c.voices]).value_or(0);
  r.voicesNamed = stored::readWhole(row[c.voicesNamed]).value_or(0);
  r.voicesNotParticipant = stored::readWhole(row[c.voicesNotParticipant]).value_or(0);
  r.detailsUpdatedAt = *detailsUpdatedAt;
  r.transcriptUpdatedAt = stored::readMoment(row[c.transcriptUpdatedAt]);
  r.indexedAt = stored::readMoment(row[c.indexedAt]);
  r.markdownFileName = stored::readText(row[c.markdownFileName]);
  r.markdownFolderBookmark = readBlob(row[c.markdownFolderBookmark]);
  r.seriesID = stored::readID(row[c.seriesID]);
  r.projectID = stored::readID(row[c.projectID]);
  r.markdownWrittenAt = stored::readMoment(row[c.markdownWrittenAt]);
  r.markdownState = stored::readChoice<RecordRow::CopyState>(row[c.markdownState]);
  r.madeOnDeviceID = stored::readID(row[c.madeOnDeviceID]);
  r.markdownRenameDue = stored::readFlag(row[c.markdownRenameDue]);
  r.hasVideo = stored::readFlag(row[c.hasVideo]);
  // Rows from before imports carry no source: they were recorded.
  r.source = stored::readChoice<RecordOrigin>(row[c.source]) == RecordOrigin::file ? RecordOrigin::file
                                                                                   : RecordOrigin::recorded;
  r.hasCameraVideo = stored::readFlag(row[c.hasCameraVideo]);
  r.imageCount = stored::readWhole(row[c.imageCount]).value_or(0);
  // A null column leaves the stack empty, which is how values() stores an empty one.
  if (auto text = row[c.imageStack].text()) r.imageStack = RecordRows::stack(*text);
  return r;
}

// Beyond the shared columns nothing is required of a person: one without a name or name key is
// kept, with empty texts.
template <typename Row>
std::optional<PersonRow> decodePerson(const Row& row) {
  const auto& c = columnsOf<PersonColumns>("people");
  auto fields = rowFields(row, c);
  if (!fields) return std::nullopt;
  PersonRow p;
  p.id = fields->id;
  p.createdAt = fields->createdAt;
  p.updatedAt = fields->updatedAt;
  p.deletedAt = fields->deletedAt;
  p.deviceID = fields->deviceID;
  p.name = stored::readText(row[c.name]).value_or("");
  p.nameKey = stored::readText(row[c.nameKey]).value_or("");
  p.isUser = stored::readFlag(row[c.isUser]);
  p.voiceProfileID = stored::readID(row[c.voiceProfileID]);
  p.lastAppearedAt = stored::readMoment(row[c.lastAppearedAt]);
  p.mergedIntoID = stored::readID(row[c.mergedIntoID]);
  return p;
}

template <typename Row>
std::optional<RecordPersonLink> decodeLink(const Row& row) {
  const auto& c = columnsOf<LinkColumns>("recordPeople");
  auto fields = rowFields(row, c);
  if (!fields) return std::nullopt;
  auto recordID = stored::readID(row[c.recordID]);
  auto personID = stored::readID(row[c.personID]);
  auto role = stored::readChoice<RecordPersonLink::Role>(row[c.role]);
  // A link means nothing without both its ends and its role, so any of them missing refuses the
  // row. The attendee and voice ids may be absent.
  if (!recordID || !personID || !role) return std::nullopt;
  // Filled by position, so this order must follow the fields' declaration in RecordPersonLink.
  // recordID and personID have the same type: swapping them would compile and link the wrong
  // things.
  return RecordPersonLink{fields->id,
                          fields->createdAt,
                          fields->updatedAt,
                          fields->deletedAt,
                          fields->deviceID,
                          *recordID,
                          *personID,
                          *role,
                          stored::readID(row[c.attendeeID]),
                          stored::readID(row[c.voiceID])};
}

template <typename Row>
std::optional<ImageRow> decodeImage(const Row& row) {
  const auto& c = columnsOf<ImageColumns>("images");
  auto fields = rowFields(row, c);
  if (!fields) return std::nullopt;
  auto recordID = stored::readID(row[c.recordID]);
  auto kind = stored::readChoice<ImageKind>(row[c.kind]);
  // Only the record and the kind are required beyond the shared columns; an image without a file
  // name or sizes is still read.
  if (!recordID || !kind) return std::nullopt;
  // Filled by position too, in ImageRow's order; the three whole numbers for bytes, width and
  // height could be swapped without a compile error. time, namesRead and namesAdded get no
  // fallback, so that "0 names read" stays distinct from "no count stored".
  return ImageRow{fields->id,
                  fields->createdAt,
                  fields->updatedAt,
                  fields->deletedAt,
                  fields->deviceID,
                  *recordID,
                  *kind,
                  stored::readText(row[c.fileName]).value_or(""),
                  stored::readSeconds(row[c.time]),
                  stored::readWhole(row[c.bytes]).value_or(0),
                  stored::readWhole(row[c.pixelWidth]).value_or(0),
                  stored::readWhole(row[c.pixelHeight]).value_or(0),
                  stored::readWhole(row[c.namesRead]),
                  stored::readWhole(row[c.namesAdded])};
}

// ---- reading

// "SELECT <every column> FROM <table> WHERE ", made once per table by each reader.
std::string selectFrom(std::string_view table) {
  // The column list comes from the same schema table that position() searches, which keeps the
  // decoders' indexes in step with the statement.
  const auto& description = RecordStoreSchema::table(table);
  return "SELECT " + description.columnList() + " FROM " + description.name + " WHERE ";
}

// Each row is decoded where it lies in the statement; nothing but the decoded row values is kept.
template <typename Row, typename Decode>
SQLResult<RecordRows::Read<Row>> read(SQLiteConnection& db, const std::string& select, std::string_view order,
                                      SQLCondition condition, const std::vector<SQLValue>& values, Decode decode) {
  const int id = 0;  // every row table begins with its id
  std::string sql = select;
  // The select ends in "WHERE ", so a condition without any text would not be valid SQL. Its marks
  // are filled from values, in order.
  sql += condition.text();
  sql += " ORDER BY ";
  sql += order;
  RecordRows::Read<Row> answer;
  // A library's worth of rows grown one by one is copied and its memory touched afresh many times
  // over; the last read of the same statement is a good guess of the size.
  answer.rows.reserve(db.rowsLastRead(sql));
  // A refused row does not end the read: its id goes to answer.refused, or an empty text if even
  // the id cannot be read, so the caller can tell how many rows were left out.
  auto done = db.each(sql, values, [&](const SQLiteRow& row) {
    if (auto decoded = decode(row))
      answer.rows.push_back(std::move(*decoded));
    else
      answer.refused.push_back(stored::readText(row[id]).value_or(""));
  });
  // A failure part way drops the rows decoded so far; the caller gets the error alone.
  if (!done) return std::unexpected(done.error());
  // Gives memory back when the guess was far too high. For 10 rows the limit is 2 * 10 + 16 = 36:
  // a capacity of 100 is shrunk, one of 36 is kept. The 16 spares small answers a needless copy.
  if (answer.rows.capacity() > 2 * answer.rows.size() + 16) answer.rows.shrink_to_fit();  // far fewer this time
  return answer;
}

// ---- writing

std::string joined(const ColumnValues& values, std::string_view suffix) {
  // For the names name and nameKey, the suffix " = ?" gives "name = ?, nameKey = ?" and an empty
  // suffix gives "name, nameKey".
  std::string text;
  for (const auto& [name, value] : values) {
    if (!text.empty()) text += ", ";
    text += name;
    text += suffix;
  }
  return text;
}

// Takes the values out of the pairs in their order, which must be the order of the marks in the
// statement; the names are dropped, since the statement text already holds them.
std::vector<SQLValue> valuesOf(ColumnValues&& pairs) {
  std::vector<SQLValue> bound;
  bound.reserve(pairs.size());
  for (auto& [name, value] : pairs) bound.push_back(std::move(value));
  return bound;
}

// For id and name this gives "INSERT INTO people (id, name) VALUES (?, ?)": one mark for each
// pair, in the list's order.
std::string insertText(std::string_view table, const ColumnValues& values) {
  std::string marks;
  for (std::size_t i = 0; i < values.size(); ++i) marks += i == 0 ? "?" : ", ?";
  return "INSERT INTO " + std::string(table) + " (" + joined(values, "") + ") VALUES (" + marks + ")";
}

// The id goes last, to the mark of "WHERE id = ?".
std::string updateText(std::string_view table, const ColumnValues& values) {
  // The first pair is left out of SET because it is the id, which only picks the row. The list
  // must therefore never be empty.
  return "UPDATE " + std::string(table) + " SET " + joined(ColumnValues(values.begin() + 1, values.end()), " = ?") +
         " WHERE id = ?";
}

SQLResult<void> insert(SQLiteConnection& db, const std::string& sql, ColumnValues values) {
  return db.run(sql, valuesOf(std::move(values)));
}

SQLResult<void> update(SQLiteConnection& db, const std::string& sql, ColumnValues values) {
  // Moves the id from first to last: id, name, nameKey becomes name, nameKey, id, matching "SET
  // name = ?, nameKey = ? WHERE id = ?". Without this each value would be bound one mark too
  // early.
  std::rotate(values.begin(), values.begin() + 1, values.end());  // every value list begins with the id
  return db.run(sql, valuesOf(std::move(values)));
}

// A statement's text depends only on the names of the value list, never on the values, so it is
// made once from a default row.
template <typename Row>
const std::string& insertStatement(std::string_view table) {
  // Kept once per Row type, so a Row type must always come with the same table. It also obliges
  // values() to list the same names in the same order for every row: an absent value has to be a
  // null in its place, never a pair left out.
  static const std::string text = insertText(table, RecordRows::values(Row{}));
  return text;
}

template <typename Row>
const std::string& updateStatement(std::string_view table) {
  // Bound by the same rule as the insert text, and relies on the id being first in the list.
  static const std::string text = updateText(table, RecordRows::values(Row{}));
  return text;
}

// Starts every value list. The id must stay the first pair, since updateText skips the first name
// and update moves the first value to the end.
template <typename Row>
ColumnValues rowValues(const Row& row) {
  return {{"id", stored::id(row.id)},
          {"createdAt", stored::moment(row.createdAt)},
          {"updatedAt", stored::moment(row.updatedAt)},
          {"deletedAt", stored::moment(row.deletedAt)},
          {"deviceID", stored::id(row.deviceID)}};
}

}  // namespace

SQLResult<RecordRows::Read<RecordRow>> RecordRows::readRecords(SQLiteConnection& db, SQLCondition condition,
                                                               const std::vector<SQLValue>& values) {
  // Built on the first call and reused, as the schema's column list does not depend on the
  // condition.
  static const std::string select = selectFrom("records");
  // Sorts by the instant, because the startedAt text carries an offset: 10:00 at +02:00 is earlier
  // than 09:00 at +00:00, yet its text sorts later. The id settles equal starts, so the order is
  // the same on every read.
  return read<RecordRow>(db, select, "startedAtMilliseconds DESC, id", condition, values, decodeRecord<SQLiteRow>);
}

SQLResult<RecordRows::Read<PersonRow>> RecordRows::readPeople(SQLiteConnection& db, SQLCondition condition,
                                                              const std::vector<SQLValue>& values) {
  static const std::string select = selectFrom("people");
  // People with the same name key come out next to each other, in id order.
  return read<PersonRow>(db, select, "nameKey, id", condition, values, decodePerson<SQLiteRow>);
}

SQLResult<RecordRows::Read<RecordPersonLink>> RecordRows::readLinks(SQLiteConnection& db, SQLCondition condition,
                                                                    const std::vector<SQLValue>& values) {
  static const std::string select = selectFrom("recordPeople");
  // SQLite's rowid stands for the order in which the links were stored.
  return read<RecordPersonLink>(db, select, "rowid", condition, values, decodeLink<SQLiteRow>);
}

SQLResult<RecordRows::Read<ImageRow>> RecordRows::readImages(SQLiteConnection& db, SQLCondition condition,
                                                             const std::vector<SQLValue>& values) {
  static const std::string select = selectFrom("images");
  // By recording time, then images without one by the moment they were made (by the instant, not
  // the text, which carries the offset of where it was taken), then by id: read by id, then sorted.
  auto images = read<ImageRow>(db, select, "id", condition, values, decodeImage<SQLiteRow>);
  // With no rows to sort, the error goes back as it came.
  if (!images) return images;
  // The sort must be stable: the comparison never looks at the id, so images equal in time and
  // moment keep the id order the statement gave them.
  std::stable_sort(images->rows.begin(), images->rows.end(), [](const ImageRow& a, const ImageRow& b) {
    // When just one of the two has a time, that one goes first: times 5, none and 2 end up as 2,
    // 5, none.
    if (a.time.has_value() != b.time.has_value()) return a.time.has_value();
    // Past this line the times are equal or both absent, and the moment of creation decides.
    if (a.time != b.time) return a.time < b.time;
    return a.createdAt.millisecondsSince1970 < b.createdAt.millisecondsSince1970;
  });
  return images;
}

// Decodes by the same rules as readRecords, but a row that would be refused there is simply
// nullopt here. Columns missing from the map count as null, so leaving out a required one gives
// nullopt as well.
std::optional<RecordRow> RecordRows::record(const ColumnMap& row) {
  const auto values = inOrder(RecordStoreSchema::table("records"), row);
  return decodeRecord(HeldRow{values});
}

std::optional<PersonRow> RecordRows::person(const ColumnMap& row) {
  const auto values = inOrder(RecordStoreSchema::table("people"), row);
  return decodePerson(HeldRow{values});
}

std::optional<RecordPersonLink> RecordRows::link(const ColumnMap& row) {
  const auto values = inOrder(RecordStoreSchema::table("recordPeople"), row);
  return decodeLink(HeldRow{values});
}

// The map's keys are the images table's column names; recordID and kind must be among them, next
// to the required shared columns.
std::optional<ImageRow> RecordRows::image(const ColumnMap& row) {
  const auto values = inOrder(RecordStoreSchema::table("images"), row);
  return decodeImage(HeldRow{values});
}

// Lists every column the writes fill, in a fixed order. startedAt and startedAtMilliseconds come
// from the same timestamp, so the text that is read and the number that is sorted by cannot drift
// apart. Absent optionals and an empty image stack are written as null.
RecordRows::ColumnValues RecordRows::values(const RecordRow& r) {
  auto v = rowValues(r);
  v.insert(v.end(),
           {{"folderPath", SQLValue(r.folderPath)},
            {"title", SQLValue(r.title)},
            {"startedAt", stored::moment(r.startedAt)},
            {"startedAtMilliseconds", SQLValue(r.startedAt.millisecondsSince1970)},
            {"length", SQLValue(r.length)},
            {"state", stored::choice(r.state)},
            {"failureCode", stored::text(r.failureCode)},
            {"availability", stored::choice(r.availability)},
            {"audioAvailable", stored::flag(r.audioAvailable)},
            {"engine", stored::choice(r.engine)},
            {"voices", SQLValue(r.voices)},
            {"voicesNamed", SQLValue(r.voicesNamed)},
            {"voicesNotParticipant", SQLValue(r.voicesNotParticipant)},
            {"detailsUpdatedAt", stored::moment(r.detailsUpdatedAt)},
            {"transcriptUpdatedAt", stored::moment(r.transcriptUpdatedAt)},
            {"indexedAt", stored::moment(r.indexedAt)},
            {"markdownFileName", stored::text(r.markdownFileName)},
            {"markdownFolderBookmark", r.markdownFolderBookmark ? SQLValue(*r.markdownFolderBookmark) : SQLValue()},
            {"seriesID", stored::id(r.seriesID)},
            {"projectID", stored::id(r.projectID)},
            {"markdownWrittenAt", stored::moment(r.markdownWrittenAt)},
            {"markdownState", stored::choice(r.markdownState)},
            {"madeOnDeviceID", stored::id(r.madeOnDeviceID)},
            {"markdownRenameDue", stored::flag(r.markdownRenameDue)},
            {"hasVideo", stored::flag(r.hasVideo)},
            {"source", stored::choice(r.source)},
            {"hasCameraVideo", stored::flag(r.hasCameraVideo)},
            {"imageCount", SQLValue(r.imageCount)},
            {"imageStack", r.imageStack.empty() ? SQLValue() : SQLValue(stackText(r.imageStack))}});
  return v;
}

// isUser is written like any other column; nothing here checks that only one person carries it.
RecordRows::ColumnValues RecordRows::values(const PersonRow& p) {
  auto v = rowValues(p);
  v.insert(v.end(), {{"name", SQLValue(p.name)},
                     {"nameKey", SQLValue(p.nameKey)},
                     {"isUser", stored::flag(p.isUser)},
                     {"voiceProfileID", stored::id(p.voiceProfileID)},
                     {"lastAppearedAt", stored::moment(p.lastAppearedAt)},
                     {"mergedIntoID", stored::id(p.mergedIntoID)}});
  return v;
}

// An attendee id or voice id that is absent is stored as null, whatever the role is.
RecordRows::ColumnValues RecordRows::values(const RecordPersonLink& l) {
  auto v = rowValues(l);
  v.insert(v.end(), {{"recordID", stored::id(l.recordID)},
                     {"personID", stored::id(l.personID)},
                     {"role", stored::choice(l.role)},
                     {"attendeeID", stored::id(l.attendeeID)},
                     {"voiceID", stored::id(l.voiceID)}});
  return v;
}

// The three optional numbers become null when absent, so reading the row back gives an absent
// value and not 0.
RecordRows::ColumnValues RecordRows::values(const ImageRow& i) {
  auto v = rowValues(i);
  v.insert(v.end(), {{"recordID", stored::id(i.recordID)},
                     {"kind", stored::choice(i.kind)},
                     {"fileName", SQLValue(i.fileName)},
                     {"time", i.time ? SQLValue(*i.time) : SQLValue()},
                     {"bytes", SQLValue(i.bytes)},
                     {"pixelWidth", SQLValue(i.pixelWidth)},
                     {"pixelHeight", SQLValue(i.pixelHeight)},
                     {"namesRead", i.namesRead ? SQLValue(*i.namesRead) : SQLValue()},
                     {"namesAdded", i.namesAdded ? SQLValue(*i.namesAdded) : SQLValue()}});
  return v;
}

SQLResult<void> RecordRows::insertRecord(SQLiteConnection& db, const RecordRow& row) {
  return insert(db, insertStatement<RecordRow>("records"), values(row));
}
SQLResult<void> RecordRows::updateRecord(SQLiteConnection& db, const RecordRow& row) {
  // The record's index entries sit by its start; a new start takes them along.
  auto before = TurnIndexKeys::startOf(db, row.id);
  // The old start is asked for before the update, since afterwards the row holds the new one. A
  // failure here leaves the record unwritten.
  if (!before) return std::unexpected(before.error());
  // The index is touched only once the row itself is written.
  if (auto done = update(db, updateStatement<RecordRow>("records"), values(row)); !done) return done;
  // Compared as an instant: a start rewritten with another offset but the same moment moves
  // nothing.
  const auto after = row.startedAt.millisecondsSince1970;
  // Nothing to move if no earlier start was found or the start is unchanged.
  if (!*before || **before == after) return {};
  return TurnIndexKeys{}.move(db, row.id, **before, after);
}
SQLResult<void> RecordRows::insertPerson(SQLiteConnection& db, const PersonRow& row) {
  return insert(db, insertStatement<PersonRow>("people"), values(row));
}
SQLResult<void> RecordRows::insertLink(SQLiteConnection& db, const RecordPersonLink& row) {
  return insert(db, insertStatement<RecordPersonLink>("recordPeople"), values(row));
}
SQLResult<void> RecordRows::insertImage(SQLiteConnection& db, const ImageRow& row) {
  return insert(db, insertStatement<ImageRow>("images"), values(row));
}
// Writes every column except the id, so row must be complete: a field left at its default replaces
// what was stored.
SQLResult<void> RecordRows::updateImage(SQLiteConnection& db, const ImageRow& row) {
  return update(db, updateStatement<ImageRow>("images"), values(row));
}

// Packs the stack into one column as "id:name" pieces parted by ";", for instance
// "<id1>:a.png;<id2>:b.png", keeping the order of the list. Nothing is escaped, and an empty stack
// gives an empty text.
std::string RecordRows::stackText(const std::vector<RecordRow::StackedImage>& stack) {
  std::string text;
  for (const auto& image : stack) {
    if (!text.empty()) text += ";";
    text += image.id.text() + ":" + image.fileName;
  }
  return text;
}

// The inverse of stackText, keeping the order. A piece that cannot be read is skipped and the
// others are kept, so damaged text costs single images and not the whole record.
std::vector<RecordRow::StackedImage> RecordRows::stack(std::string_view text) {
  std::vector<RecordRow::StackedImage> images;
  std::size_t start = 0;
  // The last piece ends at the text's end, which sets start to size + 1 and stops the loop. An
  // empty text is one empty piece: it is skipped and the answer is empty.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    // Moved on before any of the checks, as each continue below would otherwise look at the same
    // piece forever.
    start = end + 1;
    std::size_t colon = piece.find(':');
    if (piece.empty() || colon == std::string_view::npos) continue;
    // Split at the first colon, so a file name may contain colons itself: "<id>:a:b.png" gives the
    // name "a:b.png".
    std::string_view first = piece.substr(0, colon), rest = piece.substr(colon + 1);
    // Both halves are needed: ":a.png" and "<id>:" are passed over.
    if (first.empty() || rest.empty()) continue;
    // A first half that is not a UUID drops the piece without an error.
    if (auto id = base::UUID::fromText(first)) images.push_back({*id, std::string(rest)});
  }
  return images;
}

}  // namespace tallowmere
