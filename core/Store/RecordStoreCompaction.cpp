#include <chrono>
#include <cstdint>
#include <string>

#include "core/Store/RecordStore.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/StoreLog.hpp"

namespace tallowmere {

namespace {

std::int64_t compactionPragma(SQLiteConnection& db, const char* sql) {
  auto value = db.scalar(sql);
  if (!value || !*value) return 0;
  return (*value)->integer().value_or(0);
}

}  // namespace

// The file is rewritten in place, through the write-ahead log: searches go on reading the file as
// it was, which the log leaves untouched until the rewrite is committed, and the store's queue holds
// the rewrite's work alone. The log, as large as the file by then, is copied into it and cut back
// before anything else is written, so that a later commit's log never holds a packed file's worth.
// The searches' connection is then opened again and given the pages every search reads before
// the next search (`SearchReader::reopen`): the rewrite moved every page.
//
// The rewrite's cache is small: it reads each page once and writes each once, and has no use for
// pages kept to be read again.
bool RecordStore::rewriteFile() {
  keepCachedUpTo(rewriteCacheKibibytes);
  const bool written = connection_->execute("VACUUM").has_value();
  if (written) (void)connection_->execute("PRAGMA wal_checkpoint(TRUNCATE)");
  keepCachedUpTo(cacheKibibytes);
  if (written) index_->fileReplaced();
  return written;
}

void RecordStore::keepCachedUpTo(std::int64_t kibibytes) {
  (void)connection_->execute("PRAGMA cache_size = -" + std::to_string(kibibytes));
}

void RecordStore::keepTemporaryTablesInMemory(bool inMemory) {
  // Changing it drops the connection's temporary tables: the batches' are empty between batches.
  (void)connection_->execute(inMemory ? "PRAGMA temp_store = MEMORY" : "PRAGMA temp_store = DEFAULT");
}

bool RecordStore::isWorthCompacting(std::int64_t freePages, std::int64_t pages, std::int64_t pageSize) {
  return pages > 0 && freePages * 4 >= pages && freePages * pageSize >= compactionFloorBytes;
}

void RecordStore::compactLater() {
  queue_.asyncAfter(compactionDelay, [this] { (void)compactOnQueue(); });
}

void RecordStore::packLater() {
  asyncWhenKeysPause([this] {
    const auto started = clock_->uptime();
    // A failure (no room for the copy, say) leaves the file as it was.
    const bool packed = rewriteFile();
    if (packed) releaseCachedPages();
    // The last of a first launch's work on the file: from here on its size is the library's own.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->uptime() - started).count();
    log_->record({marlowgate::LogLevel::info,
                  "storage.store_packed",
                  {{"packed", StoreLogValue::flag(packed)}, {"ms", StoreLogValue::count(elapsed)}}});
  });
}

bool RecordStore::compactOnQueue() {
  auto& db = *connection_;
  if (!isWorthCompacting(compactionPragma(db, "PRAGMA freelist_count"), compactionPragma(db, "PRAGMA page_count"),
                         compactionPragma(db, "PRAGMA page_size")))
    return false;
  // One statement that either rewrites the whole file or leaves it as it was; a failure (a full
  // disk for its copy, say) costs nothing but the try, and the next opening tries again.
  return rewriteFile();
}

}  // namespace tallowmere
