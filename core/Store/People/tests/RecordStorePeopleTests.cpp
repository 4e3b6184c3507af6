#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>

#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

class RecordStorePeopleTest : public StoreFixture {
 protected:
  std::optional<PersonRow> findOrMake(const std::string& name) {
    std::optional<PersonRow> answer;
    auto outcome = store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      auto found = people_.findOrMakePerson(db, name, at(50));
      if (!found) return std::unexpected(found.error());
      answer = *found;
      return true;
    });
    EXPECT_EQ(outcome, RecordStore::Outcome::done);
    return answer;
  }
  void syncAttendees(const RecordingDetails& details, std::int64_t seconds) {
    auto outcome = store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = people_.syncAttendeeLinks(db, details.id, details, at(seconds)); !done)
        return std::unexpected(done.error());
      return true;
    });
    ASSERT_EQ(outcome, RecordStore::Outcome::done);
  }
  static RecordingDetails::Attendee attendee(int n, const std::string& name) {
    RecordingDetails::Attendee a;
    a.id = uuid(n);
    a.createdAt = at(1);
    a.updatedAt = at(1);
    a.name = name;
    return a;
  }

  RecordStorePeople people_{storeDevice};
};

TEST_F(RecordStorePeopleTest, NamesFindTheSamePersonByKey) {
  const auto first = findOrMake("  İlkay  Gündoğan ");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "İlkay Gündoğan");
  EXPECT_EQ(first->deviceID, storeDevice);
  struct Case {
    const char* typed;
    bool samePerson;
  };
  const std::vector<Case> cases = {
      {"İlkay Gündoğan", true},
      {"i\xCC\x87lkay GÜNDOĞAN", true},         // the lower-case of İ is i + combining dot
      {"İlkay\xC2\xA0Gündoğan", true},          // no-break space is whitespace
      {"İlkay\xE3\x80\x80\tGündoğan\n", true},  // ideographic space and a tab
      {"Ilkay Gündoğan", false},                // a dotless capital is another letter
      {"İlkay Gündoğan Jr", false},             // whole names, not prefixes
  };
  for (const auto& c : cases) {
    auto found = findOrMake(c.typed);
    ASSERT_TRUE(found) << c.typed;
    EXPECT_EQ(found->id == first->id, c.samePerson) << c.typed;
    if (c.samePerson) {
      EXPECT_EQ(found->name, "İlkay Gündoğan") << c.typed;  // the stored name stays
    }
  }
  EXPECT_EQ(findOrMake(" \xC2\xA0\t"), std::nullopt);
  EXPECT_EQ(store_->allPeople().size(), 3u);
}

TEST_F(RecordStorePeopleTest, APersonWhoseTransactionDidNotCommitIsNotAnswered) {
  // The commit itself fails (a disk that fills at the end, say): SQLite rolls the work back.
  static std::atomic<bool> refuse = false;
  ASSERT_EQ(store_->write([](SQLiteConnection& db) -> SQLResult<bool> {
    sqlite3_commit_hook(
        db.handle(), [](void*) { return refuse.load() ? 1 : 0; }, nullptr);
    return false;
  }),
            RecordStore::Outcome::done);
  refuse = true;
  const auto answer = store_->persons().findOrMakePerson("Grace Hopper", at(10));
  refuse = false;
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_TRUE(store_->allPeople().empty());
  EXPECT_EQ(log_->count("storage.store_write_failed"), 1);
}

TEST_F(RecordStorePeopleTest, TombstonedPersonIsNeverFound) {
  const auto first = findOrMake("Ada Lovelace");
  exec("UPDATE people SET deletedAt = ? WHERE id = ?", {stored::moment(at(60)), stored::id(first->id)});
  const auto again = findOrMake("ada lovelace");
  ASSERT_TRUE(again);
  EXPECT_NE(again->id, first->id);
  EXPECT_EQ(again->name, "ada lovelace");
}

TEST_F(RecordStorePeopleTest, AttendeeLinksFollowTheDetails) {
  auto record = recordRow(1, 500);
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordRows::insertRecord(db, record); !done) return std::unexpected(done.error());
    return true;
  });
  RecordingDetails d;
  d.id = uuid(1);
  d.attendees = {attendee(11, "Ada"), attendee(12, "ADA"), attendee(13, "Grace"), attendee(14, "  ")};
  syncAttendees(d, 100);
  auto links = store_->links(uuid(1));
  ASSERT_EQ(links.size(), 3u);  // the blank name gets none
  // Two attendees of one key are two people: a person is taken once per record.
  EXPECT_NE(links[0].personID, links[1].personID);
  EXPECT_EQ(store_->allPeople().size(), 3u);
  for (const auto& p : store_->allPeople()) EXPECT_EQ(p.lastAppearedAt, at(500)) << p.name;

  // The same details again write nothing new.
  syncAttendees(d, 110);
  EXPECT_EQ(store_->links(uuid(1)), links);

  // Grace is renamed to Ada Lovelace and the second Ada leaves: their links are tombstoned, a new
  // person and link are made, Ada keeps hers.
  d.attendees = {attendee(11, "Ada"), attendee(13, "Ada Lovelace")};
  syncAttendees(d, 120);
  auto now = store_->links(uuid(1));
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], links[0]);
  EXPECT_EQ(now[1].attendeeID, uuid(13));
  EXPECT_NE(now[1].personID, links[2].personID);
  auto all = store_->allLinks();
  EXPECT_EQ(all.size(), 4u);  // nothing deleted
  EXPECT_EQ(std::ranges::count_if(all, [](const auto& l) { return l.deletedAt == at(120); }), 2);
}

}  // namespace
}  // namespace tallowmere::testing
