/*
 * Tests what opening a store does with whatever lies at its path: make a new one, upgrade an old
 * one, set a damaged file aside and start again, or leave a newer, busy or unreachable file as it
 * is. The tests prepare a file in the scratch folder, call open, and check which alternative came
 * back, the names left beside the store and often the file's bytes. The clock stands still, so the
 * names of files set aside can be foretold. One test kills a child process in mid-transaction to
 * leave a real journal or log.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "core/Store/RecordStore.hpp"
#include "core/Store/RecordStoreFiles.hpp"
#include "core/Store/Search/LineWords.hpp"
#include "core/Store/tests/MemoryStoreLog.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"

namespace {

using tallowmere::RecordStore;
namespace RecordStoreFiles = tallowmere::RecordStoreFiles;
using tallowmere::RecordStoreSchema;
using tallowmere::SQLiteConnection;
using tallowmere::SQLValue;
using tallowmere::testing::fileBytes;
using tallowmere::testing::MemoryStoreLog;
using tallowmere::testing::ScratchFolder;

const base::UUID deviceID = *base::UUID::fromText("5D3B1A2C-7E6F-4A8B-9C0D-1E2F3A4B5C6D");

class Opening : public ::testing::Test {
 protected:
  // The defaults are the program's own upgrade steps and version; a test passes its own steps to
  // make an upgrade fail.
  RecordStore::Opening open(const std::vector<RecordStoreSchema::UpgradeStep>& steps = RecordStoreSchema::steps(),
                            std::int32_t current = RecordStoreSchema::currentVersion) {
    return RecordStore::open(path(), deviceID, log_, clock_, steps, current);
  }
  std::filesystem::path path() const { return folder_ / "data" / "record-store.sqlite"; }
  void writeFile(const std::string& bytes) {
    std::filesystem::create_directories(path().parent_path());
    // The stream is a temporary, so the bytes are flushed and the file closed by the end of the
    // statement, before a test opens the store.
    std::ofstream(path(), std::ios::binary) << bytes;
  }
  // The order of a directory listing is unspecified, so the names are sorted to be compared with a
  // fixed list.
  std::vector<std::string> namesBeside() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path().parent_path()))
      names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
  }
  // -1 stands for a value that is not an integer. The file has to open and the query has to yield
  // a row, since both results are dereferenced directly.
  std::int64_t scalarOf(const std::string& sql) {
    auto db = std::move(*SQLiteConnection::open(path(), true));
    return (**db->scalar(sql)).integer().value_or(-1);
  }

  ScratchFolder folder_;
  std::shared_ptr<MemoryStoreLog> log_ = std::make_shared<MemoryStoreLog>();
  std::shared_ptr<base::ManualClock> clock_ =
      std::make_shared<base::ManualClock>(base::Clock::WallTime{std::chrono::seconds(1'781'000'000)});
};

// 1'781'000'000 s is 2026-06-09 10:13:20 UTC.
constexpr const char* stamp = "20260609101320";

TEST_F(Opening, MakesANewStoreWhereThereIsNoFileOrAnEmptyOne) {
  for (bool emptyFile : {false, true}) {
    SCOPED_TRACE(emptyFile);
    // Each pass starts without the folder, so on the first pass opening has to make the folder as
    // well as the file.
    std::filesystem::remove_all(folder_ / "data");
    if (emptyFile) writeFile("");
    auto opening = open();
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    auto store = std::get<RecordStore::Ready>(opening).store;
    EXPECT_TRUE(store->wasCreated());
    EXPECT_EQ(store->notice(), std::nullopt);
    // The literal has to move with RecordStoreSchema::currentVersion, as does the one for
    // user_version below.
    EXPECT_EQ(store->counts().schemaVersion, 24);
    EXPECT_EQ(log_->value("storage.store_opened", "created"), tallowmere::StoreLogValue::flag(true));
    store.reset();
    EXPECT_EQ(scalarOf("SELECT count(*) FROM store"), 1);
    EXPECT_EQ(scalarOf("PRAGMA user_version"), 24);
    EXPECT_EQ(namesBeside(), std::vector<std::string>{"record-store.sqlite"});
  }
  // Opened again, it is the same store, not created.
  auto again = open();
  ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(again));
  EXPECT_FALSE(std::get<RecordStore::Ready>(again).store->wasCreated());
}

TEST_F(Opening, SetsAsideOnlyWhatSQLiteCallsDamagedAndKeepsEveryEarlierCopy) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool setAside;
  };
  // Version 0 is SQLite's default, so there the tables decide: a file with tables and version 0 is
  // taken as damaged, one with neither is filled in as a new store. The third case has the tables
  // and the current version but no row in store, and counts as damaged too.
  const Case cases[] = {
      {"a text file", [&] { writeFile("these are notes, not a database\n"); }, true},
      {"a store with tables but no version",
       [&] {
         std::filesystem::create_directories(path().parent_path());
         auto db = std::move(*SQLiteConnection::open(path(), false));
         ASSERT_TRUE(db->execute("CREATE TABLE notes (body TEXT)"));
       },
       true},
      {"a current store without its store row",
       [&] {
         std::filesystem::create_directories(path().parent_path());
         auto db = std::move(*SQLiteConnection::open(path(), false));
         ASSERT_TRUE(tallowmere::LineWords::attach(*db));  // as the store attaches its connection
         for (const auto& sql : RecordStoreSchema::createStatements()) ASSERT_TRUE(db->execute(sql));
         ASSERT_TRUE(db->setUserVersion(RecordStoreSchema::currentVersion));
       },
       true},
      {"a database without tables or version",
       [&] {
         std::filesystem::create_directories(path().parent_path());
         auto db = std::move(*SQLiteConnection::open(path(), false));
         ASSERT_TRUE(db->execute("PRAGMA user_version = 0"));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_ / "data");
    c.prepare();
    // Read once prepare has returned, so these are the finished bytes that the copy set aside has
    // to match.
    const auto before = fileBytes(path());
    auto opening = open();
    if (!c.setAside) {
      EXPECT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
      EXPECT_EQ(namesBeside(), std::vector<std::string>{"record-store.sqlite"});
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<RecordStore::Rebuilt>(opening));
    const auto& rebuilt = std::get<RecordStore::Rebuilt>(opening);
    EXPECT_EQ(rebuilt.reason, RecordStore::RebuildReason::unreadable);
    EXPECT_EQ(rebuilt.store->notice(), tallowmere::RecordStoreSnapshot::Notice::rebuilt);
    EXPECT_TRUE(rebuilt.store->wasCreated());
    const std::string aside = std::string("record-store.unreadable-") + stamp + ".sqlite";
    EXPECT_EQ(namesBeside(), (std::vector<std::string>{"record-store.sqlite", aside}));
    EXPECT_EQ(fileBytes(path().parent_path() / aside), before);
    EXPECT_GE(log_->count("storage.store_unreadable"), 1);
  }
  // Twice in the same second: the earlier copy is not replaced.
  std::filesystem::remove_all(folder_ / "data");
  writeFile("notes");
  ASSERT_TRUE(std::holds_alternative<RecordStore::Rebuilt>(open()));
  // The store rebuilt by the opening above was a temporary and is gone by now, so its file can be
  // overwritten. The clock has not moved, so the second copy would get the first one's name and
  // takes -2 instead.
  writeFile("more notes");
  auto opening = open();
  ASSERT_TRUE(std::holds_alternative<RecordStore::Rebuilt>(opening));
  EXPECT_EQ(fileBytes(path().parent_path() / (std::string("record-store.unreadable-") + stamp + "-2.sqlite")),
            "more notes");
  EXPECT_EQ(RecordStoreFiles::filesSetAside(path()), 2);
}

TEST_F(Opening, LeavesANewerFileByteForByte) {
  std::filesystem::create_directories(path().parent_path());
  tallowmere::testing::writeStoreFileOfVersion(path(), 12, deviceID.text());
  constexpr std::int32_t newer = RecordStoreSchema::currentVersion + 1;
  // The file is written as version 12 and then only stamped with a higher number, 25 when the
  // current version is 24, so it is the number that makes opening refuse it.
  ASSERT_TRUE(RecordStoreFiles::stampVersion(newer, path()));
  const auto before = fileBytes(path());
  auto opening = open();
  EXPECT_TRUE(std::holds_alternative<RecordStore::NewerVersion>(opening));
  EXPECT_EQ(fileBytes(path()), before);
  EXPECT_EQ(namesBeside(), std::vector<std::string>{"record-store.sqlite"});
  EXPECT_EQ(log_->value("storage.store_newer_version", "version"), tallowmere::StoreLogValue::count(newer));
}

TEST_F(Opening, UpgradesEveryOlderVersionToTheShapeOfANewFile) {
  std::filesystem::create_directories(path().parent_path());
  auto fresh = std::move(*SQLiteConnection::open(":memory:", false));
  ASSERT_TRUE(tallowmere::LineWords::attach(*fresh));  // as the store attaches its connection
  for (const auto& sql : RecordStoreSchema::createStatements()) ASSERT_TRUE(fresh->execute(sql));
  // The shape a new file gets, taken once from a database in memory and compared with the outcome
  // of each upgrade.
  const auto expected = tallowmere::testing::shapeOf(*fresh);
  // Runs from 1 to one short of the current version, so a raised schema version brings its
  // predecessor in here by itself, as long as writeStoreFileOfVersion can write that one.
  for (std::int32_t version = 1; version < RecordStoreSchema::currentVersion; ++version) {
    SCOPED_TRACE(version);
    std::filesystem::remove(path());
    tallowmere::testing::writeStoreFileOfVersion(path(), version, deviceID.text());
    auto opening = open();
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    auto store = std::get<RecordStore::Ready>(opening).store;
    EXPECT_FALSE(store->wasCreated());
    // Each old file comes with one record, which the upgrade has to carry over.
    EXPECT_EQ(store->records().size(), 1u);
    store.reset();
    auto db = std::move(*SQLiteConnection::open(path(), true));
    ASSERT_TRUE(tallowmere::LineWords::attach(*db));
    EXPECT_EQ(tallowmere::testing::shapeOf(*db), expected);
    EXPECT_EQ(namesBeside(), std::vector<std::string>{"record-store.sqlite"});  // no kept copy left
  }
}

TEST_F(Opening, AFailedUpgradeSetsTheOldFileAsideWhole) {
  std::filesystem::create_directories(path().parent_path());
  tallowmere::testing::writeStoreFileOfVersion(path(), 7, deviceID.text());
  const auto before = fileBytes(path());
  // This is a copy, so replacing one step leaves the program's own list as it is.
  auto steps = RecordStoreSchema::steps();
  // The first ALTER succeeds, so the failure comes with a change already made. The old file is
  // still expected byte for byte as it was, so nothing of a failed upgrade may reach the copy set
  // aside.
  steps[8].apply = [](tallowmere::SQLiteConnectionHandle db) -> tallowmere::SQLResult<void> {
    // Changes something, then fails as a broken step would.
    if (auto done = db.execute("ALTER TABLE records ADD COLUMN scratch TEXT"); !done) return done;
    return db.execute("ALTER TABLE nowhere ADD COLUMN x TEXT");
  };
  auto opening = open(steps);
  ASSERT_TRUE(std::holds_alternative<RecordStore::Rebuilt>(opening));
  EXPECT_EQ(std::get<RecordStore::Rebuilt>(opening).reason, RecordStore::RebuildReason::upgradeFailed);
  const std::string aside = std::string("record-store.upgrade-failed-") + stamp + ".sqlite";
  EXPECT_EQ(namesBeside(), (std::vector<std::string>{"record-store.sqlite", aside}));
  EXPECT_EQ(fileBytes(path().parent_path() / aside), before);
  EXPECT_EQ(log_->value("storage.store_upgrade_failed", "from"), tallowmere::StoreLogValue::count(7));
  // The rebuilt store starts empty: what the old file held is only in the copy set aside.
  EXPECT_EQ(std::get<RecordStore::Rebuilt>(opening).store->records().size(), 0u);
}

TEST_F(Opening, ABusyFileIsReportedAndLeftAlone) {
  std::filesystem::create_directories(path().parent_path());
  tallowmere::testing::writeStoreFileOfVersion(path(), 12, deviceID.text());
  // Another connection holds the write lock for longer than the busy time-out.
  auto other = std::move(*SQLiteConnection::open(path(), false));
  ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));
  const auto before = fileBytes(path());
  auto opening = open();
  ASSERT_TRUE(std::holds_alternative<RecordStore::Unavailable>(opening));
  // The low byte is SQLite's primary result code and the bits above it give the detail. For
  // instance 261, busy while a log is being recovered, is 5 + 256 and masks to 5.
  EXPECT_EQ(std::get<RecordStore::Unavailable>(opening).status & 0xff, 5);  // busy
  ASSERT_TRUE(other->execute("ROLLBACK"));
  EXPECT_EQ(fileBytes(path()), before);
  EXPECT_EQ(namesBeside(), std::vector<std::string>{"record-store.sqlite"});
}

// A store kept in memory would take writes and lose them on exit, so opening has to report
// Unavailable here and not answer Ready.
TEST_F(Opening, AFileThatCannotBeOpenedIsNotReplacedByAStoreInMemory) {
  // The store's folder is a file: nothing can be made there.
  std::ofstream(folder_ / "data") << "in the way";
  auto opening = open();
  ASSERT_TRUE(std::holds_alternative<RecordStore::Unavailable>(opening));
  EXPECT_EQ(fileBytes(folder_ / "data"), "in the way");
}

// A launch stopped while the steps after its listing committed through a write-ahead log leaves
// the log beside the file, and a crash in any other write a hot journal: either way the next
// opening keeps every commit, and the file commits through its journal again.
TEST_F(Opening, ACrashInTheMiddleOfAWriteLosesNothingThatWasCommitted) {
  struct Case {
    const char* name;
    const char* journalMode;  // the file's, as the writer that crashes sets it
    const char* leftBeside;   // what the crash leaves beside the file
  };
  const Case cases[] = {{"a rollback journal", "DELETE", "-journal"}, {"a write-ahead log", "WAL", "-wal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_ / "data");
    // Each case gets a new log, so the count of unreadable stores checked at its end is its own.
    log_ = std::make_shared<MemoryStoreLog>();
    {
      // The block lets go of the store before the fork, since an SQLite connection must not be
      // carried into a child process.
      auto opening = open();
      ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    }
    // The child sends one byte through the pipe when its transaction is under way and the parent
    // waits for it, so the kill cannot come before the rows are written.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A writer of its own, as another run of the program would be: one committed row, then a
      // large transaction that spills into the file or its log before it is killed.
      auto db = std::move(*SQLiteConnection::open(path(), false));
      (void)db->scalar(std::string("PRAGMA journal_mode = ") + c.journalMode);
      (void)db->execute("PRAGMA cache_size = 1");
      (void)db->run(
          "INSERT INTO series (id, createdAt, updatedAt, deviceID, name) VALUES ('kept', '', '', '', 'Kept')");
      (void)db->execute("BEGIN IMMEDIATE");
      // 3000 names of 200 characters are 600'000 bytes, far more than a cache of one page holds,
      // so SQLite has to write uncommitted pages out before any commit.
      for (int i = 0; i < 3000; ++i)
        (void)db->run("INSERT INTO series (id, createdAt, updatedAt, deviceID, name) VALUES (?, '', '', '', ?)",
                      {std::to_string(i), std::string(200, 'x')});
      // The byte goes out only after the last insert. The pause then holds the transaction open
      // until SIGKILL, which leaves the process no chance to roll back or to remove its files.
      char byte = 1;
      (void)!::write(ready[1], &byte, 1);
      ::pause();
      ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // With no journal or log left, the opening below would have nothing to recover and the case
    // would show nothing.
    ASSERT_TRUE(std::filesystem::exists(path().string() + c.leftBeside));

    auto opening = open();
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    // Only the row 'kept' was committed; the 3000 of the open transaction have to be gone.
    EXPECT_EQ(std::get<RecordStore::Ready>(opening).store->counts().series, 1);
    // The store is still open here, so it has to have dealt with what the crash left and keeps no
    // journal, log or shared-memory file of its own.
    EXPECT_EQ(namesBeside(), std::vector<std::string>{"record-store.sqlite"});
    // The header's byte 18 says how the file commits: 1 through its journal, 2 through a log.
    EXPECT_EQ(fileBytes(path()).at(18), '\x01');
    EXPECT_EQ(log_->count("storage.store_unreadable"), 0);
  }
}

// A file set aside never takes a name beside a journal or a log not its own: SQLite would read
// either as the file's.
TEST_F(Opening, AFileSetAsideTakesNoNameBesideAJournalOrALogNotItsOwn) {
  for (const char* suffix : {"-journal", "-wal"}) {
    SCOPED_TRACE(suffix);
    std::filesystem::remove_all(folder_ / "data");
    writeFile("these are notes, not a database\n");
    const std::string first = std::string("record-store.unreadable-") + stamp + ".sqlite";
    // The database name itself is free and only a side file exists, such as
    // record-store.unreadable-20260609101320.sqlite-wal. That is enough for the name to be passed
    // over for the one ending in -2.
    std::ofstream(path().parent_path() / (first + suffix), std::ios::binary) << "another file's";
    ASSERT_TRUE(std::holds_alternative<RecordStore::Rebuilt>(open()));
    EXPECT_EQ(fileBytes(path().parent_path() / (std::string("record-store.unreadable-") + stamp + "-2.sqlite")),
              "these are notes, not a database\n");
  }
}

TEST_F(Opening, NamesFilesBesideTheStore) {
  const auto at = std::filesystem::path("/data/record-store.sqlite");
  EXPECT_EQ(RecordStoreFiles::keptCopyURL(at, 3), "/data/record-store.v3.sqlite");
  // 999 ms past the second still give a name ending in 20, so the moment is cut to whole seconds
  // and not rounded up to 21.
  const auto moment = base::Clock::WallTime{std::chrono::seconds(1'781'000'000) + std::chrono::milliseconds(999)};
  EXPECT_EQ(RecordStoreFiles::setAsideURL(at, RecordStore::RebuildReason::unreadable, moment),
            "/data/record-store.unreadable-20260609101320.sqlite");
  EXPECT_EQ(RecordStoreFiles::setAsideURL(at, RecordStore::RebuildReason::upgradeFailed, moment),
            "/data/record-store.upgrade-failed-20260609101320.sqlite");

  std::filesystem::create_directories(path().parent_path());
  for (const char* name :
       {"record-store.sqlite", "record-store.sqlite-journal", "record-store.v3.sqlite",
        "record-store.unreadable-20250101000000.sqlite", "record-store.unreadable-20250101000000.sqlite-journal",
        "record-store.upgrade-failed-20250101000000.sqlite", "record-store.vault.txt", "notes.sqlite"})
    std::ofstream(path().parent_path() / name) << "x";
  // Eight files lie in the folder and three count; the store's own file is not one of them.
  EXPECT_EQ(RecordStoreFiles::filesSetAside(path()), 3);
  // A folder that does not exist gives 0 and not an error.
  EXPECT_EQ(RecordStoreFiles::filesSetAside(folder_ / "nowhere" / "record-store.sqlite"), 0);
}

}  // namespace
