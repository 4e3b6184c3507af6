/*
 * Tests the people acts of StorePeople, which are rename, delete and merge, with the memento that
 * undoes them, and the reading and seeding of series and people. The tests start from the same
 * small library, written row by row so that its times, devices and links are known exactly. An act
 * is then run and the rows are compared, tombstones included, next to the holds it took on the
 * records it names. Acts that are refused or fail must leave rows and holds as they were.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Store/Folders/HoldOffs.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/People/PeopleActOutcome.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

using Role = RecordPersonLink::Role;

// People A, B, C and the user U; records 1 to 3.
const base::UUID A = uuid(101), B = uuid(102), C = uuid(103), U = uuid(104);

class PeopleOperationsTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    library(*store_);
  }

  // The name is used as its own key, which holds only for names already in key form, such as a or
  // u: lower case, with no spaces to clean.
  static PersonRow person(const base::UUID& id, const std::string& name, bool isUser = false) {
    PersonRow p;
    p.id = id;
    p.createdAt = at(10);
    p.updatedAt = at(20);
    p.deviceID = uuid(900);  // another device wrote them last
    p.name = name;
    p.nameKey = name;
    p.isUser = isUser;
    return p;
  }
  // Filled by position: the fourth value is deletedAt, so links start live. The id is 200 + n,
  // which is how linkNow finds the row again.
  static RecordPersonLink linkOf(int n, const base::UUID& personID, int record, Role role,
                                 std::optional<base::UUID> attendee, std::optional<base::UUID> voice) {
    return {uuid(200 + n), at(10), at(20), std::nullopt, uuid(900), uuid(record), personID, role, attendee, voice};
  }
  static void put(RecordStore& store, const std::function<SQLResult<void>(SQLiteConnection&)>& work) {
    ASSERT_EQ(store.write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = work(db); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }
  // A's links: attendee of 1 (as attendee 31), speaker voice 41 of 2. B: attendee of 1 (also as
  // attendee 31). C: speaker voice 41 of 2. U: user of 3.
  static void library(RecordStore& store) {
    put(store, [](SQLiteConnection& db) -> SQLResult<void> {
      for (int n = 1; n <= 3; ++n)
        if (auto done = RecordRows::insertRecord(db, recordRow(n, n * 1000)); !done) return done;
      // A and C have voice profiles 51 and 53 and B has none, so a merge into B shows whose
      // profile is taken. The last appearances match the linked records: record n starts at n *
      // 1000, so A and C, both in record 2, stand at 2000 and B, in record 1, at 1000.
      auto a = person(A, "a");
      a.voiceProfileID = uuid(51);
      a.lastAppearedAt = at(2000);
      auto b = person(B, "b");
      b.lastAppearedAt = at(1000);
      auto c = person(C, "c");
      c.voiceProfileID = uuid(53);
      c.lastAppearedAt = at(2000);
      for (const auto& p : {a, b, c, person(U, "u", true)})
        if (auto done = RecordRows::insertPerson(db, p); !done) return done;
      for (const auto& l : {linkOf(1, A, 1, Role::attendee, uuid(31), std::nullopt),
                            linkOf(2, A, 2, Role::speaker, std::nullopt, uuid(41)),
                            linkOf(3, B, 1, Role::attendee, uuid(31), std::nullopt),
                            linkOf(4, C, 2, Role::speaker, std::nullopt, uuid(41)),
                            linkOf(5, U, 3, Role::user, std::nullopt, std::nullopt)})
        if (auto done = RecordRows::insertLink(db, l); !done) return done;
      return {};
    });
  }
  struct Rows {
    std::vector<PersonRow> people;
    std::vector<RecordPersonLink> links;
    bool operator==(const Rows&) const = default;
  };
  // Both lists include tombstoned rows, so equality here also covers deletedAt, updatedAt and
  // deviceID.
  static Rows rows(RecordStore& store) { return {store.allPeople(), store.allLinks()}; }
  PersonRow personNow(const base::UUID& id) {
    for (const auto& p : store_->allPeople())
      if (p.id == id) return p;
    ADD_FAILURE() << "no person";
    return {};
  }
  RecordPersonLink linkNow(int n) {
    for (const auto& l : store_->allLinks())
      if (l.id == uuid(200 + n)) return l;
    ADD_FAILURE() << "no link";
    return {};
  }
  std::map<base::UUID, std::int64_t> held() {
    return store_->folders().holdOffs().change([](HoldOffs& h) { return h.held; });
  }
};

TEST_F(PeopleOperationsTest, UndoPutsEveryActBackAndRedoRepeatsIt) {
  using Act = std::function<PeopleActOutcome(RecordStore&)>;
  struct Case {
    const char* act;
    Act run;
    std::vector<base::UUID> records;
  };
  const std::vector<Case> cases = {
      {"rename",
       [](RecordStore& s) { return s.persons().renamePerson(A, "  Ada  Byron ", at(5000)); },
       {uuid(1), uuid(2)}},
      {"delete", [](RecordStore& s) { return s.persons().deletePerson(A, at(5000)); }, {uuid(1), uuid(2)}},
      {"merge two into one",
       [](RecordStore& s) {
         return s.persons().mergePeople({A, C}, B, at(5000));
       },
       {uuid(1), uuid(2)}},
      {"merge into the user", [](RecordStore& s) { return s.persons().mergePerson(C, U, at(5000)); }, {uuid(2)}},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each act gets a store of its own with the same rows, so one act's tombstones and holds
    // cannot reach the next.
    ScratchFolder folder;
    auto opening = RecordStore::open(folder / "record-store.sqlite", storeDevice, log_, clock_);
    auto store = std::get<RecordStore::Ready>(opening).store;
    library(*store);
    const auto before = rows(*store);
    const auto outcome = c.run(*store);
    const auto* done = outcome.done();
    ASSERT_TRUE(done) << c.act;
    EXPECT_EQ(done->records, c.records) << c.act;
    // One hold entry per record named in the outcome: renaming A, who is in records 1 and 2,
    // leaves two; merging C, who is in record 2 only, leaves one.
    EXPECT_EQ(store->folders().holdOffs().change([](HoldOffs& h) { return h.held.size(); }), c.records.size()) << c.act;
    const auto after = rows(*store);
    EXPECT_NE(after, before) << c.act;

    // Undo, as the library does it: keep the present state for a redo, then put the memento back.
    const auto redo = store->persons().peopleState(done->memento, done->records);
    ASSERT_EQ(store->persons().restore(done->memento), RecordStore::Outcome::done) << c.act;
    EXPECT_EQ(rows(*store), before) << c.act << ": every column back, updatedAt and deviceID included";
    // The redo is a memento like the first, so it writes rows and does not run the act again. That
    // is why the moment 5000 and the tombstones come back exactly.
    ASSERT_EQ(store->persons().restore(redo), RecordStore::Outcome::done) << c.act;
    EXPECT_EQ(rows(*store), after) << c.act;
    ++n;
  }
  EXPECT_EQ(n, 4);
}

TEST_F(PeopleOperationsTest, TheRenameCleansTheNameAndTheMergeMovesOrTombstonesEachLink) {
  // The spaces, no-break space and tab at the ends are trimmed and the run in the middle becomes
  // one space; the key is the lower-case form of the result.
  ASSERT_TRUE(store_->persons()
                  .renamePerson(B,
                                " \xC2\xA0"
                                "Bea   Smith\t",
                                at(3000))
                  .done());
  EXPECT_EQ(personNow(B).name, "Bea Smith");
  EXPECT_EQ(personNow(B).nameKey, "bea smith");
  EXPECT_EQ(personNow(B).deviceID, storeDevice);

  // B is listed twice among its own sources and is left out both times, so the sources are A and
  // then C. The order shows in the results below: the links of A are dealt with before those of C.
  auto merged = store_->persons().mergePeople({B, A, C, B}, B, at(5000));
  ASSERT_TRUE(merged.done());
  EXPECT_EQ(merged.done()->memento.people.size(), 3u) << "the sources in order, then the target";
  EXPECT_EQ(merged.done()->memento.people.back().id, B);
  struct Case {
    const char* shows;
    int link;
    base::UUID person;
    bool live;
  };
  // Link 2, speaker voice 41 of record 2, goes from A to B first. Link 4 of C has the same voice
  // in the same record, so by then it has a twin at B and is tombstoned. A tombstoned link keeps
  // its former person; only a moved one names B.
  const std::vector<Case> cases = {
      {"A's attendee link duplicates B's in record 1: tombstoned", 1, A, false},
      {"A's speaker link has no twin at B: moved", 2, B, true},
      {"B's own link stays", 3, B, true},
      {"C's voice was moved to B from A just before: tombstoned", 4, C, false},
  };
  for (const auto& c : cases) {
    const auto l = linkNow(c.link);
    EXPECT_EQ(l.personID, c.person) << c.shows;
    EXPECT_EQ(!l.deletedAt, c.live) << c.shows;
    if (!c.live) {
      EXPECT_EQ(l.deletedAt, at(5000)) << c.shows;
    }
  }
  const auto target = personNow(B);
  EXPECT_EQ(target.name, "Bea Smith") << "the target keeps its name";
  // B had no profile and A comes before C, so 51 is taken and not 53.
  EXPECT_EQ(target.voiceProfileID, uuid(51)) << "the first source's voice profile";
  // B stood at 1000 from record 1 and now reaches record 2, which starts at 2000.
  EXPECT_EQ(target.lastAppearedAt, at(2000));
  for (const auto& id : {A, C}) {
    EXPECT_EQ(personNow(id).deletedAt, at(5000));
    EXPECT_EQ(personNow(id).mergedIntoID, B);
  }
}

// Neither person has a link, so there is no appearance to work out, yet the target row must still
// be written with the new updatedAt.
TEST_F(PeopleOperationsTest, AMergeOfPeopleWhoNeverAppearedStampsTheTarget) {
  put(*store_, [](SQLiteConnection& db) -> SQLResult<void> {
    for (const auto& p : {person(uuid(110), "x"), person(uuid(111), "y")})
      if (auto done = RecordRows::insertPerson(db, p); !done) return done;
    return {};
  });
  auto merged = store_->persons().mergePerson(uuid(110), uuid(111), at(6000));
  ASSERT_TRUE(merged.done());
  EXPECT_TRUE(merged.done()->records.empty());
  EXPECT_EQ(personNow(uuid(111)).lastAppearedAt, std::nullopt);
  EXPECT_EQ(personNow(uuid(111)).updatedAt, at(6000));
  EXPECT_EQ(store_->folders().holdCount(), 0) << "no records, no hold";
}

TEST_F(PeopleOperationsTest, ActsWaitWhileARecordOfThePersonIsRecordedOrAway) {
  struct Case {
    const char* shows;
    std::vector<std::pair<const char*, const char*>> records;  // state and availability of records 1 and 2
    std::optional<PersonActBlock> block;
  };
  const std::vector<Case> cases = {
      {"a recording wins over a missing record",
       {{"recording", "present"}, {"named", "missing"}},
       PersonActBlock::recording},
      {"a missing record", {{"named", "present"}, {"named", "missing"}}, PersonActBlock::unreachable},
      {"an unreachable record", {{"named", "unreachable"}, {"named", "present"}}, PersonActBlock::unreachable},
      {"every record present", {{"named", "present"}, {"transcribed", "present"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    for (int n = 1; n <= 2; ++n)
      exec("UPDATE records SET state = ?, availability = ? WHERE id = ?",
           {c.records[n - 1].first, c.records[n - 1].second, stored::id(uuid(n))});
    const auto before = rows(*store_);
    // holdCount does not fall back when a hold is released, so an act is judged against the value
    // just before it.
    const auto count = store_->folders().holdCount();
    const auto outcome = store_->persons().renamePerson(A, "Ada", at(3000));
    if (c.block) {
      // A refusal is its own outcome, carrying the reason, and differs from the empty outcome of
      // an act that cannot run. Recording is the reason given even when another record is missing.
      EXPECT_EQ(outcome, PeopleActOutcome{PeopleActOutcome::Refused{*c.block}}) << c.shows;
      EXPECT_EQ(rows(*store_), before) << c.shows;
      EXPECT_EQ(store_->folders().holdCount(), count) << c.shows;
    } else {
      ASSERT_TRUE(outcome.done()) << c.shows;
      // The act leaves its records held for the caller, who would rewrite their files; the test
      // has none to rewrite and lets go at once.
      store_->folders().releaseHoldOff(outcome.done()->records);
    }
  }
  // Links to tombstoned records never block.
  exec("UPDATE records SET state = 'recording', availability = 'missing', deletedAt = ?", {stored::moment(at(1))});
  EXPECT_TRUE(store_->persons().deletePerson(A, at(3100)).done());
}

TEST_F(PeopleOperationsTest, ActsThatCannotRunFailAndChangeNothing) {
  exec("UPDATE people SET deletedAt = ? WHERE id = ?", {stored::moment(at(1)), stored::id(C)});
  int published = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++published; });
  using Act = std::function<PeopleActOutcome()>;
  struct Case {
    const char* shows;
    Act run;
  };
  const std::vector<Case> cases = {
      {"a blank new name", [&] { return store_->persons().renamePerson(A, " \t", at(3000)); }},
      {"renaming a tombstoned person", [&] { return store_->persons().renamePerson(C, "Cee", at(3000)); }},
      {"deleting the user", [&] { return store_->persons().deletePerson(U, at(3000)); }},
      {"deleting nobody", [&] { return store_->persons().deletePerson(uuid(999), at(3000)); }},
      {"merging the user into another", [&] { return store_->persons().mergePerson(U, A, at(3000)); }},
      {"merging a person into itself",
       [&] {
         // With the target left out of the list no source remains, so there is nothing to merge.
         return store_->persons().mergePeople({B, B}, B, at(3000));
       }},
      {"merging a tombstoned source",
       [&] {
         // A alone could be merged, but the tombstoned C fails the whole act, so A must stay as it
         // is too.
         return store_->persons().mergePeople({A, C}, B, at(3000));
       }},
      {"merging into a tombstoned target", [&] { return store_->persons().mergePerson(A, C, at(3000)); }},
  };
  const auto before = rows(*store_);
  for (const auto& c : cases) {
    EXPECT_EQ(c.run(), PeopleActOutcome{}) << c.shows;
    EXPECT_EQ(rows(*store_), before) << c.shows;
  }
  EXPECT_EQ(published, 0);
  EXPECT_EQ(store_->folders().holdCount(), 0);
}

TEST_F(PeopleOperationsTest, AStatementFailingHalfWayThroughAMergeChangesNothingAndGivesTheHoldBack) {
  // Fires when C is marked as merged, by which time A, the first source, has been worked on.
  // RAISE(ABORT) undoes only the failing statement, so the earlier changes go only if the store
  // rolls the whole transaction back.
  exec("CREATE TRIGGER refuseC BEFORE UPDATE OF mergedIntoID ON people WHEN NEW.id = '" + C.text() +
       "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const auto before = rows(*store_);
  EXPECT_EQ(store_->persons().mergePeople({A, C}, B, at(5000)), PeopleActOutcome{});
  EXPECT_EQ(rows(*store_), before);
  // The hold is given back on the store queue, so the map is read only after the queued work is
  // done.
  store_->waitForWrites();
  EXPECT_TRUE(held().empty());
  EXPECT_EQ(log_->count("storage.store_write_failed"), 1);
}

TEST_F(PeopleOperationsTest, PeopleStateShowsTheActAndLinksMadeSince) {
  auto deleted = store_->persons().deletePerson(A, at(5000));
  ASSERT_TRUE(deleted.done());
  ASSERT_EQ(store_->persons().link(B, uuid(2), Role::attendee, uuid(32), std::nullopt, at(5100)),
            RecordStore::Outcome::done);
  const auto state = store_->persons().peopleState(deleted.done()->memento, deleted.done()->records);
  ASSERT_EQ(state.people.size(), 1u);
  EXPECT_EQ(state.people[0].deletedAt, at(5000));
  // A's two links, then the live links of records 1 and 2: B's, C's and the one made since.
  ASSERT_EQ(state.links.size(), 5u);
  EXPECT_EQ(state.links[0].deletedAt, at(5000));
  EXPECT_EQ(state.links[1].deletedAt, at(5000));
  EXPECT_EQ(state.links[4].attendeeID, uuid(32));
  // Links 3, 4 and 5 and the new one; the two of A are tombstoned. Unlike peopleState this is not
  // limited to the records of the act, so the link of U to record 3 counts.
  EXPECT_EQ(store_->persons().peopleLinks().size(), 4u) << "live links of live records";
}

TEST_F(PeopleOperationsTest, SeriesAreReadWhatEverTheirRowsHold) {
  // uuid(77) names no record and does not make the seeding fail. The name is kept with its spaces,
  // as the list below shows.
  const auto made = store_->persons().seedSeries("  Weekly ", {uuid(1), uuid(77)}, at(100));
  ASSERT_TRUE(made);
  EXPECT_EQ(store_->record(uuid(1))->seriesID, made);
  EXPECT_EQ(store_->record(uuid(1))->deviceID, storeDevice);
  // A row whose id cannot be read is left out of the list, while the row after it, with a NULL
  // name, is kept with an empty name.
  exec("INSERT INTO series (id, createdAt, updatedAt, deviceID, name) VALUES ('not an id', ?, ?, ?, 'Broken')",
       {stored::moment(at(1)), stored::moment(at(1)), stored::id(storeDevice)});
  exec("INSERT INTO series (id, createdAt, updatedAt, deviceID, name) VALUES (?, ?, ?, ?, NULL)",
       {stored::id(uuid(61)), stored::moment(at(1)), stored::moment(at(1)), stored::id(storeDevice)});
  EXPECT_EQ(store_->persons().series(), (std::vector<SeriesRow>{{uuid(61), ""}, {*made, "  Weekly "}}));
  EXPECT_EQ(store_->persons().seedPerson("   ", at(5)), RecordStore::Outcome::done);
  EXPECT_EQ(store_->persons().seedPerson("Zoe", at(5)), RecordStore::Outcome::done);
  // Four people from the library plus Zoe; the blank name answers done and makes nobody.
  EXPECT_EQ(store_->allPeople().size(), 5u);
}

}  // namespace
}  // namespace tallowmere::testing
