#include "core/Store/Schema/RecordStoreSchema.hpp"

#include <cstdio>
#include <cstdlib>

namespace tallowmere {

SQLResult<void> SQLiteConnectionHandle::execute(const std::string& sql) const { return connection->execute(sql); }

SQLResult<std::vector<std::string>> SQLiteConnectionHandle::columns(std::string_view of) const {
  // The name comes from the fixed schema, never from outside input.
  auto found = connection->rows("PRAGMA table_info(" + std::string(of) + ")");
  if (!found) return std::unexpected(found.error());
  std::vector<std::string> names;
  for (const auto& row : *found)
    if (row.size() >= 2 && row[1].text()) names.push_back(*row[1].text());
  return names;
}

std::string RecordStoreSchema::Table::columnList() const {
  std::string list;
  for (const auto& column : columns) {
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

const RecordStoreSchema::Table& RecordStoreSchema::table(std::string_view name) {
  for (const auto& table : tables())
    if (table.name == name) return table;
  std::fprintf(stderr, "record store schema has no table %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

std::string RecordStoreSchema::create(const std::string& name, const std::vector<Column>& columns, bool isIndex,
                                      std::string_view tokenizer, bool keepsPlaces) {
  std::string parts;
  for (const auto& column : columns) {
    if (!parts.empty()) parts += ", ";
    parts += column.name;
    if (isIndex) continue;
    parts += " ";
    parts += base::toText(column.kind);
    // An integer key is the row's id itself, which the index refers to.
    if (column.isPrimary) parts += column.kind == Column::Kind::integer ? " PRIMARY KEY" : " PRIMARY KEY NOT NULL";
  }
  // The index keeps no copy of the lines and no column sizes (search never ranks).
  if (isIndex)
    return "CREATE VIRTUAL TABLE " + name + " USING fts5(" + parts + ", content='', columnsize=0, " +
           (keepsPlaces ? "" : "detail=none, ") + "tokenize='" +
           (tokenizer.empty() ? std::string("unicode61 remove_diacritics 2") : std::string(tokenizer)) + "')";
  return "CREATE TABLE " + name + " (" + parts + ")";
}

std::vector<std::string> RecordStoreSchema::triggerStatements() {
  // The index follows every line written to or removed from `turns`, handed each line's text
  // (`lineText`, which the store's connection is given at opening); a line is never changed in
  // place.
  return {
      "CREATE TRIGGER turnsIndexed AFTER INSERT ON turns BEGIN INSERT INTO turnIndex (rowid, text) VALUES (new.id, "
      "lineText(new.words)); END",
      "CREATE TRIGGER turnsUnindexed AFTER DELETE ON turns BEGIN INSERT INTO turnIndex (turnIndex, rowid, text) "
      "VALUES ('delete', old.id, lineText(old.words)); END",
      "CREATE TRIGGER turnsReindexed AFTER UPDATE ON turns BEGIN INSERT INTO turnIndex (turnIndex, rowid, text) "
      "VALUES ('delete', old.id, lineText(old.words)); INSERT INTO turnIndex (rowid, text) VALUES (new.id, "
      "lineText(new.words)); END",
  };
}

std::vector<std::string> RecordStoreSchema::indexStatements() {
  return {
      "CREATE INDEX recordsByStart ON records (startedAtMilliseconds)",
      "CREATE INDEX recordPeopleByRecord ON recordPeople (recordID)",
      "CREATE INDEX recordPeopleByPerson ON recordPeople (personID)",
      "CREATE INDEX peopleByKey ON people (nameKey)",
      "CREATE INDEX eventsByTime ON events (at)",
      "CREATE INDEX imagesByRecord ON images (recordID)",
      "CREATE INDEX recordPeopleByRecordAndPerson ON recordPeople (recordID, personID, role)",
      "CREATE INDEX peopleWhoAreUsers ON people (nameKey, id) WHERE isUser = 1",
      "CREATE UNIQUE INDEX turnRecordsByRecord ON turnRecords (recordID)",
      "CREATE UNIQUE INDEX turnSpeakersByKey ON turnSpeakers (speaker)",
      // What a search of the records asks of every record it finds, read without the rows.
      "CREATE INDEX liveRecordStarts ON records (id, startedAtMilliseconds) WHERE deletedAt IS NULL",
  };
}

std::vector<std::string> RecordStoreSchema::createStatements() {
  std::vector<std::string> statements;
  for (const auto& table : tables()) statements.push_back(create(table));
  for (auto& index : indexStatements()) statements.push_back(std::move(index));
  for (auto& trigger : triggerStatements()) statements.push_back(std::move(trigger));
  return statements;
}

std::vector<std::string> RecordStoreSchema::fieldPaths() {
  std::vector<std::string> paths;
  for (const auto& table : tables())
    for (const auto& column : table.columns) paths.push_back(table.name + "." + column.name);
  return paths;
}

}  // namespace tallowmere
