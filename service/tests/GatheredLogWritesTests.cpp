// The store's committing connection writes each commit's frames of the log as one write: another
// connection reads every commit whole the moment it has ended, the log begun anew or not, and a
// store written so reads back whole after a clean close and after its writer is killed with SIGKILL
// at any point of its commits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "service/Store/GatheredLogWrites.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"
#include "testsupport/TemporaryFolder.hpp"

namespace tallowmere::service {
namespace {

using GatheredConnection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

GatheredConnection gatheredOpen(const std::string& name) {
  sqlite3* connection = nullptr;
  const int opened = sqlite3_open_v2(name.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  EXPECT_EQ(opened, SQLITE_OK) << name;
  return GatheredConnection(connection, &sqlite3_close);
}

void gatheredRun(sqlite3* connection, const std::string& sql) {
  char* failure = nullptr;
  const int ran = sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &failure);
  EXPECT_EQ(ran, SQLITE_OK) << sql << ": " << (failure ? failure : "");
  sqlite3_free(failure);
}

// The first column of the first row, as text.
std::string gatheredScalar(sqlite3* connection, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sql;
  std::string value = "(no row)";
  if (const int stepped = sqlite3_step(statement); stepped == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    value = text ? reinterpret_cast<const char*>(text) : "(null)";
  } else {
    value = "(failed: " + std::string(sqlite3_errmsg(connection)) + ")";
  }
  sqlite3_finalize(statement);
  return value;
}

// The row `n` holds: its size and bytes follow from its number alone, so that a reader knows what
// every whole row is.
std::string gatheredRowText(int n, int size) {
  std::string text(static_cast<std::size_t>(size), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (n * 7 + i * 13) % 26);
  return text;
}

// Write-syscalls this process has made so far.
std::int64_t gatheredWritesSoFar() {
  std::ifstream io("/proc/self/io");
  std::string name;
  std::int64_t count = 0;
  while (io >> name >> count)
    if (name == "syscw:") return count;
  return -1;
}

class GatheredLogWritesTest : public ::testing::Test {
 protected:
  testsupport::TemporaryFolder folder_{"gathered-log"};
  std::filesystem::path file_ = folder_.path() / "a store?#%20.sqlite";
};

TEST_F(GatheredLogWritesTest, ANameWithAQueryOrEscapesOpensTheFileItNames) {
  auto through = gatheredOpen(GatheredLogWrites::databaseName(file_));
  ASSERT_TRUE(GatheredLogWrites::opensThrough(through.get()));
  EXPECT_EQ(sqlite3_db_filename(through.get(), "main"), file_.string());
  gatheredRun(through.get(), "CREATE TABLE kept (n INTEGER)");
  EXPECT_TRUE(std::filesystem::exists(file_));
  auto plain = gatheredOpen(file_.string());
  EXPECT_FALSE(GatheredLogWrites::opensThrough(plain.get()));
  EXPECT_EQ(gatheredScalar(plain.get(), "SELECT count(*) FROM kept"), "0");
}

// Each shape of transaction, written through the layer, read by a connection of SQLite's own right
// after its commit: every row whole, the pages of each commit in the file before it ended.
TEST_F(GatheredLogWritesTest, AnotherConnectionReadsEveryCommitWholeAsItEnds) {
  struct Shape {
    const char* what;
    int rowsPerCommit;
    int rowSize;
    int cachePages;       // the writer's page cache: a small one spills a transaction's pages before its commit
    int checkpointEvery;  // the reader folds the log back every so many commits, so that it begins anew
  };
  const Shape shapes[] = {
      {"one small row a commit", 1, 40, 2000, 0},
      {"a page's row and a smaller one", 2, 2100, 2000, 0},
      {"more than 128 KiB of frames in one commit", 40, 3900, 2000, 0},
      {"a commit larger than the writer's cache, spilled", 60, 3900, 10, 0},
      {"the log folded back and begun anew", 3, 1500, 2000, 7},
  };
  int shapeNumber = 0;
  for (const auto& shape : shapes) {
    const auto file = folder_.path() / ("shape-" + std::to_string(shapeNumber++) + ".sqlite");
    auto writer = gatheredOpen(GatheredLogWrites::databaseName(file));
    ASSERT_TRUE(GatheredLogWrites::opensThrough(writer.get())) << shape.what;
    gatheredRun(writer.get(),
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0; "
                "PRAGMA cache_size=" +
                    std::to_string(shape.cachePages) +
                    "; CREATE TABLE kept (n INTEGER PRIMARY KEY, value TEXT NOT NULL)");
    auto reader = gatheredOpen(file.string());
    int n = 0;
    for (int commit = 1; commit <= 30; ++commit) {
      std::string sql = "BEGIN IMMEDIATE;";
      for (int row = 0; row < shape.rowsPerCommit; ++row, ++n)
        sql += "INSERT INTO kept VALUES (" + std::to_string(n) + ", '" + gatheredRowText(n, shape.rowSize) + "');";
      gatheredRun(writer.get(), sql + "COMMIT;");
      EXPECT_EQ(gatheredScalar(reader.get(), "SELECT count(*) FROM kept"), std::to_string(n))
          << shape.what << ", commit " << commit;
      const auto last = n - 1;
      EXPECT_TRUE(gatheredScalar(reader.get(), "SELECT value FROM kept WHERE n = " + std::to_string(last)) ==
                  gatheredRowText(last, shape.rowSize))
          << shape.what << ", commit " << commit << ": its last row differs";
      if (shape.checkpointEvery && commit % shape.checkpointEvery == 0)
        gatheredRun(reader.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    for (int row = 0; row < n; ++row)
      ASSERT_TRUE(gatheredScalar(reader.get(), "SELECT value FROM kept WHERE n = " + std::to_string(row)) ==
                  gatheredRowText(row, shape.rowSize))
          << shape.what << ", row " << row << " differs";
    EXPECT_EQ(gatheredScalar(reader.get(), "PRAGMA integrity_check"), "ok") << shape.what;
  }
}

// What the layer is for: a commit's frames, a head and a page each, reach the file in one write
// (or one for each 64 KiB of them), where SQLite alone writes two for each frame.
TEST_F(GatheredLogWritesTest, ACommitsFramesReachTheLogInOneWrite) {
  ASSERT_GE(gatheredWritesSoFar(), 0) << "/proc/self/io counts no writes here";
  struct Case {
    const char* what;
    bool throughTheLayer;
  };
  const Case cases[] = {{"through the layer", true}, {"SQLite alone", false}};
  int caseNumber = 0;
  for (const auto& c : cases) {
    const auto file = folder_.path() / ("counted-" + std::to_string(caseNumber++) + ".sqlite");
    auto writer = gatheredOpen(c.throughTheLayer ? GatheredLogWrites::databaseName(file) : file.string());
    gatheredRun(writer.get(),
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; CREATE TABLE kept (n INTEGER "
                "PRIMARY KEY, value TEXT NOT NULL); INSERT INTO kept VALUES (-1, 'begun')");
    std::string sql = "BEGIN IMMEDIATE;";
    for (int n = 0; n < 10; ++n) sql += "INSERT INTO kept VALUES (" + std::to_string(n) + ", printf('%.3000c', 'x'));";
    const auto before = gatheredWritesSoFar();
    gatheredRun(writer.get(), sql + "COMMIT;");
    const auto writes = gatheredWritesSoFar() - before;
    // The log's frames now, from a connection of SQLite's own (the checkpoint's second column).
    sqlite3_stmt* statement = nullptr;
    auto reader = gatheredOpen(file.string());
    ASSERT_EQ(sqlite3_prepare_v2(reader.get(), "PRAGMA wal_checkpoint(PASSIVE)", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const auto framesInLog = sqlite3_column_int64(statement, 1);
    sqlite3_finalize(statement);
    ASSERT_GT(framesInLog, 10) << c.what;
    if (c.throughTheLayer)
      EXPECT_LE(writes, 2) << c.what << ": " << writes << " writes";
    else
      EXPECT_GE(writes, 20) << c.what << ": " << writes << " writes";
  }
}

// A transaction larger than the writer's cache writes some pages to the log twice, and SQLite then
// rewrites the heads of its frames after the last one (their sums change): a kill right after the
// commit, with nothing else done on the log, finds every one of those heads in the file.
TEST_F(GatheredLogWritesTest, ACommitThatRewroteItsFramesOutlivesAKillRightAfterIt) {
  const auto file = folder_.path() / "rewritten.sqlite";
  constexpr int rows = 60;
  int committed[2];
  ASSERT_EQ(::pipe(committed), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto writer = gatheredOpen(GatheredLogWrites::databaseName(file));
    gatheredRun(writer.get(),
                "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=10; CREATE "
                "TABLE kept (n INTEGER PRIMARY KEY, value TEXT NOT NULL)");
    std::string sql = "BEGIN IMMEDIATE;";
    for (int n = 0; n < rows; ++n)
      sql += "INSERT INTO kept VALUES (" + std::to_string(n) + ", '" + gatheredRowText(n, 3900) + "');";
    // Every page again, after most have been written to the log.
    for (int n = 0; n < rows; ++n)
      sql += "UPDATE kept SET value = '" + gatheredRowText(n + 1000, 3900) + "' WHERE n = " + std::to_string(n) + ";";
    char failed = 0;
    if (sqlite3_exec(writer.get(), (sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) failed = 1;
    (void)!::write(committed[1], &failed, 1);
    ::pause();
    ::_exit(0);
  }
  char failed = 1;
  ASSERT_EQ(::read(committed[0], &failed, 1), 1);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(committed[0]);
  ::close(committed[1]);
  ASSERT_EQ(failed, 0) << "the writer's commit failed";
  auto reader = gatheredOpen(file.string());
  ASSERT_EQ(gatheredScalar(reader.get(), "SELECT count(*) FROM kept"), std::to_string(rows));
  for (int n = 0; n < rows; ++n)
    EXPECT_TRUE(gatheredScalar(reader.get(), "SELECT value FROM kept WHERE n = " + std::to_string(n)) ==
                gatheredRowText(n + 1000, 3900))
        << "row " << n;
  EXPECT_EQ(gatheredScalar(reader.get(), "PRAGMA integrity_check"), "ok");
}

// A store written through the layer by a child process, each commit flushed and then told to the
// parent; the child closes the store and ends, or is killed with SIGKILL once enough are told. Each
// commit holds one row and one small body (kept in the database), both named by the commit's
// number.
struct GatheredStoreEnd {
  const char* what;
  bool killed;
};

SharedBytes gatheredBody(int n) {
  const auto text = gatheredRowText(n, 4096);
  return SharedBytes(base::Bytes(text.begin(), text.end()));
}

[[noreturn]] void gatheredWriteStore(const std::filesystem::path& folder, int from, int upTo, int told) {
  auto store = SQLiteServiceStore::open(folder);
  if (!store) ::_exit(2);
  for (int n = from; n < upTo; ++n) {
    const auto body = gatheredBody(n);
    ServiceChange change;
    change.bodies.push_back({stateRows::digestOf(body), body});
    change.written.push_back({"objects", "object-" + std::to_string(n),
                              stateRows::digestOf(body) + ":" + gatheredRowText(n, 700 + (n % 5) * 900)});
    if (!(*store)->commit(change) || !(*store)->flush()) ::_exit(3);
    if (::write(told, &n, sizeof n) != sizeof n) ::_exit(4);
  }
  store->reset();
  ::_exit(0);
}

TEST_F(GatheredLogWritesTest, AStoreReadsBackWholeAfterItsWriterIsKilledOrCloses) {
  const GatheredStoreEnd ends[] = {{"killed while it commits", true},
                                   {"killed again, after a start that read the log back", true},
                                   {"closed", false}};
  const auto folder = folder_.path() / "data";
  int acknowledged = 0;  // every commit told so far, in every round
  for (const auto& end : ends) {
    int told[2];
    ASSERT_EQ(::pipe(told), 0);
    const int from = acknowledged;
    const int upTo = end.killed ? from + 100'000 : from + 200;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(told[0]);
      gatheredWriteStore(folder, from, upTo, told[1]);
    }
    ::close(told[1]);
    int n = 0;
    while (::read(told[0], &n, sizeof n) == sizeof n) {
      acknowledged = n + 1;
      if (end.killed && acknowledged >= from + 300) break;
    }
    if (end.killed) ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(told[0]);
    if (end.killed)
      ASSERT_TRUE(WIFSIGNALED(status)) << end.what << ": the writer ended before it was killed";
    else
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << end.what;
    ASSERT_GE(acknowledged, end.killed ? from + 300 : upTo) << end.what;

    // Every commit told is there, each row and body whole; one not told may be there too, whole.
    auto store = SQLiteServiceStore::open(folder);
    ASSERT_TRUE(store) << end.what << ": " << store.error().reason;
    auto rows = (*store)->rows();
    ASSERT_TRUE(rows) << rows.error().reason;
    std::map<std::string, std::string> byKey;
    for (auto& row : *rows) byKey[row.key] = std::move(row.value);
    ASSERT_GE(byKey.size(), static_cast<std::size_t>(acknowledged)) << end.what;
    ASSERT_LE(byKey.size(), static_cast<std::size_t>(acknowledged) + 1) << end.what;
    for (int k = 0; k < static_cast<int>(byKey.size()); ++k) {
      const auto body = gatheredBody(k);
      const auto digest = stateRows::digestOf(body);
      ASSERT_TRUE(byKey["object-" + std::to_string(k)] == digest + ":" + gatheredRowText(k, 700 + (k % 5) * 900))
          << end.what << ", commit " << k << ": its row differs";
      auto read = (*store)->body(digest);
      ASSERT_TRUE(read) << end.what << ", commit " << k << ": " << read.error().reason;
      ASSERT_TRUE(*read == body) << end.what << ", commit " << k << ": its body differs";
    }
    acknowledged = static_cast<int>(byKey.size());
    store->reset();
    auto plain = gatheredOpen((folder / "service.sqlite").string());
    EXPECT_EQ(gatheredScalar(plain.get(), "PRAGMA integrity_check"), "ok") << end.what;
  }
}

}  // namespace
}  // namespace tallowmere::service
