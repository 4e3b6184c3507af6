// What the store knows of each record folder's documents, so that a scan reads only those written
// since.
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

// Reads and writes the folder stamps in SQL. The first overload only moves to the store queue and
// runs the static one there; the write uses the caller's connection, so a stamp commits or rolls
// back with that caller's transaction.
std::map<base::UUID, FolderStamp::Known> StoreFolders::settledFolderStamps(bool markdownCopyOn) {
  return host_.onQueue([&](SQLiteConnection& db) { return settledFolderStamps(db, markdownCopyOn); });
}

std::map<base::UUID, FolderStamp::Known> StoreFolders::settledFolderStamps(SQLiteConnection& db, bool markdownCopyOn) {
  std::map<base::UUID, FolderStamp::Known> stamps;
  // IS NOT 1 also lets a NULL userNameStale through, which <> 1 would drop. With copies on, 1 is
  // bound, so "1 = 0" fails and markdownState must be set; with 0 bound, any markdownState passes.
  auto done = db.each(
      "SELECT folderStamps.recordID, folderStamps.stamp, folderStamps.contents FROM folderStamps JOIN records ON "
      "records.id = "
      "folderStamps.recordID WHERE records.deletedAt IS NULL AND records.availability = 'present' AND "
      "records.state IN ('transcribed', 'named') AND records.userNameStale IS NOT 1 AND records.indexedAt IS NOT "
      "NULL AND records.indexedAt = records.transcriptUpdatedAt AND (? = 0 OR records.markdownState IS NOT NULL)",
      {SQLValue(markdownCopyOn ? 1 : 0)}, [&](const SQLiteRow& row) {
        auto id = stored::readID(row[0]);
        auto stamp = row[1].text();
        auto contents = row[2].text();
        // A row without a readable ID or stamp is left out, so its folder counts as unknown.
        if (id && stamp)
          stamps.emplace(*id, FolderStamp::Known{std::string(*stamp), contents ? std::string(*contents) : ""});
      });
  // A store that cannot say what it knows knows nothing: every folder is read.
  if (!done) stamps.clear();
  return stamps;
}

SQLResult<void> StoreFolders::keepFolderStamp(SQLiteConnection& db, const base::UUID& recordID,
                                              const std::string& stamp, const std::string& contents) {
  // A conflict replaces both columns: omitting contents clears the old ones to NULL, so they never
  // outlive their stamp.
  return db.run(
      "INSERT INTO folderStamps (recordID, stamp, contents) VALUES (?, ?, ?) ON CONFLICT (recordID) DO UPDATE SET "
      "stamp = excluded.stamp, contents = excluded.contents",
      {stored::id(recordID), SQLValue(stamp), contents.empty() ? SQLValue() : SQLValue(contents)});
}

}  // namespace tallowmere
