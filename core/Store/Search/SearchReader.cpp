#include "core/Store/Search/SearchReader.hpp"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <utility>

#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"

namespace tallowmere {

SearchReader::SearchReader(std::filesystem::path file) : file_(std::move(file)) {}

SearchReader::~SearchReader() {
  // A search still asked for or under way is superseded by the reader's end: a quit never waits
  // for the answer to a key no one will see. The connection closes on the queue's side of its
  // last read, never during one.
  ++asks_;
  queue_.shutdown();
}

std::unique_ptr<SQLiteConnection> SearchReader::open() const {
  auto opened = SQLiteConnection::open(file_.string(), true);
  if (!opened) return nullptr;
  // The full-text tables' tokenizers and the lines' words, as the store's own connection has them.
  if (!LineWords::attach(**opened)) return nullptr;
  (void)(*opened)->execute("PRAGMA cache_size = -" + std::to_string(cacheKibibytes));
  // A search meets the file locked only while a commit of the store's puts its pages in, a few
  // to a few dozen milliseconds: it goes on the moment the commit ends.
  (*opened)->retryWhileLocked(lockRetryInterval, lockRetryLimit);
  return std::move(*opened);
}

void SearchReader::warm(SQLiteConnection& connection) {
  if (!connection.execute("BEGIN")) return;
  RecordStoreSearch::readRecordLookups(connection);
  // A search of a word every record says reads what any search reads, the full-text table's
  // settings and structure among them; then the rest of that table's pages.
  (void)RecordStoreSearch::recordsSaying(connection, "the");
  (void)connection.scalar("SELECT count(*) FROM wordRecords_idx");
  (void)connection.scalar("SELECT sum(length(block)) FROM wordRecords_data");
  (void)connection.execute("COMMIT");
}

bool SearchReader::beginRead() {
  if (!connection_) connection_ = open();
  if (!connection_) return false;
  // The first statement of the read takes the shared lock, waiting up to the busy timeout for a
  // write putting its pages into the file; from then on every statement of the read sees the
  // same commit.
  if (!connection_->execute("BEGIN")) return false;
  if (!connection_->scalar("SELECT count(*) FROM sqlite_master")) {
    (void)connection_->execute("ROLLBACK");
    return false;
  }
  return true;
}

void SearchReader::reopen() {
  auto fresh = open();
  if (fresh) warm(*fresh);
  queue_.sync([&] { connection_.swap(fresh); });
  // The old connection closes here, not on the searches' queue: it holds the last descriptor of the
  // file as it was, which the packing unlinked, and its close makes the system free that file's
  // pages, a quarter of a second for a library of 10,000 records that the next search waited for.
  fresh.reset();
}

void SearchReader::closedWhile(const std::function<void()>& work) {
  queue_.sync([&] {
    connection_.reset();
    work();
    connection_ = open();
    if (connection_) warm(*connection_);
  });
}

void SearchReader::stopWhenSuperseded(std::optional<std::uint64_t> asked) {
  if (!asked) {
    sqlite3_progress_handler(connection_->handle(), 0, nullptr, nullptr);
    return;
  }
  watched_ = *asked;
  // Asked every thousand steps of the virtual machine: a few microseconds apart, and cheap.
  sqlite3_progress_handler(
      connection_->handle(), 1000,
      [](void* reader) -> int {
        const auto* self = static_cast<const SearchReader*>(reader);
        return self->isSuperseded(self->watched_) ? 1 : 0;
      },
      this);
}

void SearchReader::endRead() { (void)connection_->execute("COMMIT"); }

}  // namespace tallowmere
