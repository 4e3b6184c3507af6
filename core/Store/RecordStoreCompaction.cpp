#include <chrono>
#include <cstdint>
#include <string>

#include "core/Store/RecordStore.hpp"
#include "core/Store/StoreLog.hpp"

namespace tallowmere {

namespace {

std::int64_t compactionPragma(SQLiteConnection& db, const char* sql) {
  auto value = db.scalar(sql);
  if (!value || !*value) return 0;
  return (*value)->integer().value_or(0);
}

}  // namespace

// SQLite gives the copy it writes the cache size of the file it copies: with the store's own, the
// two caches held a first launch of 10,000 records at 296 MiB while it packed the file, against
// about 175 MiB with a small one. The copy reads each page once and writes each once: it has no
// use for pages kept to be read again.
bool RecordStore::rewriteFile() {
  keepCachedUpTo(rewriteCacheKibibytes);
  const bool rewritten = connection_->execute("VACUUM").has_value();
  keepCachedUpTo(cacheKibibytes);
  return rewritten;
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
  queue_.async([this] {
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
