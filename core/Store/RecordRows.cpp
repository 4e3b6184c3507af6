/*
 * Turns rows of the records, people, recordPeople and images tables into structs and back, on a
 * connection the caller supplies. One template serves the reads: it builds the SELECT from the
 * schema's column list, gathers each result row into a map by column name and passes that to a
 * decoder. A row lacking a required value goes into a refused list by its id and does not fail the
 * read. Writes run the other way, from a struct to an ordered list of names and values, which
 * supplies both the SQL text and the bound values.
 */
#include "core/Store/RecordRows.hpp"

#include "core/Store/RecordStoreSchema.hpp"
#include "core/Store/StoredValues.hpp"

namespace tallowmere {

namespace {

using ColumnMap = RecordRows::ColumnMap;
using ColumnValues = RecordRows::ColumnValues;

// An absent column reads as a default SQLValue, the same value the write side stores for an unset
// bookmark or time. The static gives the returned reference something that outlives the call.
const SQLValue& column(const ColumnMap& row, std::string_view name) {
  static const SQLValue missing;
  auto found = row.find(name);
  return found == row.end() ? missing : found->second;
}

// A failed query gives the error and no rows; one that finds nothing gives two empty lists. The
// table, order and condition become part of the SQL text, while values holds one entry for each ?
// in the condition.
template <typename Row, typename Decode>
SQLResult<RecordRows::Read<Row>> read(SQLiteConnection& db, std::string_view table, std::string_view order,
                                      SQLCondition condition, const std::vector<SQLValue>& values, Decode decode) {
  const auto& description = RecordStoreSchema::table(table);
  const std::string sql = "SELECT " + description.columnList() + " FROM " + description.name + " WHERE " +
                          std::string(condition.text()) + " ORDER BY " + std::string(order);
  auto found = db.rows(sql, values);
  if (!found) return std::unexpected(found.error());
  RecordRows::Read<Row> answer;
  answer.rows.reserve(found->size());
  for (auto& values : *found) {
    ColumnMap row;
    // Values meet their names by position, so columnList() has to follow the order of
    // description.columns. Stopping at the shorter of the two keeps both indexes in range. Here
    // values is the loop's row, not the parameter of that name.
    for (std::size_t i = 0; i < values.size() && i < description.columns.size(); ++i)
      row.emplace(description.columns[i].name, std::move(values[i]));
    if (auto decoded = decode(row))
      answer.rows.push_back(std::move(*decoded));
    else
      answer.refused.push_back(stored::readText(column(row, "id")).value_or(""));
  }
  return answer;
}

// Makes the column part of both statements. For id and title, an empty suffix gives "id, title"
// for an INSERT, and " = ?" gives "id = ?, title = ?" for an UPDATE.
std::string joined(const ColumnValues& values, std::string_view suffix) {
  std::string text;
  for (const auto& [name, value] : values) {
    if (!text.empty()) text += ", ";
    text += name;
    text += suffix;
  }
  return text;
}

// Names, marks and bound values come from one list in one order, so the nth ? gets the nth
// column's value. A column left out of the list takes the table's default.
SQLResult<void> insert(SQLiteConnection& db, std::string_view table, const ColumnValues& values) {
  std::string marks;
  std::vector<SQLValue> bound;
  for (const auto& [name, value] : values) {
    marks += marks.empty() ? "?" : ", ?";
    bound.push_back(value);
  }
  return db.run("INSERT INTO " + std::string(table) + " (" + joined(values, "") + ") VALUES (" + marks + ")", bound);
}

// Takes the list by value because it removes the id, which picks the row and is not set again. The
// list must not be empty, as front() and erase() need an element. If no row has the id, SQLite
// changes nothing and reports no error.
SQLResult<void> update(SQLiteConnection& db, std::string_view table, ColumnValues values) {
  SQLValue id = values.front().second;  // every value list begins with the id
  values.erase(values.begin());
  std::vector<SQLValue> bound;
  for (const auto& [name, value] : values) bound.push_back(value);
  // The id is bound last because its ? comes last. For id, title and state the text is "SET title
  // = ?, state = ? WHERE id = ?" and the bound values are title, state, id.
  bound.push_back(std::move(id));
  return db.run("UPDATE " + std::string(table) + " SET " + joined(values, " = ?") + " WHERE id = ?", bound);
}

// The five columns every row table begins with; all but deletedAt are required.
struct RowFields {
  base::UUID id, deviceID;
  marlowgate::Timestamp createdAt, updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;
};

// The decoders call this first and refuse the row if it gives nothing. An empty deletedAt is no
// reason to refuse: that is how a row that is not deleted looks.
std::optional<RowFields> rowFields(const ColumnMap& row) {
  auto id = stored::readID(column(row, "id"));
  auto createdAt = stored::readMoment(column(row, "createdAt"));
  auto updatedAt = stored::readMoment(column(row, "updatedAt"));
  auto deviceID = stored::readID(column(row, "deviceID"));
  if (!id || !createdAt || !updatedAt || !deviceID) return std::nullopt;
  return RowFields{*id, *deviceID, *createdAt, *updatedAt, stored::readMoment(column(row, "deletedAt"))};
}

// Works for any row struct with these five members. The id has to stay first, because update()
// takes the front of the list as the key for its WHERE.
template <typename Row>
ColumnValues rowValues(const Row& row) {
  return {{"id", stored::id(row.id)},
          {"createdAt", stored::moment(row.createdAt)},
          {"updatedAt", stored::moment(row.updatedAt)},
          {"deletedAt", stored::moment(row.deletedAt)},
          {"deviceID", stored::id(row.deviceID)}};
}

std::optional<base::Bytes> readBlob(const SQLValue& value) {
  auto bytes = value.blob();
  return bytes ? std::optional<base::Bytes>(*bytes) : std::nullopt;
}

}  // namespace

// Newest start first, with the id settling equal starts so that repeated reads keep one order. The
// sort uses startedAtMilliseconds, a number values() writes beside startedAt.
SQLResult<RecordRows::Read<RecordRow>> RecordRows::readRecords(SQLiteConnection& db, SQLCondition condition,
                                                               const std::vector<SQLValue>& values) {
  return read<RecordRow>(db, "records", "startedAtMilliseconds DESC, id", condition, values, record);
}

SQLResult<RecordRows::Read<PersonRow>> RecordRows::readPeople(SQLiteConnection& db, SQLCondition condition,
                                                              const std::vector<SQLValue>& values) {
  return read<PersonRow>(db, "people", "nameKey, id", condition, values, person);
}

SQLResult<RecordRows::Read<RecordPersonLink>> RecordRows::readLinks(SQLiteConnection& db, SQLCondition condition,
                                                                    const std::vector<SQLValue>& values) {
  return read<RecordPersonLink>(db, "recordPeople", "rowid", condition, values, link);
}

// "time IS NULL" is 0 for an image with a time and 1 for one without, so those without come last;
// SQLite alone would put NULL first. Times 12, none and 3 come out as 3, 12, none.
SQLResult<RecordRows::Read<ImageRow>> RecordRows::readImages(SQLiteConnection& db, SQLCondition condition,
                                                             const std::vector<SQLValue>& values) {
  return read<ImageRow>(db, "images", "time IS NULL, time, createdAt, id", condition, values, image);
}

// Besides the shared columns, a record needs startedAt, detailsUpdatedAt, state and availability.
// Elsewhere a gap does not refuse the row: plain text falls back to empty, plain numbers to 0, and
// optional fields stay unset.
std::optional<RecordRow> RecordRows::record(const ColumnMap& row) {
  auto fields = rowFields(row);
  if (!fields) return std::nullopt;
  auto startedAt = stored::readMoment(column(row, "startedAt"));
  auto detailsUpdatedAt = stored::readMoment(column(row, "detailsUpdatedAt"));
  auto state = stored::readChoice<RecordRow::State>(column(row, "state"));
  auto availability = stored::readChoice<RecordRow::Availability>(column(row, "availability"));
  if (!startedAt || !detailsUpdatedAt || !state || !availability) return std::nullopt;

  RecordRow r;
  r.id = fields->id;
  r.createdAt = fields->createdAt;
  r.updatedAt = fields->updatedAt;
  r.deletedAt = fields->deletedAt;
  r.deviceID = fields->deviceID;
  r.folderPath = stored::readText(column(row, "folderPath")).value_or("");
  r.title = stored::readText(column(row, "title")).value_or("");
  r.startedAt = *startedAt;
  r.length = stored::readSeconds(column(row, "length")).value_or(0);
  r.state = *state;
  r.failureCode = stored::readText(column(row, "failureCode"));
  r.availability = *availability;
  r.audioAvailable = stored::readFlag(column(row, "audioAvailable"));
  r.engine = stored::readChoice<TranscriptionEngine>(column(row, "engine"));
  r.voices = stored::readWhole(column(row, "voices")).value_or(0);
  r.voicesNamed = stored::readWhole(column(row, "voicesNamed")).value_or(0);
  r.voicesNotParticipant = stored::readWhole(column(row, "voicesNotParticipant")).value_or(0);
  r.detailsUpdatedAt = *detailsUpdatedAt;
  r.transcriptUpdatedAt = stored::readMoment(column(row, "transcriptUpdatedAt"));
  r.indexedAt = stored::readMoment(column(row, "indexedAt"));
  r.markdownFileName = stored::readText(column(row, "markdownFileName"));
  r.markdownFolderBookmark = readBlob(column(row, "markdownFolderBookmark"));
  r.seriesID = stored::readID(column(row, "seriesID"));
  r.projectID = stored::readID(column(row, "projectID"));
  r.markdownWrittenAt = stored::readMoment(column(row, "markdownWrittenAt"));
  r.markdownState = stored::readChoice<RecordRow::CopyState>(column(row, "markdownState"));
  r.madeOnDeviceID = stored::readID(column(row, "madeOnDeviceID"));
  r.markdownRenameDue = stored::readFlag(column(row, "markdownRenameDue"));
  r.hasVideo = stored::readFlag(column(row, "hasVideo"));
  // Rows from before imports carry no source: they were recorded.
  r.source = stored::readChoice<RecordOrigin>(column(row, "source")) == RecordOrigin::file ? RecordOrigin::file
                                                                                           : RecordOrigin::recorded;
  r.hasCameraVideo = stored::readFlag(column(row, "hasCameraVideo"));
  r.imageCount = stored::readWhole(column(row, "imageCount")).value_or(0);
  if (auto text = column(row, "imageStack").text()) r.imageStack = stack(*text);
  return r;
}

std::optional<PersonRow> RecordRows::person(const ColumnMap& row) {
  auto fields = rowFields(row);
  if (!fields) return std::nullopt;
  PersonRow p;
  p.id = fields->id;
  p.createdAt = fields->createdAt;
  p.updatedAt = fields->updatedAt;
  p.deletedAt = fields->deletedAt;
  p.deviceID = fields->deviceID;
  p.name = stored::readText(column(row, "name")).value_or("");
  p.nameKey = stored::readText(column(row, "nameKey")).value_or("");
  p.isUser = stored::readFlag(column(row, "isUser"));
  p.voiceProfileID = stored::readID(column(row, "voiceProfileID"));
  p.lastAppearedAt = stored::readMoment(column(row, "lastAppearedAt"));
  p.mergedIntoID = stored::readID(column(row, "mergedIntoID"));
  return p;
}

std::optional<RecordPersonLink> RecordRows::link(const ColumnMap& row) {
  auto fields = rowFields(row);
  if (!fields) return std::nullopt;
  auto recordID = stored::readID(column(row, "recordID"));
  auto personID = stored::readID(column(row, "personID"));
  auto role = stored::readChoice<RecordPersonLink::Role>(column(row, "role"));
  if (!recordID || !personID || !role) return std::nullopt;
  // Filled by position, so a change to the order of the struct's members has to be made here too.
  // Swapping recordID and personID would still compile and mix the two up.
  return RecordPersonLink{fields->id,
                          fields->createdAt,
                          fields->updatedAt,
                          fields->deletedAt,
                          fields->deviceID,
                          *recordID,
                          *personID,
                          *role,
                          stored::readID(column(row, "attendeeID")),
                          stored::readID(column(row, "voiceID"))};
}

// Needs recordID and kind. An empty time, namesRead or namesAdded stays unset and is not turned
// into 0, while the byte and pixel sizes do fall back to 0.
std::optional<ImageRow> RecordRows::image(const ColumnMap& row) {
  auto fields = rowFields(row);
  if (!fields) return std::nullopt;
  auto recordID = stored::readID(column(row, "recordID"));
  auto kind = stored::readChoice<ImageKind>(column(row, "kind"));
  if (!recordID || !kind) return std::nullopt;
  return ImageRow{fields->id,
                  fields->createdAt,
                  fields->updatedAt,
                  fields->deletedAt,
                  fields->deviceID,
                  *recordID,
                  *kind,
                  stored::readText(column(row, "fileName")).value_or(""),
                  stored::readSeconds(column(row, "time")),
                  stored::readWhole(column(row, "bytes")).value_or(0),
                  stored::readWhole(column(row, "pixelWidth")).value_or(0),
                  stored::readWhole(column(row, "pixelHeight")).value_or(0),
                  stored::readWhole(column(row, "namesRead")),
                  stored::readWhole(column(row, "namesAdded"))};
}

// The inverse of record(), with one column more: startedAtMilliseconds is not read back, but
// readRecords() sorts by it. An empty image stack is stored as a default SQLValue, not as empty
// text. A new field needs an entry here and a read in record().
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

RecordRows::ColumnValues RecordRows::values(const RecordPersonLink& l) {
  auto v = rowValues(l);
  v.insert(v.end(), {{"recordID", stored::id(l.recordID)},
                     {"personID", stored::id(l.personID)},
                     {"role", stored::choice(l.role)},
                     {"attendeeID", stored::id(l.attendeeID)},
                     {"voiceID", stored::id(l.voiceID)}});
  return v;
}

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
  return insert(db, "records", values(row));
}
// Writes the whole value list, not just what changed, so row has to be the complete record: one
// built with a few fields would put defaults over the rest. Columns outside the list, such as
// userNameStale, keep what they hold.
SQLResult<void> RecordRows::updateRecord(SQLiteConnection& db, const RecordRow& row) {
  return update(db, "records", values(row));
}
SQLResult<void> RecordRows::insertPerson(SQLiteConnection& db, const PersonRow& row) {
  return insert(db, "people", values(row));
}
SQLResult<void> RecordRows::insertLink(SQLiteConnection& db, const RecordPersonLink& row) {
  return insert(db, "recordPeople", values(row));
}
SQLResult<void> RecordRows::insertImage(SQLiteConnection& db, const ImageRow& row) {
  return insert(db, "images", values(row));
}
// Replaces the listed columns as updateRecord() does, deletedAt included, so writing back a row
// that was read before a deletion would clear the mark.
SQLResult<void> RecordRows::updateImage(SQLiteConnection& db, const ImageRow& row) {
  return update(db, "images", values(row));
}

