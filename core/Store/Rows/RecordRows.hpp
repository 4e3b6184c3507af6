#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/SQLite/SQLCondition.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Rows/ImageRow.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Rows/RecordRow.hpp"

namespace tallowmere {

// How the four row tables (records, people, recordPeople, images) are read into row values and
// written from them. Everything here runs on the store queue with the store's connection.
struct RecordRows {
  using ColumnMap = std::map<std::string, SQLValue, std::less<>>;
  using ColumnValues = std::vector<std::pair<std::string, SQLValue>>;

  // The rows that decoded, in the statement's order, and the ids (as stored) of those that did not:
  // a damaged row is left out, never allowed to hide the others.
  template <typename Row>
  struct Read {
    std::vector<Row> rows;
    std::vector<std::string> refused;
  };

  // Every column of the table, selected under a fixed condition with bound values.
  [[nodiscard]] static SQLResult<Read<RecordRow>> readRecords(SQLiteConnection& db, SQLCondition condition,
                                                              const std::vector<SQLValue>& values = {});
  [[nodiscard]] static SQLResult<Read<PersonRow>> readPeople(SQLiteConnection& db, SQLCondition condition,
                                                             const std::vector<SQLValue>& values = {});
  [[nodiscard]] static SQLResult<Read<RecordPersonLink>> readLinks(SQLiteConnection& db, SQLCondition condition,
                                                                   const std::vector<SQLValue>& values = {});
  [[nodiscard]] static SQLResult<Read<ImageRow>> readImages(SQLiteConnection& db, SQLCondition condition,
                                                            const std::vector<SQLValue>& values = {});

  // Nothing when a required column is missing or of the wrong kind.
  static std::optional<RecordRow> record(const ColumnMap& row);
  static std::optional<PersonRow> person(const ColumnMap& row);
  static std::optional<RecordPersonLink> link(const ColumnMap& row);
  static std::optional<ImageRow> image(const ColumnMap& row);

  // The written columns and their values, in statement order.
  static ColumnValues values(const RecordRow& row);
  static ColumnValues values(const PersonRow& row);
  static ColumnValues values(const RecordPersonLink& row);
  static ColumnValues values(const ImageRow& row);

  [[nodiscard]] static SQLResult<void> insertRecord(SQLiteConnection& db, const RecordRow& row);
  // Writes every column of the row; a changed start takes the record's index entries along.
  [[nodiscard]] static SQLResult<void> updateRecord(SQLiteConnection& db, const RecordRow& row);
  [[nodiscard]] static SQLResult<void> insertPerson(SQLiteConnection& db, const PersonRow& row);
  [[nodiscard]] static SQLResult<void> insertLink(SQLiteConnection& db, const RecordPersonLink& row);
  [[nodiscard]] static SQLResult<void> insertImage(SQLiteConnection& db, const ImageRow& row);
  [[nodiscard]] static SQLResult<void> updateImage(SQLiteConnection& db, const ImageRow& row);

  // "id:fileName" entries joined with ";"; a file name may itself hold colons.
  static std::string stackText(const std::vector<RecordRow::StackedImage>& stack);
  static std::vector<RecordRow::StackedImage> stack(std::string_view text);
};

}  // namespace tallowmere
