#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/Store/RecordStore.hpp"
#include "core/Store/RecordStoreFiles.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/StoreLog.hpp"

namespace tallowmere {

namespace {

// Whether the file's pages reached the disk: the packed copy's must before it takes the store's
// name, so that a power failure after the rename finds a whole file there.
bool flushed(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool done = ::fsync(descriptor) == 0;
  ::close(descriptor);
  return done;
}

std::int64_t compactionPragma(SQLiteConnection& db, const char* sql) {
  auto value = db.scalar(sql);
  if (!value || !*value) return 0;
  return (*value)->integer().value_or(0);
}

}  // namespace

// The packed copy is written beside the file while searches go on reading the file itself: VACUUM
// in place holds the file's lock for all of its rewrite (4 s for a library of 10,000 records), and
// a key typed meanwhile waited for all of it. The copy then takes the file's name in one rename,
// the store's connection is opened on it, and the searches' beside their reads, warm, before
// anything is committed to it (`SearchReader::reopen`). The file as it was
// keeps a second name until then, so that a connection that cannot be opened on the copy leaves the
// store on the file as it was, under its own name.
//
// SQLite gives the copy it writes the cache size of the file it copies: with the store's own, the
// two caches held a first launch of 10,000 records at 296 MiB while it packed the file, against
// about 175 MiB with a small one. The copy reads each page once and writes each once: it has no
// use for pages kept to be read again.
bool RecordStore::rewriteFile() {
  // The copy takes the file's name: a log beside it would be the file's as it was.
  commitThroughJournal();
  const auto packing = RecordStoreFiles::packingURL(url_);
  const auto unpacked = RecordStoreFiles::unpackedURL(url_);
  std::error_code ignored;
  std::filesystem::remove(packing, ignored);
  std::filesystem::remove(unpacked, ignored);
  keepCachedUpTo(rewriteCacheKibibytes);
  const bool written = connection_->run("VACUUM INTO ?", {SQLValue(packing.string())}).has_value() && flushed(packing);
  keepCachedUpTo(cacheKibibytes);
  std::error_code failed;
  if (written) std::filesystem::create_hard_link(url_, unpacked, failed);
  if (written && !failed) std::filesystem::rename(packing, url_, failed);
  if (!written || failed) {
    std::filesystem::remove(packing, ignored);
    std::filesystem::remove(unpacked, ignored);
    return false;
  }
  auto reopened = SQLiteConnection::open(url_.string(), false);
  if (reopened && LineWords::attach(**reopened)) {
    connection_ = std::move(*reopened);
    waitForSearchesAndKeepCached();
    std::filesystem::remove(unpacked, ignored);
    index_->fileReplaced();
    return true;
  }
  // The file as it was, which the store's connection still has open, takes its name back.
  std::filesystem::rename(unpacked, url_, ignored);
  return false;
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
