// The version history of the store file as code: one step per version, each bringing a file of
// its version to the next. Tables a step makes come from the current description, so they have
// their final columns at once; added columns are appended in the description's order.
#include <algorithm>
#include <optional>

#include "core/Store/Schema/RecordStoreSchema.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordWords.hpp"

namespace tallowmere {

namespace {

using Handle = SQLiteConnectionHandle;

// `turns` as step 14 makes it, spelled out here because the current description has other columns.
// Steps 15 and 17 read these older layouts, so the text must stay fixed even when the schema moves
// on.
constexpr const char* linesOfVersion15 =
    "CREATE TABLE turns (id INTEGER PRIMARY KEY, recordID TEXT, start REAL, speaker TEXT, text TEXT)";
// The lines, their index and its triggers as versions 16 and 17 kept them: each line's text
// itself, the index reading its content from `turns`.
constexpr const char* linesOfVersion16 =
    "CREATE TABLE turns (id INTEGER PRIMARY KEY, recordRef INTEGER, start REAL, speakerRef INTEGER, text TEXT)";
// An index that reads its content from `turns`: it stores no lines and looks a row's text up by
// `id`. A line must therefore keep its id and text for as long as its index entry stands.
constexpr const char* indexOfVersion15 =
    "CREATE VIRTUAL TABLE turnIndex USING fts5(text, content='turns', content_rowid='id', columnsize=0, "
    "tokenize='unicode61 remove_diacritics 2')";
// An FTS5 index over another table does not notice changes by itself, so these triggers pass them
// on. Removing an entry takes the special 'delete' row with the old text, from which FTS5 works
// out which words to take out. Steps 14 and 15 both use this list.
const std::vector<std::string> indexTriggersOfVersion15 = {
    "CREATE TRIGGER turnsIndexed AFTER INSERT ON turns BEGIN INSERT INTO turnIndex (rowid, text) VALUES (new.id, "
    "new.text); END",
    "CREATE TRIGGER turnsUnindexed AFTER DELETE ON turns BEGIN INSERT INTO turnIndex (turnIndex, rowid, text) "
    "VALUES ('delete', old.id, old.text); END",
    "CREATE TRIGGER turnsReindexed AFTER UPDATE ON turns BEGIN INSERT INTO turnIndex (turnIndex, rowid, text) "
    "VALUES ('delete', old.id, old.text); INSERT INTO turnIndex (rowid, text) VALUES (new.id, new.text); END",
};

// Runs each text in order; the first failure ends the step.
SQLResult<void> executeAll(Handle db, const std::vector<std::string>& statements) {
  // Nothing is undone here after a failure. The statements that already ran are taken back by the
  // rollback of the transaction around the upgrade.
  for (const auto& sql : statements)
    if (auto done = db.execute(sql); !done) return done;
  return {};
}

// Makes the table with the columns it has today, even in an early step. A later step that adds a
// column to such a table must use addColumnUnlessPresent, since on a file that went through this
// step the column is already there.
SQLResult<void> createTable(Handle db, std::string_view name) {
  return db.execute(RecordStoreSchema::create(RecordStoreSchema::table(name)));
}

// A table of which records say which words, made and filled from the lines already in `turns`.
SQLResult<void> createAndFillRecordWords(Handle db, std::string_view name) {
  if (auto done = createTable(db, name); !done) return done;
  // Reads `turns`, so the step must come after the one that gave `turns` its present layout. The
  // steps from 18 and from 20 both follow keepLinesAsNumbers.
  return db.execute(RecordWords::fillStatement(name));
}

// Later steps may meet a table that an earlier step already made with this column.
SQLResult<void> addColumnUnlessPresent(Handle db, const std::string& table, const std::string& column,
                                       const std::string& kind) {
  // SQLite's ADD COLUMN has no form that skips an existing column and would fail on one, so the
  // names are read first. An example is `leftWithThemAt`: a file that came through step 10 got it
  // with the new `shares`, while a file that starts at version 11 gets it here.
  auto columns = db.columns(table);
  if (!columns) return std::unexpected(columns.error());
  if (std::ranges::find(*columns, column) != columns->end()) return {};
  return db.execute("ALTER TABLE " + table + " ADD COLUMN " + column + " " + kind);
}

// Version 17 to 18: each line's text becomes the numbers of its pieces. The old index goes first;
// the new one is filled in one statement once every line is in, which lets it write its entries
// in few large segments.
SQLResult<void> keepLinesAsNumbers(Handle db) {
  auto& connection = *db.connection;
  // Made before the walk over the lines, because the pieces of their texts are numbered in this
  // table.
  if (auto done = createTable(db, "turnWords"); !done) return done;
  // The old lines stay readable under another name while the new `turns` is filled. The new table
  // has no triggers yet, so the inserts below do not write to the index one line at a time.
  if (auto done = executeAll(db, {"ALTER TABLE turns RENAME TO turnsOfVersion17", "DROP TABLE turnIndex",
                                  RecordStoreSchema::create(RecordStoreSchema::table("turns")),
                                  RecordStoreSchema::create(RecordStoreSchema::table("turnIndex"))});
      !done)
    return done;
  // The row callback returns nothing and so cannot pass an error out or stop the walk. The first
  // failure is kept here, and later rows are skipped once it is set.
  std::optional<SQLiteFailure> failed;
  auto read = connection.each(
      "SELECT id, recordRef, start, speakerRef, text FROM turnsOfVersion17 ORDER BY id", {}, [&](const SQLiteRow& row) {
        if (failed) return;
        const auto text = row[4].text();
        // A line whose text is NULL is treated as an empty one, so it keeps its row in the new
        // table.
        auto words = LineWords::words(connection, text ? *text : std::string_view());
        if (!words) {
          failed = words.error();
          return;
        }
        // The first four values go over unchanged: id, record, start and speaker. Only the text is
        // replaced by its numbers. Keeping the id matters because the index refers to a line by
        // it.
        auto line = row.values();
        if (auto done =
                connection.run("INSERT INTO turns (id, recordRef, start, speakerRef, words) VALUES (?, ?, ?, ?, ?)",
                               {line[0], line[1], line[2], line[3], SQLValue(std::move(*words))});
            !done)
          failed = done.error();
      });
  // Two separate failures are possible: the walk over the old rows, and the work done for a row,
  // which the walk itself does not report. Both must be checked before the old table is dropped.
  if (!read) return read;
  if (failed) return std::unexpected(*failed);
  // The connection must already have the function lineText, which turns a line's numbers back into
  // text. The order counts as well: the index is filled before its triggers exist, and dropping
  // the old table removes the old triggers, whose names the new ones take.
  std::vector<std::string> statements{
      "INSERT INTO turnIndex (rowid, text) SELECT id, lineText(words) FROM turns ORDER BY id",
      "DROP TABLE turnsOfVersion17",
  };
  for (auto& trigger : RecordStoreSchema::triggerStatements()) statements.push_back(std::move(trigger));
  return executeAll(db, statements);
}

// Each entry gives the version it starts from, a summary and the change. The summaries are printed
// in the schema document's changelog, so they are more than comments. The last `from` plus 1 has
// to equal currentVersion, as 23 and 24 do now; a new version needs a new entry at the end and a
// higher currentVersion.
std::vector<RecordStoreSchema::UpgradeStep> makeSteps() {
  return {
      {1,
       "Two columns at the end of `records` for the Markdown copy, `markdownWrittenAt` and `markdownState`, added "
       "empty; reconciliation sets an old record's copy from its saved-transcript file.",
       [](Handle db) {
         return executeAll(db, {"ALTER TABLE records ADD COLUMN markdownWrittenAt TEXT",
                                "ALTER TABLE records ADD COLUMN markdownState TEXT"});
       }},
      {2,
       "The group became a project: the table `groups` is renamed `projects`, and `groupID` on `records` and "
       "`series` is renamed `projectID`, every row and column keeping its place.",
       [](Handle db) {
         // Renaming moves no rows, and a renamed column keeps its position, so the column order
         // still agrees with the description.
         return executeAll(
             db, {"ALTER TABLE groups RENAME TO projects", "ALTER TABLE records RENAME COLUMN groupID TO projectID",
                  "ALTER TABLE series RENAME COLUMN groupID TO projectID"});
       }},
      {3,
       "The devices and the events: the tables `devices` and `events` and the index `eventsByTime` are made, and "
       "`madeOnDeviceID` is added at the end of `records` and set on every record from the `store` row's device.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = createTable(db, "devices"); !done) return done;
         if (auto done = createTable(db, "events"); !done) return done;
         // The column must exist before the update can fill it. If `store` has no row, the inner
         // select gives NULL and the column stays empty. The index text equals the entry for
         // `eventsByTime` in indexStatements, which keeps an upgraded file like a new one.
         return executeAll(db, {"ALTER TABLE records ADD COLUMN madeOnDeviceID TEXT",
                                "UPDATE records SET madeOnDeviceID = (SELECT deviceID FROM store LIMIT 1)",
                                "CREATE INDEX eventsByTime ON events (at)"});
       }},
      {4,
       "Two columns at the end of `records`, empty, which reads as no: `markdownRenameDue`, a rename of the "
       "Markdown copy that waits for its folder, and `hasVideo`, whether the record has a screen recording.",
       [](Handle db) {
         // A column added without a default is NULL in the rows already there, so readers have to
         // take NULL as no.
         return executeAll(db, {"ALTER TABLE records ADD COLUMN markdownRenameDue INTEGER",
                                "ALTER TABLE records ADD COLUMN hasVideo INTEGER"});
       }},
      {5,
       "Four columns at the end of `records`, empty: `source`, which reads as \"recorded\"; `hasCameraVideo`, "
       "which reads as no; `imageCount`, which reads as 0; `imageStack`, the newest three images for the list's "
       "row; and the table `images` with its index `imagesByRecord`, which reconciliation fills from each "
       "record's details file.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = executeAll(db, {"ALTER TABLE records ADD COLUMN source TEXT",
                                         "ALTER TABLE records ADD COLUMN hasCameraVideo INTEGER",
                                         "ALTER TABLE records ADD COLUMN imageCount INTEGER",
                                         "ALTER TABLE records ADD COLUMN imageStack TEXT"});
             !done)
           return done;
         if (auto done = createTable(db, "images"); !done) return done;
         // The same text as in indexStatements; a change there alone would make new and upgraded
         // files differ.
         return db.execute("CREATE INDEX imagesByRecord ON images (recordID)");
       }},
      {6,
       "One column at the end of `people`, empty: `mergedIntoID`, the person a removed person was merged into, "
       "so that a merge is told from a delete.",
       [](Handle db) { return db.execute("ALTER TABLE people ADD COLUMN mergedIntoID TEXT"); }},
      {7,
       "Sync's state: three columns at the end of `store`, empty (`syncAccountID`, `syncRevision`, "
       "`syncLastSuccessAt`), and the table `syncObjects`, empty, so that a store on which sync has never run "
       "asks the service from revision 0.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = executeAll(db, {"ALTER TABLE store ADD COLUMN syncAccountID TEXT",
                                         "ALTER TABLE store ADD COLUMN syncRevision INTEGER",
                                         "ALTER TABLE store ADD COLUMN syncLastSuccessAt TEXT"});
             !done)
           return done;
         return createTable(db, "syncObjects");
       }},
      {8,
       "One column at the end of `records`, empty: `userNameStale`, set while the record's files still name the "
       "user by a name since changed, until they are rewritten.",
       [](Handle db) { return db.execute("ALTER TABLE records ADD COLUMN userNameStale INTEGER"); }},
      {9,
       "The table `recordingFiles`, empty: one row per recording file of a record, this device's own or "
       "another's, and where it stands in sync.",
       [](Handle db) { return createTable(db, "recordingFiles"); }},
      {10,
       "The table `shares` made again for a record shared with another person, by a link or by every meeting two "
       "people are both in; the first `shares` table, never written, goes. Five columns at the end of `people`, "
       "empty: the person's account and its pinned public key, when it was pinned, the sharing state and the "
       "agreement to share every meeting with them. Five at the end of `records`, empty: for a received record, "
       "its share, who sent it, when and how; and whether it is kept back from every meeting shared.",
       [](Handle db) -> SQLResult<void> {
         // The old table has to go first because the new one takes its name. Its rows are not
         // carried over.
         if (auto done = db.execute("DROP TABLE shares"); !done) return done;
         if (auto done = createTable(db, "shares"); !done) return done;
         std::vector<std::string> statements;
         // Each entry is a name with its type, put behind the fixed start: the first becomes
         // "ALTER TABLE people ADD COLUMN accountID TEXT". No check for an existing column is
         // needed, since no step makes `people` or `records` anew.
         for (const char* column : {"accountID TEXT", "sharePublicKey TEXT", "pinnedAt TEXT", "sharingState TEXT",
                                    "sharingAgreementID TEXT"})
           statements.push_back(std::string("ALTER TABLE people ADD COLUMN ") + column);
         for (const char* column : {"receivedShareID TEXT", "receivedFromAccountID TEXT", "receivedAt TEXT",
                                    "receivedHow TEXT", "keptBackFromSharing INTEGER"})
           statements.push_back(std::string("ALTER TABLE records ADD COLUMN ") + column);
         return executeAll(db, statements);
       }},
      {11,
       "A column at the end of `records`, empty: for a received record, the name it was shared under, filled at "
       "the next reading of each record; a column at the end of `shares`, empty: when the person chose to leave a "
       "record with someone a speaker was renamed away from.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = addColumnUnlessPresent(db, "records", "receivedFrom", "TEXT"); !done) return done;
         // Here the check matters: step 10 makes `shares` from the current description, so a file
         // upgraded from version 10 or earlier already has this column, and one that starts at
         // version 11 does not.
         return addColumnUnlessPresent(db, "shares", "leftWithThemAt", "TEXT");
       }},
      {12,
       "The table `heldDeletions`, empty: one row per record whose deletion reached this computer in a way it "
       "holds for the person's answer, with the reason and the answer; a column at the end of `shares`, empty: "
       "the account this computer itself established as the share's other side, filled by the next sharing pass "
       "from each claimed share's receipt.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = createTable(db, "heldDeletions"); !done) return done;
         // The same case as `leftWithThemAt` in the step before: present if step 10 ran on this
         // file, added here otherwise.
         return addColumnUnlessPresent(db, "shares", "provedAccountID", "TEXT");
       }},
      {13,
       "The table `folderStamps`, empty: how each record's folder looked when the store was last filled from it. Two "
       "indexes: `recordPeopleByRecordAndPerson`, so that a link is found by its record, person and role without "
       "walking every link of the person, and `peopleWhoAreUsers`, so that the user is found without walking every "
       "person.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = createTable(db, "folderStamps"); !done) return done;
         const auto all = RecordStoreSchema::indexStatements();
         // The indexes are picked by position, counted from 0: 6 is
         // `recordPeopleByRecordAndPerson` and 7 is `peopleWhoAreUsers`. New entries in
         // indexStatements must go at the end, because one put in earlier would make this step and
         // those from 15 and 19 create the wrong index.
         return executeAll(db, {all[6], all[7]});
       }},
      {14,
       "The lines are kept once: the table `turns` takes every entry of the full-text index, each keeping its "
       "place, and `turnIndex` is made again as an FTS5 table over `turns` that keeps no copy of the lines, rebuilt "
       "from them; three triggers keep it in step with `turns`.",
       [](Handle db) -> SQLResult<void> {
         // The columns tell which form of the index the file has. An empty list means there is no
         // such table, so there is nothing to copy or drop.
         auto indexed = db.columns("turnIndex");
         if (!indexed) return std::unexpected(indexed.error());
         // The lines as version 15 kept them, naming record and speaker by their texts.
         if (auto done = db.execute(linesOfVersion15); !done) return done;
         std::vector<std::string> statements;
         if (std::ranges::find(*indexed, "recordID") != indexed->end())
           statements.push_back(
               "INSERT INTO turns (id, recordID, start, speaker, text) SELECT rowid, recordID, start, speaker, text "
               "FROM turnIndex ORDER BY rowid");
         // Comes after the copy, because the old index is where the lines are taken from.
         if (!indexed->empty()) statements.push_back("DROP TABLE turnIndex");
         statements.push_back(indexOfVersion15);
         // Tells FTS5 to read all of `turns` and index it in one go. The triggers are added
         // afterwards, so no line is indexed twice.
         statements.push_back("INSERT INTO turnIndex (turnIndex) VALUES ('rebuild')");
         statements.insert(statements.end(), indexTriggersOfVersion15.begin(), indexTriggersOfVersion15.end());
         return executeAll(db, statements);
       }},
      {15,
       "The lines name their record and speaker by small numbers: the tables `turnRecords` and `turnSpeakers` take "
       "each record id and speaker key of `turns` once, with a unique index each, and `turns` is made again with "
       "`recordRef` and `speakerRef` in place of the two texts, every line keeping its key and text, so the "
       "full-text index stays as it is; its three triggers are made again on the new table.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = createTable(db, "turnRecords"); !done) return done;
         if (auto done = createTable(db, "turnSpeakers"); !done) return done;
         const auto all = RecordStoreSchema::indexStatements();
         std::vector<std::string> statements{
             all[8],
             all[9],
             "INSERT INTO turnRecords (recordID) SELECT recordID FROM turns GROUP BY recordID ORDER BY min(id)",
             "INSERT INTO turnSpeakers (speaker) SELECT speaker FROM turns GROUP BY speaker ORDER BY min(id)",
             // The old table's triggers go with it.
             "ALTER TABLE turns RENAME TO turnsOfVersion15",
             linesOfVersion16,
             "INSERT INTO turns (id, recordRef, start, speakerRef, text) SELECT line.id, r.id, line.start, s.id, "
             "line.text "
             "FROM turnsOfVersion15 AS line JOIN turnRecords AS r ON r.recordID = line.recordID JOIN turnSpeakers AS s "
             "ON s.speaker = line.speaker ORDER BY line.id",
             "DROP TABLE turnsOfVersion15",
         };
         // Only now are the trigger names free, as the old triggers went with the dropped table.
         // No trigger ran during the copy, so the index kept its entries, which still fit because
         // ids and texts are the same.
         statements.insert(statements.end(), indexTriggersOfVersion15.begin(), indexTriggersOfVersion15.end());
         return executeAll(db, statements);
       }},
      {16,
       "What this computer saw last of what the service keeps: the tables `deletionMoments`, the deletions the "
       "hourly limit counts, and `partnersSeen`, each account's newest partners file, are made empty.",
       [](Handle db) -> SQLResult<void> {
         if (auto done = createTable(db, "deletionMoments"); !done) return done;
         return createTable(db, "partnersSeen");
       }},
      {17,
       "The lines keep their words as numbers: the table `turnWords` takes each piece of the lines' texts (split at "
       "every space) once, `turns` is made again with `words`, the numbers of a line's pieces, in place of `text`, "
       "every line keeping its key, and `turnIndex` is made again keeping no content, filled with the same lines; "
       "its three triggers hand it each line's text from its numbers.",
       [](Handle db) -> SQLResult<void> { return keepLinesAsNumbers(db); }},
      {18,
       "Which records say which words: the full-text table `recordWords` is made, keeping only which rows say each "
       "word, and filled from `turns` with one row per record that has lines, holding them all.",
       [](Handle db) -> SQLResult<void> { return createAndFillRecordWords(db, "recordWords"); }},
      {19,
       "The index `liveRecordStarts` holds each live record's id and start, which a search reads of every record "
       "it finds.",
       [](Handle db) -> SQLResult<void> { return db.execute(RecordStoreSchema::indexStatements()[10]); }},
      {20,
       "Which records say each word, without where: the full-text table `wordRecords` is made, keeping no places, "
       "and filled from `turns` like `recordWords`.",
       [](Handle db) -> SQLResult<void> { return createAndFillRecordWords(db, "wordRecords"); }},
      {21,
       "A library adopted whole is listed before its rows of which records say which words are written: the store "
       "keeps `wordsWrittenThrough`, absent in every store upgraded, since their rows are all written.",
       [](Handle db) -> SQLResult<void> {
         // Must come before the step from 23, whose work depends on this column to tell which
         // records still lack their rows.
         return addColumnUnlessPresent(db, "store", "wordsWrittenThrough", "INTEGER");
       }},
      {22,
       "A folder copied elsewhere is known by its documents' contents: `folderStamps` keeps `contents`, absent in "
       "every row upgraded, whose folder is known by its stamp alone until it is next read.",
       [](Handle db) -> SQLResult<void> { return addColumnUnlessPresent(db, "folderStamps", "contents", "TEXT"); }},
      {23,
       "A library adopted whole is listed with its records' rows of `wordRecords`, and only those of `recordWords` "
       "follow: a store upgraded while its listing's rows were still to be written gets the rows of `wordRecords` "
       "of the records above `wordsWrittenThrough`.",
       [](Handle db) -> SQLResult<void> { return RecordWords::writeWordRecordsOfDeferred(*db.connection); }},
  };
}

}  // namespace

const std::vector<RecordStoreSchema::UpgradeStep>& RecordStoreSchema::steps() {
  // Built at the first call and kept until the program ends, so the reference stays valid.
  // Building the list runs no SQL; that happens when a step's apply is called.
  static const std::vector<UpgradeStep> all = makeSteps();
  return all;
}

}  // namespace tallowmere
