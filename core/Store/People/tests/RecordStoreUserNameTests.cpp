/*
 * Checks the user-name staleness mark kept on records: renaming the user, marking records linked
 * to that user, listing and counting the marks, and clearing them. The tests seed rows through SQL
 * or a store write, then mostly call persons() and compare its answers with the rows. A counter
 * raised by the change callback shows whether a call published. Links name the user by one fixed
 * id, the same one the user row is given.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/Store/People/RecordStoreUserName.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

class RecordStoreUserNameTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    store_->onChange([this](const RecordStoreSnapshot&) { ++published_; });
  }
  void addRecord(int n) {
    auto row = recordRow(n, 500);
    // Returning false keeps this write out of the change count: a later test adds four records and
    // still expects a single publication, the mark's own.
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    });
  }
  void addUser(const std::string& name) {
    // The name is bound as nameKey too, with no folding, so pass one already in key form, such as
    // "ada".
    exec("INSERT INTO people (id, createdAt, updatedAt, deviceID, name, nameKey, isUser) VALUES (?, ?, ?, ?, ?, ?, 1)",
         {stored::id(uuid(900)), stored::moment(at(1)), stored::moment(at(1)), stored::id(storeDevice), name, name});
  }
  // Adding 1000 keeps link ids apart from record ids: n = 2 gives link uuid(1002) on record
  // uuid(2). Without deletedAt the column is null and the link is live.
  void linkUser(int n, std::optional<std::int64_t> deletedAt = std::nullopt) {
    exec(
        "INSERT INTO recordPeople (id, createdAt, updatedAt, deletedAt, deviceID, recordID, personID, role) VALUES (?, "
        "?, ?, ?, ?, ?, ?, 'user')",
        {stored::id(uuid(1000 + n)), stored::moment(at(1)), stored::moment(at(1)),
         deletedAt ? stored::moment(at(*deletedAt)) : SQLValue(), stored::id(storeDevice), stored::id(uuid(n)),
         stored::id(uuid(900))});
  }
  // Borrows a write's connection for a plain read. The answer is captured by reference, so this
  // relies on write() having run the callback before it returns.
  bool staleOnQueue(int n) {
    bool answer = false;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      answer = RecordStoreUserName::isStale(db, uuid(n)).value();
      return false;
    });
    return answer;
  }
  int published_ = 0;
};

TEST_F(RecordStoreUserNameTest, RenamingTheUserCleansTheNameAndPublishesOnlyAChange) {
  EXPECT_EQ(store_->persons().renameUser("Ada", at(10)), RecordStore::Outcome::done);
  EXPECT_EQ(published_, 0) << "no user row: nothing changed, nothing published";
  addUser("ada");
  // The literal is split because \xA0 would otherwise swallow the "A" and "d" of "Ada" as further
  // hex digits. The bytes C2 A0 are a no-break space, which must be trimmed like the plain space
  // and the tab, while the inner run of three spaces becomes one.
  EXPECT_EQ(store_->persons().renameUser(" \xC2\xA0"
                                         "Ada   LOVELACE\t",
                                         at(20)),
            RecordStore::Outcome::done);
  EXPECT_EQ(published_, 1);
  const auto user = store_->people().front();
  EXPECT_EQ(user.name, "Ada LOVELACE");
  EXPECT_EQ(user.nameKey, "ada lovelace");
  EXPECT_EQ(user.updatedAt, at(20));
}

TEST_F(RecordStoreUserNameTest, OnlyLiveRecordsWithALiveUserLinkAreMarked) {
  addUser("ada");
  // Record 1 has a live link, 2 a deleted link, 3 a live link but is itself deleted, and 4 has no
  // link, so only 1 qualifies.
  for (int n = 1; n <= 4; ++n) addRecord(n);
  linkUser(1);
  linkUser(2, 50);  // a tombstoned link does not name the user
  linkUser(3);
  exec("UPDATE records SET deletedAt = ? WHERE id = ?", {stored::moment(at(60)), stored::id(uuid(3))});
  ASSERT_EQ(store_->persons().markUserNameStale(at(100)), RecordStore::Outcome::done);
  EXPECT_EQ(published_, 1);
  EXPECT_EQ(store_->persons().userNameStaleRecords(), std::vector<base::UUID>{uuid(1)});
  EXPECT_EQ(store_->persons().userNameStaleCount(), 1);

  auto links = store_->persons().userLinks(uuid(1));
  ASSERT_TRUE(links);
  EXPECT_EQ(links->user.id, uuid(900));
  EXPECT_EQ(links->links.size(), 1u);
  EXPECT_TRUE(store_->persons().userLinks(uuid(4))->links.empty()) << "the user's row with no links";

  ASSERT_EQ(store_->persons().clearUserNameStale(uuid(1), at(110)), RecordStore::Outcome::done);
  EXPECT_TRUE(store_->persons().userNameStaleRecords().empty());
  // Read from the column itself, because a stored 0 also reads as unmarked and the listing could
  // not tell the two apart.
  EXPECT_TRUE(value("SELECT userNameStale FROM records WHERE id = ?", {stored::id(uuid(1))})->isNull())
      << "cleared is null, not 0";
  // Record 1's link is still live here, so the empty optional comes from the deleted user row. A
  // live user without links gives an empty list instead.
  exec("UPDATE people SET deletedAt = ?", {stored::moment(at(120))});
  EXPECT_EQ(store_->persons().userLinks(uuid(1)), std::nullopt);
}

// A launch asks for the marked records as its reconciliation ends, from the window's thread, while
// the store's queue writes the rows the listing went without, a batch taking a third of a second:
// they are read from the last commit beside the write. The write here holds its transaction open
// until they have been answered.
TEST_F(RecordStoreUserNameTest, MarkedRecordsAreReadBesideAWriteUnderWay) {
  addUser("ada");
  for (int n = 1; n <= 2; ++n) addRecord(n);
  linkUser(1);
  ASSERT_EQ(store_->persons().markUserNameStale(at(100)), RecordStore::Outcome::done);
  std::promise<void> writing;
  std::promise<void> answered;
  bool answeredDuringTheWrite = false;
  // A shared_future keeps the closure copyable, which a captured std::future would not. The other
  // locals are captured by reference and must outlive this job.
  store_->async([&, answer = answered.get_future().share()] {
    store_->transact([&](SQLiteConnection& db) -> SQLResult<bool> {
      // Marked in this write, not yet committed: not in the answer.
      if (auto done = RecordStoreUserName::markStale(db, uuid(2), storeDevice, at(110)); !done)
        return std::unexpected(done.error());
      writing.set_value();
      // Bounded only so that a read that waits for the write fails here instead of never ending.
      answeredDuringTheWrite = answer.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
      return false;
    });
  });
  // Past this point the mark on record 2 exists inside the open transaction, so the read below
  // overlaps the write.
  writing.get_future().wait();
  EXPECT_EQ(store_->persons().userNameStaleRecords(), std::vector<base::UUID>{uuid(1)});
  answered.set_value();
  // The job must end before its plain bool is read here and before the promises it refers to go
  // out of scope.
  store_->waitForWrites();
  EXPECT_TRUE(answeredDuringTheWrite) << "the read waited for the write to end";
  EXPECT_EQ(store_->persons().userNameStaleCount(), 2) << "once committed, the write's mark is read too";
}

TEST_F(RecordStoreUserNameTest, OnlyAStoredOneReadsAsMarked) {
  addRecord(1);
  struct Case {
    SQLValue stored;
    bool marked;
  };
  // The fractional cases pin truncation: 1.7 reads as 1 and is marked, where rounding would give 2
  // and leave it unmarked.
  const std::vector<Case> cases = {
      {SQLValue(1), true},   {SQLValue(2), false},   {SQLValue(0), false},     {SQLValue(1.0), true},
      {SQLValue(1.7), true}, {SQLValue(2.0), false}, {SQLValue("yes"), false}, {SQLValue(), false},
  };
  for (const auto& c : cases) {
    exec("UPDATE records SET userNameStale = ? WHERE id = ?", {c.stored, stored::id(uuid(1))});
    EXPECT_EQ(staleOnQueue(1), c.marked) << (c.stored.text() ? *c.stored.text() : "number or null");
  }
  EXPECT_FALSE(staleOnQueue(77)) << "no row reads as no";
  // The loop left the column null, so a 2 is stored again to check that the listing agrees with
  // the single-record read.
  exec("UPDATE records SET userNameStale = 2 WHERE id = ?", {stored::id(uuid(1))});
  EXPECT_TRUE(store_->persons().userNameStaleRecords().empty());
}

}  // namespace
}  // namespace tallowmere::testing
