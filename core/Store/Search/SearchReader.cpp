#include "core/Store/Search/SearchReader.hpp"

#include <string>
#include <utility>

#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/RecordStoreSearch.hpp"

namespace tallowmere {

SearchReader::SearchReader(std::filesystem::path file) : file_(std::move(file)) {}

SearchReader::~SearchReader() {
  // The connection closes on the queue's side of its last read, never during one.
  queue_.shutdown();
}

bool SearchReader::beginRead() {
  if (!connection_) {
    auto opened = SQLiteConnection::open(file_.string(), true);
    if (!opened) return false;
    // The full-text tables' tokenizers and the lines' words, as the store's own connection has them.
    if (!LineWords::attach(**opened)) return false;
    (void)(*opened)->execute("PRAGMA cache_size = -" + std::to_string(cacheKibibytes));
    connection_ = std::move(*opened);
  }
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
  queue_.async([this] { connection_.reset(); });
}

void SearchReader::endRead() { (void)connection_->execute("COMMIT"); }

}  // namespace tallowmere
