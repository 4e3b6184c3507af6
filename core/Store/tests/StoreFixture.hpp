/*
 * Gives the store tests a real RecordStore on a file of their own, plus short makers for IDs,
 * times and rows. SetUp opens the store; exec and value then reach its database through the
 * store's own write call, without waking any change handler.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Store/RecordStore.hpp"
#include "core/Store/tests/MemoryStoreLog.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"

namespace tallowmere::testing {

inline const base::UUID storeDevice = *base::UUID::fromText("5D3B1A2C-7E6F-4A8B-9C0D-1E2F3A4B5C6D");

// The number is printed in decimal, so uuid(12) ends in 000000000012 and has no letters. It must
// not be negative, since the sign would take the place of a digit.
inline base::UUID uuid(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return *base::UUID::fromText(text);
}

// Turns seconds into milliseconds: at(3) holds 3000.
inline marlowgate::Timestamp at(std::int64_t seconds, std::int32_t offset = 3600) {
  return marlowgate::Timestamp{seconds * 1000, offset};
}

// A fresh store file in a scratch folder, with helpers to put rows in by hand.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opening = RecordStore::open(folder_ / "record-store.sqlite", storeDevice, log_, clock_);
    // Stops before std::get, which would throw on any other answer.
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    store_ = std::get<RecordStore::Ready>(opening).store;
  }

  // Runs statements in one transaction that publishes nothing.
  void exec(const std::string& sql, const std::vector<SQLValue>& values = {}) {
    auto outcome = store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = db.run(sql, values); !done) return std::unexpected(done.error());
      return false;
    });
    ASSERT_EQ(outcome, RecordStore::Outcome::done) << sql;
  }
  // Answers nullopt both when the query fails and when it finds no row; a NULL comes back as an
  // empty SQLValue.
  std::optional<SQLValue> value(const std::string& sql, const std::vector<SQLValue>& values = {}) {
    std::optional<SQLValue> answer;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto found = db.scalar(sql, values); found) answer = *found;
      return false;
    });
    return answer;
  }

  static RecordRow recordRow(int n, std::int64_t startSeconds) {
    RecordRow row;
    row.id = uuid(n);
    row.createdAt = at(1000);
    row.updatedAt = at(2000);
    row.deviceID = storeDevice;
    row.folderPath = "/home/ada/Recordings/" + std::to_string(n);
    row.title = "Meeting " + std::to_string(n);
    row.startedAt = at(startSeconds);
    row.length = 90.5;
    row.state = RecordRow::State::named;
    row.detailsUpdatedAt = at(2000);
    return row;
  }

  // Declared first and so destroyed last, after store_ has let go of its file.
  ScratchFolder folder_;
  std::shared_ptr<MemoryStoreLog> log_ = std::make_shared<MemoryStoreLog>();
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  std::shared_ptr<RecordStore> store_;
};

}  // namespace tallowmere::testing
