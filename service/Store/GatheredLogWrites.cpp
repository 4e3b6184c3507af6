#include "service/Store/GatheredLogWrites.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tallowmere::service {

namespace {

constexpr const char* gatheredLogWritesName = "tallowmere-gathered-log";

// The log's layout: a frame is a head of 24 bytes (its page's number, then the database's size in
// pages, which only a transaction's last frame carries) followed by the page.
constexpr int gatheredFrameHeadSize = 24;
constexpr int gatheredSmallestPage = 512;
constexpr int gatheredLargestPage = 65536;
// Past this a transaction's frames (one spilling a large change, say) are written as they stand.
constexpr std::size_t gatheredMostBytes = 1 << 20;
// The most one write hands the layer below, which passes the system at most 128 KiB less a byte
// of a write at a time and takes a rest of exactly 128 KiB left unwritten for a full disk.
constexpr std::size_t gatheredMostInOneWrite = 64 << 10;

// What is gathered of one log file: the bytes not written yet, from `at`, and what the last write
// was (a frame's head waits for its page).
struct GatheredLog {
  std::vector<unsigned char> bytes;
  sqlite3_int64 at = 0;
  bool pageNext = false;
  bool lastOfTransaction = false;
};

// SQLite hands the layer a block of `szOsFile` bytes per file: this head, then the file of the
// layer below. A database file and its connection's log name each other, so that the database's
// barrier (SQLite's last step before other connections may read a commit) writes what the log
// still holds.
struct GatheredFile {
  sqlite3_file base;
  sqlite3_file* below;
  GatheredLog* gathered;     // only on a log whose database is known
  GatheredFile* log;         // on a database: its connection's log, while open
  GatheredFile* database;    // on a log: its connection's database
  const char* databaseName;  // on a database: the name its connection opened it by
};

// The databases open through the layer, by the name their connection opened them by (the same
// text SQLite names their log's database by).
std::mutex gatheredDatabasesHeld;
std::vector<GatheredFile*> gatheredDatabases;

sqlite3_vfs* gatheredBelow = nullptr;

sqlite3_file* gatheredBelowOf(sqlite3_file* file) { return reinterpret_cast<GatheredFile*>(file)->below; }

bool gatheredIsPageSize(int size) {
  return size >= gatheredSmallestPage && size <= gatheredLargestPage && (size & (size - 1)) == 0;
}

// Writes what is gathered, as one write (one for each 64 KiB), and forgets it.
int gatheredWrite(GatheredFile& file) {
  GatheredLog& log = *file.gathered;
  if (log.bytes.empty()) return SQLITE_OK;
  int written = SQLITE_OK;
  for (std::size_t from = 0; from < log.bytes.size() && written == SQLITE_OK; from += gatheredMostInOneWrite) {
    const auto size = std::min(gatheredMostInOneWrite, log.bytes.size() - from);
    written = file.below->pMethods->xWrite(file.below, log.bytes.data() + from, static_cast<int>(size),
                                           log.at + static_cast<sqlite3_int64>(from));
  }
  log.bytes.clear();
  log.pageNext = false;
  log.lastOfTransaction = false;
  return written;
}

int gatheredWriteFirst(sqlite3_file* file) {
  auto& gathered = *reinterpret_cast<GatheredFile*>(file);
  return gathered.gathered ? gatheredWrite(gathered) : SQLITE_OK;
}

void gatheredAppend(GatheredLog& log, const void* data, int size, sqlite3_int64 offset) {
  if (log.bytes.empty()) log.at = offset;
  const auto* from = static_cast<const unsigned char*>(data);
  log.bytes.insert(log.bytes.end(), from, from + size);
}

// A frame's head or its page, each right after what is gathered, joins it; the page of a
// transaction's last frame ends it, written at once so that the frames are in the file before
// SQLite lets another connection read them (and a failure is the commit's). Anything else writes
// what is gathered first, then itself.
int gatheredLogWrite(GatheredFile& file, const void* data, int size, sqlite3_int64 offset) {
  GatheredLog& log = *file.gathered;
  const bool follows = log.bytes.empty() || offset == log.at + static_cast<sqlite3_int64>(log.bytes.size());
  if (follows && !log.pageNext && size == gatheredFrameHeadSize) {
    const auto* head = static_cast<const unsigned char*>(data);
    gatheredAppend(log, data, size, offset);
    log.pageNext = true;
    log.lastOfTransaction = (head[4] | head[5] | head[6] | head[7]) != 0;
    return SQLITE_OK;
  }
  if (follows && log.pageNext && gatheredIsPageSize(size)) {
    gatheredAppend(log, data, size, offset);
    log.pageNext = false;
    if (log.lastOfTransaction || log.bytes.size() >= gatheredMostBytes) return gatheredWrite(file);
    return SQLITE_OK;
  }
  if (const int written = gatheredWrite(file); written != SQLITE_OK) return written;
  return file.below->pMethods->xWrite(file.below, data, size, offset);
}

// A log stops gathering once its database goes (SQLite closes the log first).
void gatheredUnlinkLog(GatheredFile& database) {
  if (!database.log) return;
  GatheredFile& log = *database.log;
  (void)gatheredWrite(log);
  delete log.gathered;
  log.gathered = nullptr;
  log.database = nullptr;
  database.log = nullptr;
}

int gatheredClose(sqlite3_file* file) {
  auto& gathered = *reinterpret_cast<GatheredFile*>(file);
  int written = SQLITE_OK;
  if (gathered.gathered) {
    written = gatheredWrite(gathered);
    delete gathered.gathered;
    gathered.gathered = nullptr;
  }
  if (gathered.database) gathered.database->log = nullptr;
  if (gathered.databaseName) {
    gatheredUnlinkLog(gathered);
    std::lock_guard held(gatheredDatabasesHeld);
    std::erase(gatheredDatabases, &gathered);
  }
  const int closed = gathered.below->pMethods->xClose(gathered.below);
  return written != SQLITE_OK ? written : closed;
}

int gatheredRead(sqlite3_file* file, void* data, int size, sqlite3_int64 offset) {
  if (const int written = gatheredWriteFirst(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xRead(below, data, size, offset);
}

int gatheredWriteMethod(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
  auto& gathered = *reinterpret_cast<GatheredFile*>(file);
  if (gathered.gathered) return gatheredLogWrite(gathered, data, size, offset);
  return gathered.below->pMethods->xWrite(gathered.below, data, size, offset);
}

int gatheredTruncate(sqlite3_file* file, sqlite3_int64 size) {
  if (const int written = gatheredWriteFirst(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xTruncate(below, size);
}

int gatheredSync(sqlite3_file* file, int flags) {
  if (const int written = gatheredWriteFirst(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xSync(below, flags);
}

int gatheredFileSize(sqlite3_file* file, sqlite3_int64* size) {
  if (const int written = gatheredWriteFirst(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xFileSize(below, size);
}

int gatheredLock(sqlite3_file* file, int level) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xLock(below, level);
}

int gatheredUnlock(sqlite3_file* file, int level) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xUnlock(below, level);
}

int gatheredCheckReservedLock(sqlite3_file* file, int* reserved) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xCheckReservedLock(below, reserved);
}

int gatheredFileControl(sqlite3_file* file, int op, void* argument) {
  // Whatever the layer below is asked about the file, it is asked about the file as written.
  if (const int written = gatheredWriteFirst(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  const int answered = below->pMethods->xFileControl(below, op, argument);
  // The layers' names, this one's first, as SQLite's own shims answer.
  if (op == SQLITE_FCNTL_VFSNAME && answered == SQLITE_OK) {
    auto** name = static_cast<char**>(argument);
    char* both = sqlite3_mprintf("%s/%z", gatheredLogWritesName, *name);
    *name = both;
  }
  return answered;
}

int gatheredSectorSize(sqlite3_file* file) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xSectorSize(below);
}

int gatheredDeviceCharacteristics(sqlite3_file* file) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xDeviceCharacteristics(below);
}

int gatheredShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xShmMap(below, region, size, extend, mapped);
}

// What the database's log holds, written: before a lock of its index is taken or given up.
int gatheredWriteLog(sqlite3_file* database) {
  auto& gathered = *reinterpret_cast<GatheredFile*>(database);
  return gathered.log ? gatheredWrite(*gathered.log) : SQLITE_OK;
}

int gatheredShmLock(sqlite3_file* file, int offset, int count, int flags) {
  if (const int written = gatheredWriteLog(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xShmLock(below, offset, count, flags);
}

// SQLite's barrier between the two copies of the log's index head it writes as a commit ends: past
// it other connections read the commit's frames, so they are in the file first. A transaction's
// last frame is written as it comes, so this finds nothing in the log's usual course; and it
// cannot answer a failure: frames another connection would read and not find leave the service
// nothing to answer with, and it stops, as it does when its log cannot be synced.
void gatheredShmBarrier(sqlite3_file* file) {
  if (const int written = gatheredWriteLog(file); written != SQLITE_OK) {
    std::fprintf(stderr, "tallowmere-service: stopping: the database's log cannot be written (SQLite %d)\n", written);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  sqlite3_file* below = gatheredBelowOf(file);
  below->pMethods->xShmBarrier(below);
}

int gatheredShmUnmap(sqlite3_file* file, int deleting) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xShmUnmap(below, deleting);
}

int gatheredFetch(sqlite3_file* file, sqlite3_int64 offset, int size, void** mapped) {
  if (const int written = gatheredWriteFirst(file); written != SQLITE_OK) return written;
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xFetch(below, offset, size, mapped);
}

int gatheredUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* mapped) {
  sqlite3_file* below = gatheredBelowOf(file);
  return below->pMethods->xUnfetch(below, offset, mapped);
}

// One table of methods for each version the layer below may answer with, so that SQLite asks this
// layer for no more than the file below it can do.
constexpr sqlite3_io_methods gatheredMethodsOfVersion(int version) {
  return sqlite3_io_methods{version,
                            gatheredClose,
                            gatheredRead,
                            gatheredWriteMethod,
                            gatheredTruncate,
                            gatheredSync,
                            gatheredFileSize,
                            gatheredLock,
                            gatheredUnlock,
                            gatheredCheckReservedLock,
                            gatheredFileControl,
                            gatheredSectorSize,
                            gatheredDeviceCharacteristics,
                            version >= 2 ? gatheredShmMap : nullptr,
                            version >= 2 ? gatheredShmLock : nullptr,
                            version >= 2 ? gatheredShmBarrier : nullptr,
                            version >= 2 ? gatheredShmUnmap : nullptr,
                            version >= 3 ? gatheredFetch : nullptr,
                            version >= 3 ? gatheredUnfetch : nullptr};
}
constexpr sqlite3_io_methods gatheredMethods[] = {gatheredMethodsOfVersion(1), gatheredMethodsOfVersion(2),
                                                  gatheredMethodsOfVersion(3)};

int gatheredOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* flagsOut) {
  auto& gathered = *reinterpret_cast<GatheredFile*>(file);
  gathered = GatheredFile{};
  gathered.below = reinterpret_cast<sqlite3_file*>(&gathered + 1);
  const int opened = gatheredBelow->xOpen(gatheredBelow, name, gathered.below, flags, flagsOut);
  // A file the layer below did not open is not closed through this one.
  if (!gathered.below->pMethods) return opened;
  const int version = std::min(std::max(gathered.below->pMethods->iVersion, 1), 3);
  gathered.base.pMethods = &gatheredMethods[version - 1];
  if (opened != SQLITE_OK || !name) return opened;
  std::lock_guard held(gatheredDatabasesHeld);
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) {
    gathered.databaseName = name;
    gatheredDatabases.push_back(&gathered);
  } else if ((flags & SQLITE_OPEN_WAL) != 0) {
    // Gathered only with its database known, whose barrier writes what it holds.
    const char* database = sqlite3_filename_database(name);
    const auto found = std::ranges::find(gatheredDatabases, database, &GatheredFile::databaseName);
    if (found != gatheredDatabases.end() && !(*found)->log) {
      gathered.gathered = new GatheredLog;
      gathered.database = *found;
      (*found)->log = &gathered;
    }
  }
  return opened;
}

int gatheredDelete(sqlite3_vfs*, const char* name, int syncFolder) {
  return gatheredBelow->xDelete(gatheredBelow, name, syncFolder);
}
int gatheredAccess(sqlite3_vfs*, const char* name, int flags, int* answer) {
  return gatheredBelow->xAccess(gatheredBelow, name, flags, answer);
}
int gatheredFullPathname(sqlite3_vfs*, const char* name, int size, char* full) {
  return gatheredBelow->xFullPathname(gatheredBelow, name, size, full);
}
void* gatheredDlOpen(sqlite3_vfs*, const char* name) { return gatheredBelow->xDlOpen(gatheredBelow, name); }
void gatheredDlError(sqlite3_vfs*, int size, char* message) { gatheredBelow->xDlError(gatheredBelow, size, message); }
void (*gatheredDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return gatheredBelow->xDlSym(gatheredBelow, library, symbol);
}
void gatheredDlClose(sqlite3_vfs*, void* library) { gatheredBelow->xDlClose(gatheredBelow, library); }
int gatheredRandomness(sqlite3_vfs*, int size, char* bytes) {
  return gatheredBelow->xRandomness(gatheredBelow, size, bytes);
}
int gatheredSleep(sqlite3_vfs*, int micros) { return gatheredBelow->xSleep(gatheredBelow, micros); }
int gatheredCurrentTime(sqlite3_vfs*, double* now) { return gatheredBelow->xCurrentTime(gatheredBelow, now); }
int gatheredGetLastError(sqlite3_vfs*, int size, char* message) {
  return gatheredBelow->xGetLastError(gatheredBelow, size, message);
}
int gatheredCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return gatheredBelow->xCurrentTimeInt64(gatheredBelow, now);
}

sqlite3_vfs gatheredVfs{};

// Registers the layer over SQLite's own, once: whether it is there.
bool gatheredRegistered() {
  static std::once_flag once;
  static bool registered = false;
  std::call_once(once, [] {
    // A name that is not an address would be a file of that name: none is made.
    if (!sqlite3_compileoption_used("USE_URI")) return;
    // SQLite's own layer for this system, which stays registered for as long as the process runs
    // (a default put in its place may go while a connection opened through this one is open).
    gatheredBelow = sqlite3_vfs_find("unix");
    if (!gatheredBelow) return;
    gatheredVfs.iVersion = 2;
    gatheredVfs.szOsFile = static_cast<int>(sizeof(GatheredFile)) + gatheredBelow->szOsFile;
    gatheredVfs.mxPathname = gatheredBelow->mxPathname;
    gatheredVfs.zName = gatheredLogWritesName;
    gatheredVfs.xOpen = gatheredOpen;
    gatheredVfs.xDelete = gatheredDelete;
    gatheredVfs.xAccess = gatheredAccess;
    gatheredVfs.xFullPathname = gatheredFullPathname;
    gatheredVfs.xDlOpen = gatheredDlOpen;
    gatheredVfs.xDlError = gatheredDlError;
    gatheredVfs.xDlSym = gatheredDlSym;
    gatheredVfs.xDlClose = gatheredDlClose;
    gatheredVfs.xRandomness = gatheredRandomness;
    gatheredVfs.xSleep = gatheredSleep;
    gatheredVfs.xCurrentTime = gatheredCurrentTime;
    gatheredVfs.xGetLastError = gatheredGetLastError;
    gatheredVfs.xCurrentTimeInt64 = gatheredCurrentTimeInt64;
    registered = sqlite3_vfs_register(&gatheredVfs, 0) == SQLITE_OK;
  });
  return registered;
}

// A path as the path part of an SQLite address: every byte but letters, digits and "-._~/"
// escaped, so that none reads as the address's query or fragment.
std::string gatheredAddressPath(const std::string& path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::strchr("-._~/", c) != nullptr;
    if (plain && c != 0) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      escaped += hex[c >> 4];
      escaped += hex[c & 0xf];
    }
  }
  return escaped;
}

}  // namespace

std::string GatheredLogWrites::databaseName(const std::filesystem::path& file) {
  if (!gatheredRegistered()) return file.string();
  return "file:" + gatheredAddressPath(file.string()) + "?vfs=" + gatheredLogWritesName;
}

bool GatheredLogWrites::opensThrough(sqlite3* connection) {
  sqlite3_vfs* vfs = nullptr;
  return sqlite3_file_control(connection, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) == SQLITE_OK && vfs == &gatheredVfs;
}

}  // namespace tallowmere::service