// Two images give "id1:a.png;id2:b.png", in the order of the stack; an empty stack gives an empty
// string.
std::string RecordRows::stackText(const std::vector<RecordRow::StackedImage>& stack) {
  std::string text;
  for (const auto& image : stack) {
    if (!text.empty()) text += ";";
    text += image.id.text() + ":" + image.fileName;
  }
  return text;
}

// Reads what stackText() writes. A piece with no colon, with nothing on one side of it, or with an
// id that is no UUID is skipped and the others are kept: "id1:a.png;;id2:b.png" gives two images,
// the empty middle piece none.
std::vector<RecordRow::StackedImage> RecordRows::stack(std::string_view text) {
  std::vector<RecordRow::StackedImage> images;
  std::size_t start = 0;
  // Start may equal the size, which gives one last, empty piece that the check below skips. Empty
  // text therefore makes one pass and yields no images; after the last piece start is size + 1 and
  // the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    start = end + 1;
    std::size_t colon = piece.find(':');
    if (piece.empty() || colon == std::string_view::npos) continue;
    // Splits at the first colon, so a file name may hold more of them: "id1:a:b.png" gives the
    // name "a:b.png".
    std::string_view first = piece.substr(0, colon), rest = piece.substr(colon + 1);
    if (first.empty() || rest.empty()) continue;
    if (auto id = base::UUID::fromText(first)) images.push_back({*id, std::string(rest)});
  }
  return images;
}

}  // namespace tallowmere
