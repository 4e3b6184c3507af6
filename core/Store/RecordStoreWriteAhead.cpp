#include <string>

#include "core/Store/RecordStore.hpp"
#include "core/Store/Search/SearchIndex.hpp"

namespace tallowmere {

namespace {

// The mode SQLite answers a change of the journal's with: the one the file has afterwards.
bool modeIs(SQLiteConnection& db, const char* change, const char* mode) {
  auto answer = db.scalar(change);
  if (!answer || !*answer) return false;
  const std::string* text = (*answer)->text();
  return text && *text == mode;
}

}  // namespace

void RecordStore::commitThroughLog() {
  if (committingThroughLog_) return;
  committingThroughLog_ = modeIs(*connection_, "PRAGMA journal_mode = WAL", "wal");
}

void RecordStore::commitThroughJournal() {
  if (!committingThroughLog_) return;
  // Leaving the log takes every other connection off the file: the searches' waits meanwhile,
  // for as long as the log's commits take to go into the file.
  index_->closedWhile(
      [this] { committingThroughLog_ = !modeIs(*connection_, "PRAGMA journal_mode = DELETE", "delete"); });
}

}  // namespace tallowmere
