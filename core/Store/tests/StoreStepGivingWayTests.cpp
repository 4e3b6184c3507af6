// A step of the store's own long work gives way to a key typed in a search while it works: nothing
// it wrote reaches the file. A record's write never does.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

// `key_typed()` in a statement types a key into the search as SQLite reads that row, on the
// store's own thread: a key that comes while the statement runs, raced by nothing.
void callTheTest(sqlite3_context* context, int, sqlite3_value**) {
  (*static_cast<std::function<void()>*>(sqlite3_user_data(context)))();
  sqlite3_result_int(context, 1);
}

class StoreStepGivingWay : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    exec("CREATE TABLE marks (n INTEGER)");
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      EXPECT_EQ(
          sqlite3_create_function(db.handle(), "key_typed", 0, SQLITE_UTF8, &typeAKey_, callTheTest, nullptr, nullptr),
          SQLITE_OK);
      return false;
    });
  }

  // A key: the text differs from the last one asked.
  void typeAKeyNow() {
    store_->index().recordsSayingLatest("key " + std::to_string(++keys_), [](std::vector<base::UUID>) {});
  }
  std::string fileBytes() const {
    std::ifstream in(folder_ / "record-store.sqlite", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  int keys_ = 0;
  std::function<void()> typeAKey_ = [this] { typeAKeyNow(); };
};

TEST_F(StoreStepGivingWay, AKeyWhileALongStepWorksLeavesTheFileAsItWasAndNeverStopsAWrite) {
  enum class Key { none, beforeTheStep, inAStatement, betweenStatements };
  struct Case {
    const char* what;
    bool longWork;
    Key key;
    bool givesWay;
  };
  const std::vector<Case> cases{
      {"a long step nobody types during commits", true, Key::none, false},
      {"a key while a long step's statement runs stops it", true, Key::inAStatement, true},
      {"a key between a long step's statements stops it before its commit", true, Key::betweenStatements, true},
      {"a key since the keys last paused stops a long step before it begins", true, Key::beforeTheStep, true},
      {"a key while a write's statement runs stops nothing", false, Key::inAStatement, false},
      {"a key between a write's statements stops nothing", false, Key::betweenStatements, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clock_->advance(SearchTyping::pauseAfterAKey);  // the keys of the case before have paused
    const auto marksBefore = value("SELECT count(*) FROM marks")->integer().value_or(-1);
    const auto bytesBefore = fileBytes();
    const auto failuresBefore = log_->count("storage.store_write_failed");
    if (c.key == Key::beforeTheStep) typeAKeyNow();
    bool bodyRan = false;
    int firstStatementFailure = 0;
    const RecordStore::Body body = [&](SQLiteConnection& db) -> SQLResult<bool> {
      bodyRan = true;
      const std::int64_t keyAt = c.key == Key::inAStatement ? 10 : 0;
      if (auto done =
              db.run("INSERT INTO marks WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "SELECT i FROM n WHERE CASE WHEN i = ? THEN key_typed() ELSE 1 END",
                     {SQLValue(keyAt)});
          !done) {
        firstStatementFailure = done.error().status;
        return std::unexpected(done.error());
      }
      if (c.key == Key::betweenStatements) typeAKeyNow();
      if (auto done = db.run("INSERT INTO marks VALUES (0)"); !done) return std::unexpected(done.error());
      return false;
    };
    bool gaveWay = false;
    if (c.longWork) {
      store_->sync([&] {
        const auto stepped = store_->transactGivingWayToKeys(body);
        EXPECT_NE(stepped, RecordStore::StepOutcome::failed);
        gaveWay = stepped == RecordStore::StepOutcome::gaveWay;
      });
    } else {
      EXPECT_EQ(store_->write(body), RecordStore::Outcome::done);
    }
    EXPECT_EQ(gaveWay, c.givesWay);
    EXPECT_EQ(bodyRan, c.key != Key::beforeTheStep);
    // Stopped where it was, not at its end.
    EXPECT_EQ(firstStatementFailure, c.givesWay && c.key == Key::inAStatement ? SQLITE_INTERRUPT : 0);
    const auto marks = value("SELECT count(*) FROM marks")->integer().value_or(-1);
    EXPECT_EQ(marks, marksBefore + (c.givesWay ? 0 : 1001));
    if (c.givesWay) EXPECT_TRUE(fileBytes() == bytesBefore) << "the file was written";
    EXPECT_EQ(log_->count("storage.store_write_failed"), failuresBefore) << "giving way is no failure";
  }
}

}  // namespace
}  // namespace tallowmere::testing
