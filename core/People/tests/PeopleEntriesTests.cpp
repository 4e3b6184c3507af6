/*
 * Checks how a store snapshot becomes the entries of people and series, how people are sorted, and
 * how a typed text finds them. library() builds one small snapshot in memory, and the tests count
 * its links by hand and compare. A link counts only when its record is in the snapshot and is no
 * longer being recorded. Sorting and the order within a series take a collation, so names are
 * ordered as a reader expects and not by their bytes.
 */
#include <gtest/gtest.h>

#include "core/Formatting/StandardCollation.hpp"
#include "core/People/PeopleEntries.hpp"
#include "core/People/PeopleFind.hpp"
#include "core/Store/tests/StoreFixture.hpp"

namespace tallowmere::testing {
namespace {

using Role = RecordPersonLink::Role;
using State = RecordRow::State;

RecordRow record(int n, std::int64_t start, double length, State state = State::named) {
  RecordRow row;
  row.id = uuid(n);
  row.startedAt = at(start);
  row.length = length;
  row.state = state;
  return row;
}

PersonRow person(int n, std::string name, bool isUser = false) {
  PersonRow row;
  row.id = uuid(n);
  row.name = std::move(name);
  row.isUser = isUser;
  return row;
}

RecordPersonLink link(int person, int record, Role role) {
  RecordPersonLink row;
  // A random id will do, since no test looks at the id of a link.
  row.id = base::UUID::random();
  row.personID = uuid(person);
  row.recordID = uuid(record);
  row.role = role;
  return row;
}

// Records 1 (oldest) to 3 and 4 still being recorded. Ada spoke in 1 and is listed in 1 and 2;
// Ben only listed in 3 and linked to the recording; Cy has no links; the user spoke in 2.
RecordStoreSnapshot library() {
  RecordStoreSnapshot s;
  // Length is ten times the record's number and the start a thousand times, so a sum or a date
  // shows which records were counted.
  s.records = {record(3, 3000, 30), record(2, 2000, 20), record(1, 1000, 10), record(4, 4000, 40, State::recording)};
  s.people = {person(10, "Ada"), person(11, "Ben"), person(12, "Cy"), person(13, "Me", true)};
  // This is what makes the last field of Ada's entry true; it is false for the others.
  s.people[0].voiceProfileID = uuid(99);
  s.links = {link(10, 1, Role::speaker),  link(10, 1, Role::attendee), link(10, 2, Role::attendee),
             link(11, 3, Role::attendee), link(11, 4, Role::speaker),  link(13, 2, Role::user),
             link(12, 77, Role::speaker)};  // a record the snapshot does not hold
  return s;
}

TEST(PeopleEntriesTest, EachPersonCountsTheRecordsThatAreNotBeingRecorded) {
  const auto entries = PeopleEntries::people(library());
  ASSERT_EQ(entries.size(), 4u);
  // Ada has two links to record 1, yet it is counted once: 20 + 10 = 30 seconds over records 2 and
  // 1, newest first. She spoke in one record and is listed in two.
  EXPECT_EQ(entries[0], (PersonEntry{uuid(10), "Ada", false, {uuid(2), uuid(1)}, 1, 2, at(2000), 30, true}));
  // Ben's speaker link leads to record 4, which is still being recorded, so it adds neither a
  // record nor to the count of those he spoke in.
  EXPECT_EQ(entries[1], (PersonEntry{uuid(11), "Ben", false, {uuid(3)}, 0, 1, at(3000), 30, false}));
  EXPECT_EQ(entries[2], (PersonEntry{uuid(12), "Cy", false, {}, 0, 0, std::nullopt, 0, false}));
  // The user's role counts as speaking, hence 1 spoken and 0 listed.
  EXPECT_EQ(entries[3], (PersonEntry{uuid(13), "Me", true, {uuid(2)}, 1, 0, at(2000), 20, false}));
}

TEST(PeopleEntriesTest, ASeriesListsItsPeopleOthersFirstThenByRecordsThenByName) {
  auto s = library();
  for (auto& r : s.records) r.seriesID = uuid(50);
  s.people.push_back(person(14, "Abe"));
  s.links.push_back(link(14, 3, Role::attendee));
  s.links.push_back(link(13, 1, Role::user));
  s.links.push_back(link(15, 1, Role::speaker));  // no person row: left out
  const StandardCollation collation("en");
  const auto entries = PeopleEntries::series(s, {{uuid(50), "Weekly"}, {uuid(51), "Empty"}}, collation);
  ASSERT_EQ(entries.size(), 2u);
  // Record 4 has the series id too but is left out while it is being recorded. The rest add up to
  // 30 + 20 + 10 = 60 seconds.
  EXPECT_EQ(entries[0].recordIDs, (std::vector{uuid(3), uuid(2), uuid(1)}));
  EXPECT_EQ(entries[0].seconds, 60);
  EXPECT_EQ(entries[0].first, at(1000));
  EXPECT_EQ(entries[0].last, at(3000));
  std::vector<std::pair<std::string, std::int64_t>> people;
  for (const auto& p : entries[0].people) people.emplace_back(p.name, p.count);
  // Me has two records, as many as Ada, and still comes last as the user. Abe and Ben have one
  // each, so their names decide.
  EXPECT_EQ(people, (std::vector<std::pair<std::string, std::int64_t>>{{"Ada", 2}, {"Abe", 1}, {"Ben", 1}, {"Me", 2}}));
  // A series without records keeps its entry, with no dates.
  EXPECT_EQ(entries[1].records(), 0);
  EXPECT_FALSE(entries[1].first.has_value());
}

TEST(PeopleEntriesTest, SortsBreakTiesByNameAndPutPeopleWithoutRecordsLastByDate) {
  auto entries = PeopleEntries::people(library());
  // Two people without records join the four. The small "a" of agnes shows the collation at work:
  // by bytes she would come after Zed.
  for (auto [n, name] : {std::pair{20, "Zed"}, std::pair{21, "agnes"}}) {
    PersonEntry entry;
    entry.id = uuid(n);
    entry.name = name;
    entries.push_back(entry);
  }
  const StandardCollation collation("en");
  auto names = [&](PeopleSort sort) {
    std::vector<std::string> out;
    for (const auto& e : PeopleEntries::sorted(entries, sort, collation)) out.push_back(e.name);
    return out;
  };
  EXPECT_EQ(names(PeopleSort::name), (std::vector<std::string>{"Ada", "agnes", "Ben", "Cy", "Me", "Zed"}));
  // Ada has 2 records, Ben and Me 1 each, the other three none; names settle each tie.
  EXPECT_EQ(names(PeopleSort::mostRecords), (std::vector<std::string>{"Ada", "Ben", "Me", "agnes", "Cy", "Zed"}));
  // Ben's last record is at 3000, while Ada and Me share 2000 and go by name. Those without a date
  // follow.
  EXPECT_EQ(names(PeopleSort::mostRecent), (std::vector<std::string>{"Ben", "Ada", "Me", "agnes", "Cy", "Zed"}));
  // Ada and Ben both have 30 seconds, Me has 20.
  EXPECT_EQ(names(PeopleSort::mostTime), (std::vector<std::string>{"Ada", "Ben", "Me", "agnes", "Cy", "Zed"}));
}

TEST(PeopleFindTest, MatchesTheStartOfTheNameOrOfOneOfItsWordsWithoutCaseOrAccents) {
  struct Case {
    const char* typed;
    const char* name;
    bool matches;
  };
  // A blank text finds everybody. Runs of blanks count as one on both sides, so "zoe   ad" runs on
  // from the first word into the second. A hyphen does not begin a new word: "smith" misses
  // Jones-Smith, while "jones-s" finds it.
  const Case cases[] = {
      {"", "Zoë Adams", true},       {"   ", "Zoë Adams", true},          {"  zoe ", "Zoë Adams", true},
      {"ZOË", "zoe adams", true},    {"adá", "Zoë Adams", true},          {"zoe   ad", "Zoë  Adams", true},
      {"dams", "Zoë Adams", false},  {"smith", "Ann Jones-Smith", false}, {"jones-s", "Ann Jones-Smith", true},
      {"émile", "EMILE ZOLA", true}, {"x", "Zoë Adams", false},
  };
  for (const auto& c : cases) EXPECT_EQ(PeopleFind(c.typed).matches(c.name), c.matches) << c.typed << " / " << c.name;
}

}  // namespace
}  // namespace tallowmere::testing
