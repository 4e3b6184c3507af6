/*
 * Gives the store's tests their files: a temporary folder that goes away with its object, a
 * database file laid out as a chosen older version, and ways to compare files by shape or by
 * bytes. An old file is made by starting from today's schema tables and dropping what the version
 * notes in their meanings date later. Where a table's form itself changed, a fixed CREATE
 * statement kept here stands in. A change to the schema therefore needs its version noted in the
 * meaning, or a new branch in writeStoreFileOfVersion.
 */
#include "core/Store/tests/StoreTestFiles.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string_view>

#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Search/LineWords.hpp"

namespace tallowmere::testing {

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and not
  // a pointer to a literal.
  char pattern[] = "/tmp/tallowmere-store-XXXXXX";
  path_ = ::mkdtemp(pattern);
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(path_); }

std::vector<std::string> ScratchFolder::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  // A directory is listed in no promised order; sorting lets a test compare against a fixed list.
  std::ranges::sort(names);
  return names;
}

FileShape shapeOf(SQLiteConnection& db) {
  FileShape shape;
  // The pattern leaves out the side tables FTS5 makes for turnIndex. It needs at least one
  // character after the name, so turnIndex itself stays in.
  auto tables =
      db.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'turnIndex_%' ORDER BY name");
  EXPECT_TRUE(tables);
  for (const auto& row : tables.value_or(std::vector<SQLRow>{})) {
    const std::string name = *row[0].text();
    auto info = db.rows("PRAGMA table_info(" + name + ")");
    EXPECT_TRUE(info);
    for (const auto& column : info.value_or(std::vector<SQLRow>{})) {
      // Fields 1, 2, 3 and 5 of a table_info row are name, type, notnull and pk. A column declared
      // "id TEXT PRIMARY KEY NOT NULL" becomes "id TEXT notnull=1 pk=1".
      std::string text = column[1].text() ? *column[1].text() : "?";
      text += " " + (column[2].text() ? *column[2].text() : std::string("?"));
      text += " notnull=" + std::to_string(column[3].integer().value_or(-1));
      text += " pk=" + std::to_string(column[5].integer().value_or(-1));
      shape[name].push_back(text);
    }
  }
  // Indexes SQLite makes by itself for a primary key or UNIQUE have a null sql and are passed
  // over.
  auto indexes = db.rows("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
  for (const auto& row : indexes.value_or(std::vector<SQLRow>{})) shape["index"].push_back(*row[1].text());
  auto triggers = db.rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY name");
  for (const auto& row : triggers.value_or(std::vector<SQLRow>{})) shape["trigger"].push_back(*row[1].text());
  auto virtuals = db.rows("SELECT sql FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'");
  for (const auto& row : virtuals.value_or(std::vector<SQLRow>{})) shape["virtual"].push_back(*row[0].text());
  return shape;
}

namespace {

// The version a table or column first appeared in: the "Version N." its meaning ends with, or,
// for the tables whose meaning does not say, what the version history says. Matched by hand:
// std::regex, compiled into this sanitized build, took a tenth of an upgrade case.
int addedIn(const std::string& meaning, int otherwise) {
  static constexpr std::string_view before = "Version ";
  if (!meaning.ends_with('.')) return otherwise;
  const std::size_t digitsEnd = meaning.size() - 1;
  std::size_t digitsBegin = digitsEnd;
  while (digitsBegin > 0 && meaning[digitsBegin - 1] >= '0' && meaning[digitsBegin - 1] <= '9') --digitsBegin;
  // For "Version 12." the full stop is at 10 and the digits begin at 8, just enough room for the
  // eight characters of "Version ". With less room the subtraction below would wrap around, as the
  // sizes are unsigned.
  if (digitsBegin == digitsEnd || digitsBegin < before.size()) return otherwise;
  if (std::string_view(meaning).substr(digitsBegin - before.size(), before.size()) != before) return otherwise;
  return std::stoi(meaning.substr(digitsBegin, digitsEnd - digitsBegin));
}

// A version named in the table's meaning wins over this list; a table with neither counts as there
// from version 1.
int tableAddedIn(const RecordStoreSchema::Table& table) {
  static const std::map<std::string, int> known{{"devices", 4},     {"events", 4},          {"images", 6},
                                                {"syncObjects", 8}, {"recordingFiles", 10}, {"heldDeletions", 13}};
  auto found = known.find(table.name);
  return addedIn(table.meaning, found == known.end() ? 1 : found->second);
}

}  // namespace

const std::string oldTurnIndex =
    "CREATE VIRTUAL TABLE turnIndex USING fts5(recordID UNINDEXED, start UNINDEXED, speaker, text, "
    "tokenize='unicode61 remove_diacritics 2')";

const std::string turnsOfVersion15 =
    "CREATE TABLE turns (id INTEGER PRIMARY KEY, recordID TEXT, start REAL, speaker TEXT, text TEXT)";

// Versions 16 and 17: each line's text itself, and the index reading its content from `turns`
// (from version 15 on), kept in step by these triggers.
const std::string turnsOfVersion16 =
    "CREATE TABLE turns (id INTEGER PRIMARY KEY, recordRef INTEGER, start REAL, speakerRef INTEGER, text TEXT)";
const std::string turnIndexOfVersion15 =
    "CREATE VIRTUAL TABLE turnIndex USING fts5(text, content='turns', content_rowid='id', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2')";
// The index keeps no copy of the text, so its 'delete' command must be handed the old words to
// take out. An update is therefore a delete with the old text followed by an insert with the new.
const std::vector<std::string> turnTriggersOfVersion15 = {
    "CREATE TRIGGER turnsIndexed AFTER INSERT ON turns BEGIN INSERT INTO turnIndex (rowid, text) VALUES (new.id, "
    "new.text); END",
    "CREATE TRIGGER turnsUnindexed AFTER DELETE ON turns BEGIN INSERT INTO turnIndex (turnIndex, rowid, text) "
    "VALUES ('delete', old.id, old.text); END",
    "CREATE TRIGGER turnsReindexed AFTER UPDATE ON turns BEGIN INSERT INTO turnIndex (turnIndex, rowid, text) "
    "VALUES ('delete', old.id, old.text); INSERT INTO turnIndex (rowid, text) VALUES (new.id, new.text); END",
};

// A failed ASSERT returns from this function at once, before the COMMIT, so a half-built file is
// not committed.
void writeStoreFileOfVersion(const std::filesystem::path& path, std::int32_t version, const std::string& deviceID) {
  auto db = std::move(*SQLiteConnection::open(path, false));
  ASSERT_TRUE(LineWords::attach(*db));  // from version 19 on the file has a table of its words
  ASSERT_TRUE(db->execute("BEGIN"));    // one write to the disk, not one per statement
  for (const auto& table : RecordStoreSchema::tables()) {
    if (tableAddedIn(table) > version) continue;
    RecordStoreSchema::Table old = table;
    // A column whose meaning names no version counts as there from version 1 and is kept.
    std::erase_if(old.columns, [&](const auto& column) { return addedIn(column.meaning, 1) > version; });
    if (version < 3) {
      // Before projects there were groups.
      if (old.name == "projects") old.name = "groups";
      for (auto& column : old.columns)
        if (column.name == "projectID") column.name = "groupID";
    }
    if (old.isIndex && version < 15) {
      // Until the lines were kept once, the full-text table held them itself.
      ASSERT_TRUE(db->execute(oldTurnIndex));
      continue;
    }
    // Reached only from version 15 on, since the check above has taken the earlier ones; from 18
    // on the schema's own statement is used.
    if (old.isIndex && version < 18) {
      ASSERT_TRUE(db->execute(turnIndexOfVersion15));
      continue;
    }
    // The order of these two checks matters: version 15 and earlier must stop here, or the next
    // check would give them the table of 16 and 17.
    if (old.name == "turns" && version < 16) {
      // Until version 16 a line named its record and speaker by their texts.
      ASSERT_TRUE(db->execute(turnsOfVersion15));
      continue;
    }
    if (old.name == "turns" && version < 18) {
      // Until version 18 a line kept its text itself.
      ASSERT_TRUE(db->execute(turnsOfVersion16));
      continue;
    }
    ASSERT_TRUE(db->execute(RecordStoreSchema::create(old))) << old.name;
  }
  // The first shares table, never written, lived until version 11.
  if (version < 11) {
    ASSERT_TRUE(db->execute("CREATE TABLE shares (id TEXT PRIMARY KEY NOT NULL, recordID TEXT, personID TEXT)"));
  }
  // An index can only be made over a table and columns the file has, so those that came later are
  // skipped by a piece of their statement: at version 5, for example, eventsByTime is made and
  // imagesByRecord is not.
  for (const auto& index : RecordStoreSchema::indexStatements()) {
    if (version < 4 && index.find("eventsByTime") != std::string::npos) continue;
    if (version < 6 && index.find("imagesByRecord") != std::string::npos) continue;
    if (version < 14 && (index.find("recordPeopleByRecordAndPerson") != std::string::npos ||
                         index.find("peopleWhoAreUsers") != std::string::npos))
      continue;
    if (version < 16 && index.find(" ON turn") != std::string::npos) continue;
    if (version < 20 && index.find("liveRecordStarts") != std::string::npos) continue;
    ASSERT_TRUE(db->execute(index)) << index;
  }
  if (version >= 15) {
    // The triggers name both turns and turnIndex, so they follow the tables. Versions 15 to 17
    // share the older set.
    for (const auto& trigger : version < 18 ? turnTriggersOfVersion15 : RecordStoreSchema::triggerStatements()) {
      ASSERT_TRUE(db->execute(trigger)) << trigger;
    }
  }
  ASSERT_TRUE(db->run("INSERT INTO store (deviceID, createdAt, lastReconciledAt, notice) VALUES (?, ?, NULL, NULL)",
                      {deviceID, "2024-01-02T03:04:05.000+00:00"}));
  // The milliseconds are the same instant as the startedAt text. One statement serves every
  // version, so it may name only columns that all of them have.
  ASSERT_TRUE(
      db->run("INSERT INTO records (id, createdAt, updatedAt, deviceID, title, startedAt, "
              "startedAtMilliseconds, state, availability, detailsUpdatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {"0E5C7F52-3C9D-4E4B-9A35-1F2D3C4B5A69", "2024-01-02T03:04:05.000+00:00", "2024-01-02T03:04:05.000+00:00",
               deviceID, "Planning", "2024-01-02T03:04:05.000+00:00", std::int64_t{1704164645000}, "named", "present",
               "2024-01-02T03:04:05.000+00:00"}));
  // Set inside the transaction, so the version number and the tables reach the file together.
  ASSERT_TRUE(db->setUserVersion(version));
  ASSERT_TRUE(db->execute("COMMIT"));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace tallowmere::testing
