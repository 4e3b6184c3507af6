/*
 * Tests when a store rewrites its file to give back free pages, and what the rewrite has to keep.
 * One test checks the bare rule on page counts, without a file. The fixture's tests open a real
 * store in a scratch folder with one person in it, swell the file with a table that is then
 * dropped, and run the compaction at once through the probe. The file's size, the rows and the
 * connection's cache size show the outcome.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/Clock.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/tests/MemoryStoreLog.hpp"
#include "core/Store/tests/RecordStoreProbe.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"

namespace {

using tallowmere::RecordStore;
using tallowmere::SQLiteConnection;
using tallowmere::SQLResult;

const base::UUID compactionDeviceID = *base::UUID::fromText("0C0A1B2C-3D4E-4F50-8172-839405162738");

TEST(StoreCompaction, OnlyAFileWhoseFreePagesAreAQuarterOfItAndManyMegabytesIsRewritten) {
  struct Case {
    const char* what;
    std::int64_t freePages;
    std::int64_t pages;
    bool worthIt;
  };
  constexpr std::int64_t pageSize = 4096;
  constexpr std::int64_t floorPages = RecordStore::compactionFloorBytes / pageSize;
  // Both conditions have to hold. Of 100'000 pages a quarter is 25'000, so 25'000 free passes and
  // 24'999 does not; one page below the floor fails even with the whole file free. The last row
  // has 0 pages in all, where the answer has to be no as well.
  const std::vector<Case> cases{
      {"an upgraded library: half of 2 GB free", 262'144, 524'288, true},
      {"exactly a quarter, well over the floor", 25'000, 100'000, true},
      {"just under a quarter", 24'999, 100'000, false},
      {"all free but small", floorPages - 1, floorPages - 1, false},
      {"the floor exactly, a quarter of the file", floorPages, 4 * floorPages, true},
      {"nothing free", 0, 100'000, false},
      {"an empty file", 0, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecordStore::isWorthCompacting(c.freePages, c.pages, pageSize), c.worthIt) << c.what;
}

class StoreCompactionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opening = RecordStore::open(path(), compactionDeviceID, log_, clock_);
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    store_ = std::get<RecordStore::Ready>(opening).store;
    ASSERT_TRUE(store_->persons().findOrMakePerson("Anna Lind", marlowgate::Timestamp{1'700'000'000'000, 3600}));
  }
  std::filesystem::path path() const { return folder_ / "record-store.sqlite"; }
  std::uintmax_t fileSize() const { return std::filesystem::file_size(path()); }

  // What a dropped table leaves behind: its pages, free in the file.
  void leaveFreeMegabytes(int megabytes) {
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto made = db.execute("CREATE TABLE leftOver (b BLOB)"); !made) return std::unexpected(made.error());
      // Each row is a blob of 1048576 zero bytes, so the rows take at least `megabytes` MiB of
      // pages before the drop frees them.
      for (int i = 0; i < megabytes; ++i)
        if (auto put = db.execute("INSERT INTO leftOver VALUES (zeroblob(1048576))"); !put)
          return std::unexpected(put.error());
      if (auto dropped = db.execute("DROP TABLE leftOver"); !dropped) return std::unexpected(dropped.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }

  // The cache the store's connection keeps, in kibibytes as the store sets it (negative).
  std::int64_t cacheSize() {
    std::int64_t size = 0;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto value = db.scalar("PRAGMA cache_size");
      // A failed query or a missing value leaves 0, which cannot pass for the negative size the
      // store sets.
      if (value && *value) size = (*value)->integer().value_or(0);
      return false;
    });
    return size;
  }

  // Members are destroyed in reverse order, so the store is let go before the folder that holds
  // its file.
  tallowmere::testing::ScratchFolder folder_;
  std::shared_ptr<tallowmere::testing::MemoryStoreLog> log_ = std::make_shared<tallowmere::testing::MemoryStoreLog>();
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  std::shared_ptr<RecordStore> store_;
};

TEST_F(StoreCompactionFile, AFileLeftMostlyFreeIsRewrittenWithoutItsFreePagesAndKeepsEveryRow) {
  leaveFreeMegabytes(24);
  const auto before = fileSize();
  const auto people = store_->people();
  ASSERT_GE(before, std::uintmax_t{24} << 20);

  EXPECT_TRUE(probeOf(*store_).compactIfWorthIt());
  EXPECT_LT(fileSize(), std::uintmax_t{1} << 20);
  EXPECT_EQ(store_->people(), people);
  EXPECT_EQ(store_->counts().people, 1);
  EXPECT_FALSE(probeOf(*store_).compactIfWorthIt()) << "nothing left to hand back";
  // The rewrite's small cache was its own: searches keep the store's.
  EXPECT_EQ(cacheSize(), -RecordStore::cacheKibibytes);

  // The store goes on writing and reading after the file was rewritten under its connection.
  ASSERT_TRUE(store_->persons().findOrMakePerson("Ben Okafor", marlowgate::Timestamp{1'700'000'000'000, 3600}));
  EXPECT_EQ(store_->counts().people, 2);
}

TEST_F(StoreCompactionFile, AFileWithFewFreePagesIsLeftAsItIs) {
  // About 4 MiB lie free beside less than 1 MiB in use, far over a quarter of the file, so it is
  // the floor in bytes that keeps it from being rewritten.
  leaveFreeMegabytes(4);
  const auto before = fileSize();
  EXPECT_FALSE(probeOf(*store_).compactIfWorthIt());
  EXPECT_EQ(fileSize(), before);
}

}  // namespace
