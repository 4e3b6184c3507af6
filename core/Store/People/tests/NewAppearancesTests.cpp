/*
 * Checks how NewAppearances::settle works out when people last appeared. The fixture lays down
 * twenty records, one a day, and tombstones record 19; the tests then write links straight into
 * the rows, so that no last appearance is set on the way, and run settle inside one store write.
 * The parameterised test tries one person with different sets of links, and the other shows that a
 * person who was not noted stays as they were. Results are read back through the store once the
 * write is done.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Store/People/NewAppearances.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

constexpr std::int64_t day = 86'400;
constexpr int records = 20;  // record n starts on day n; record 19 is removed
// Differs from storeDevice, which the links are written with, so a person row carrying it was
// stamped by settle.
const base::UUID settlingDevice = uuid(9'001);

// A person's links, each to a record by its number, and whether the link itself is removed.
struct PersonLink {
  int record;
  bool removed = false;
};

struct AppearanceCase {
  const char* name;
  std::vector<PersonLink> links;
  std::optional<int> newestDay;  // none: no live link to a live record
};

class NewAppearancesTest : public StoreFixture, public ::testing::WithParamInterface<AppearanceCase> {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (int n = 1; n <= records; ++n)
        if (auto done = RecordRows::insertRecord(db, recordRow(n, n * day)); !done)
          return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    // Record 19 is tombstoned rather than left out, so its row and start time are still there to
    // be picked by a query that forgets deletedAt.
    exec("UPDATE records SET deletedAt = ? WHERE id = ?", {stored::moment(at(3'000)), stored::id(uuid(19))});
  }

  // Row ids come from n, so each link made in a test needs its own n. The insert goes round
  // StorePeople::link, which would move the last appearance itself. A failed ASSERT here leaves
  // only this helper, not the calling test.
  void link(const base::UUID& person, const PersonLink& given, int n) {
    RecordPersonLink row;
    row.id = uuid(5'000 + n);
    row.createdAt = row.updatedAt = at(2'000);
    if (given.removed) row.deletedAt = at(2'500);
    row.deviceID = storeDevice;
    row.recordID = uuid(given.record);
    row.personID = person;
    row.attendeeID = uuid(6'000 + n);
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertLink(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }

  std::optional<PersonRow> personNow(const base::UUID& id) {
    for (auto& person : store_->allPeople())
      if (person.id == id) return person;
    return std::nullopt;
  }
};

// The newest live record among a person's live links decides, wherever it lies: among the newest
// eight live records (records 20 and 18 to 12) or further back, past a removed record or a
// removed link. A wrong value is written first, so that only the settling can put it right.
TEST_P(NewAppearancesTest, ThePersonsNewestLiveRecordDecidesTheirLastAppearance) {
  const auto& param = GetParam();
  const auto person = store_->persons().findOrMakePerson("Grace Hopper", at(10));
  ASSERT_TRUE(person);
  for (std::size_t i = 0; i < param.links.size(); ++i) link(person->id, param.links[i], static_cast<int>(i));
  // Day 99 lies past the newest record, day 20, so no case can pass on the value written here.
  exec("UPDATE people SET lastAppearedAt = ? WHERE id = ?", {stored::moment(at(99 * day)), stored::id(person->id)});

  NewAppearances appearances{{person->id}};
  ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = appearances.settle(db, settlingDevice, at(4'000)); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);

  // Settling uses up the noted people: the set is empty after a settle that succeeded.
  EXPECT_TRUE(appearances.people.empty());
  const auto now = personNow(person->id);
  ASSERT_TRUE(now);
  if (param.newestDay)
    EXPECT_EQ(now->lastAppearedAt, at(*param.newestDay * day));
  else
    EXPECT_EQ(now->lastAppearedAt, std::nullopt);
  EXPECT_EQ(now->updatedAt, at(4'000)) << "stamped even when nothing is found";
  EXPECT_EQ(now->deviceID, settlingDevice);
}

// The live records from the newest down are 20, 18, 17, 16, 15, 14, 13 and 12, so 12 is the eighth
// and 11 the ninth. With links to 5, 2 and 11 the eight newest give no match, and the answer, day
// 11, must come from further back. The case names become part of the test names, so they must be
// unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Links, NewAppearancesTest,
                         ::testing::Values(AppearanceCase{"newestRecord", {{3}, {20}, {7}}, 20},
                                           AppearanceCase{"eighthNewestLiveRecord", {{2}, {12}}, 12},
                                           AppearanceCase{"pastTheNewestRecords", {{5}, {2}, {11}}, 11},
                                           AppearanceCase{"pastARemovedRecord", {{19}, {4}}, 4},
                                           AppearanceCase{"pastARemovedLink", {{20, true}, {15}, {3}}, 15},
                                           AppearanceCase{"pastARemovedLinkFarBack", {{18, true}, {6}}, 6},
                                           AppearanceCase{
                                               "onlyRemovedLinksAndRecords", {{20, true}, {19}}, std::nullopt},
                                           AppearanceCase{"noLinks", {}, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the people noted are written; each of them gets their own newest record.
TEST_F(NewAppearancesTest, OnlyTheNotedPeopleAreWritten) {
  const auto grace = store_->persons().findOrMakePerson("Grace Hopper", at(10));
  const auto ada = store_->persons().findOrMakePerson("Ada Lovelace", at(10));
  const auto alan = store_->persons().findOrMakePerson("Alan Turing", at(10));
  ASSERT_TRUE(grace && ada && alan);
  // Raw links leave lastAppearedAt empty for all three, so a value found below was put there by
  // settle.
  link(grace->id, {20}, 1);
  link(ada->id, {3}, 2);
  link(alan->id, {17}, 3);
  NewAppearances appearances{{grace->id, ada->id}};
  ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = appearances.settle(db, settlingDevice, at(4'000)); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  EXPECT_EQ(personNow(grace->id)->lastAppearedAt, at(20 * day));
  EXPECT_EQ(personNow(ada->id)->lastAppearedAt, at(3 * day));
  EXPECT_EQ(personNow(alan->id)->lastAppearedAt, std::nullopt) << "not noted, so not settled";
  EXPECT_EQ(personNow(alan->id)->updatedAt, at(10));
}

}  // namespace
}  // namespace tallowmere::testing
