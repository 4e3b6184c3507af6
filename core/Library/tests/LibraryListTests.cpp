/*
 * Checks the list of records: which rows it holds and in what order, what each row shows, and how
 * rows fall into days. SetUp publishes one small snapshot, and most tests copy it, change the
 * copy, publish it again and read the rows afresh. Filters, a merge under way and the transcribing
 * record are set outside the snapshot and must show without a new publish. Rows and day groups are
 * kept between reads, so several tests compare them after a change. The last test needs no model
 * and groups plain rows directly.
 */
#include <gtest/gtest.h>

#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/MergeProgress.hpp"
#include "core/Library/tests/LibraryFixture.hpp"

namespace tallowmere::library {
namespace {

using State = LibraryRowState;

// Derived from the number, so two calls with the same number give the same id and tests need not
// keep it in a variable.
base::UUID series(int n) { return base::UUID::nameBased(base::UUID{}, "series " + std::to_string(n)); }

RecordRow record(int n, const char* startedAt, RecordRow::State state = RecordRow::State::named) {
  RecordRow r;
  r.id = id(n);
  r.title = "Record " + std::to_string(n);
  // The folder path is also the key for a record's transcript in the fake app and the start of its
  // image paths, so tests that use either depend on this form.
  r.folderPath = "/recordings/" + std::to_string(n);
  r.startedAt = at(startedAt);
  // Lengths differ between records, 60 for record 1 and 120 for record 2, so a row that took its
  // length from the wrong record would show.
  r.length = 60.0 * n;
  r.state = state;
  r.audioAvailable = true;
  return r;
}

PersonRow personRow(int n, std::string name, bool isUser = false) {
  PersonRow p;
  p.id = person(n);
  p.name = std::move(name);
  p.isUser = isUser;
  return p;
}

RecordPersonLink link(int record, int who) {
  RecordPersonLink l;
  l.recordID = id(record);
  l.personID = person(who);
  return l;
}

std::vector<base::UUID> ids(const std::vector<LibraryRow>& rows) {
  std::vector<base::UUID> out;
  for (const auto& row : rows) out.push_back(row.id);
  return out;
}

// A small library: the recording under way, a record received from another account, records of
// one series, a record whose folder is gone, and people linked to them.
class LibraryListTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    RecordStoreSnapshot s;
    // The recording under way is at index 0, so records[n] is record n for 1 to 4. In the rows it
    // is left out, and record n is then at index n - 1.
    s.records = {record(9, "2025-03-08T10:00:00.000+01:00", RecordRow::State::recording),
                 record(1, "2025-03-08T09:00:00.000+01:00"), record(2, "2025-03-07T18:00:00.000+01:00"),
                 record(3, "2025-03-07T17:00:00.000+01:00"), record(4, "2025-03-06T08:00:00.000+01:00")};
    s.records[1].seriesID = series(1);
    s.records[3].seriesID = series(1);
    s.records[1].imageStack = {{base::UUID{}, "a.png"}, {base::UUID{}, "b.jpg"}};
    s.records[4].imageStack = {{base::UUID{}, "c.png"}};
    // Record 4 keeps its image stack although its folder is missing, so an empty stack in its row
    // comes from the missing folder and not from a lack of images.
    s.records[4].availability = RecordRow::Availability::missing;
    // The last row repeats the id of person 1 under another name. The first row with an id wins,
    // so "Shadow of Room 10" must not appear.
    s.people = {personRow(1, "Room 10"), personRow(2, "Room 2"), personRow(3, "Me", true),
                personRow(4, "élodie"),  personRow(5, "Eve"),    personRow(1, "Shadow of Room 10")};
    // Record 1 is linked twice to person 1 and once to person 99, who does not exist. Record 9 is
    // linked to Eve, so a filter on her would list the recording under way if it were not left
    // out.
    s.links = {link(1, 1), link(1, 2), link(1, 3), link(1, 1), link(1, 99), link(2, 5), link(2, 4), link(9, 5)};
    app->publish(s);
    app->received[id(2)] = "Grace";
  }
};

TEST_F(LibraryListTest, ListsTheStoreRowsButNeverTheRecordingUnderWay) {
  struct Case {
    std::string shows;
    std::optional<LibraryListFilter> filter;
    std::vector<base::UUID> listed;
  };
  // The series and person filters each include one that matches nothing. That must give an empty
  // list and not fall back to all records.
  const std::vector<Case> cases = {
      {"everything in store order", std::nullopt, {id(1), id(2), id(3), id(4)}},
      {"one series", LibraryListFilter{LibraryListFilter::Series{series(1)}}, {id(1), id(3)}},
      {"a series nobody is in", LibraryListFilter{LibraryListFilter::Series{series(2)}}, {}},
      {"one person", LibraryListFilter{LibraryListFilter::Person{person(5)}}, {id(2)}},
      {"a person with no links", LibraryListFilter{LibraryListFilter::Person{person(7)}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    model->records().listFilter.set(c.filter);
    std::vector<base::UUID> listed;
    for (const auto& row : model->records().listedRecords()) listed.push_back(row.id);
    EXPECT_EQ(listed, c.listed);
    // The records and the rows made from them must agree in content and order under each filter.
    EXPECT_EQ(ids(model->records().rows()), c.listed);
  }
  EXPECT_FALSE(model->records().listedRecord(id(9))) << "acts never find the recording under way";
  ASSERT_TRUE(model->records().listedRecord(id(3)));
  model->records().listFilter.set(LibraryListFilter{LibraryListFilter::Person{person(5)}});
  EXPECT_TRUE(model->records().listedRecord(id(3))) << "the filter does not narrow what acts find";
}

TEST_F(LibraryListTest, RowsCarryTheSenderThePeopleAndTheImagesOfEachRecord) {
  auto rows = model->records().rows();
  ASSERT_EQ(rows.size(), 4u);
  // Plain text order would put "Room 10" before "Room 2"; comparing the digits as numbers puts 2
  // first. The person's own name comes before both, whatever its letters.
  EXPECT_EQ(rows[0].people, (std::vector<std::string>{"Me", "Room 2", "Room 10"}))
      << "the person's own first, digits by value, a double link once, an unknown person left out";
  // The é counts as e, so the second letters decide, and l comes before v.
  EXPECT_EQ(rows[1].people, (std::vector<std::string>{"élodie", "Eve"})) << "accents and case do not reorder letters";
  EXPECT_EQ(rows[1].from, "Grace");
  EXPECT_EQ(rows[0].from, std::nullopt);
  EXPECT_EQ(rows[0].stack,
            (std::vector<std::filesystem::path>{"/recordings/1/images/a.png", "/recordings/1/images/b.jpg"}));
  EXPECT_TRUE(rows[3].stack.empty()) << "a missing folder shows no images";
  EXPECT_EQ(rows[3].state, State{State::Missing{}});
  EXPECT_EQ(rows[0].title, "Record 1");
  EXPECT_EQ(rows[0].length, 60);
}

TEST_F(LibraryListTest, ThePersonsOwnNameShowsAsSetAndAsMeWhileNoneIsSet) {
  struct Case {
    std::string stored;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"Dana Whitfield", "Dana Whitfield"}, {"", "Me"}, {" \n\t", "Me"}, {"  Dana ", "Dana"}};
  for (const auto& c : cases) {
    RecordStoreSnapshot s = app->snapshot;
    // Index 2 is the person marked as the user. White space alone counts as no name and shows as
    // "Me", and a real name is trimmed.
    s.people[2].name = c.stored;
    app->publish(s);
    EXPECT_EQ(model->records().rows()[0].people, (std::vector<std::string>{c.shown, "Room 2", "Room 10"}))
        << "stored \"" << c.stored << "\"";
  }
}

TEST_F(LibraryListTest, RowsWithoutAStoreShowNoSenderAndFailedRowsTheirMissingSeconds) {
  // The sender's name stays in the fake app's received map, so a missing sender in the row comes
  // from the lack of a store alone.
  app->hasStore = false;
  app->publish(app->snapshot);
  RecordStoreSnapshot s = app->snapshot;
  s.records[2].state = RecordRow::State::failed;
  s.records[2].transcriptUpdatedAt = Timestamp{5, 0};
  s.records[3].state = RecordRow::State::stopped;
  s.records[3].audioAvailable = false;
  app->publish(s);
  Transcript partial;
  // The gap from 0 to 12.5 is the only one, so the row must report 12.5 missing seconds. Record 1
  // has not failed and reports 0.
  partial.gaps = {Transcript::Gap{Seconds(0), Seconds(12.5), std::nullopt}};
  app->transcripts["/recordings/2"] = partial;
  auto rows = model->records().rows();
  EXPECT_EQ(rows[1].from, std::nullopt);
  EXPECT_EQ(rows[1].missingSeconds, 12.5);
  EXPECT_TRUE(rows[1].canRetry());
  EXPECT_EQ(rows[0].missingSeconds, 0);
  EXPECT_FALSE(rows[2].canTranscribe()) << "stopped, but its audio is not on this computer";
}

TEST_F(LibraryListTest, AMergeUnderWayReplacesItsSourcesByOneRowAtItsStart) {
  struct Case {
    std::string shows;
    const char* startedAt;
    std::vector<base::UUID> sources;
    std::vector<base::UUID> order;
  };
  const base::UUID merged = id(50);
  // The sources leave the list, and the merged row goes below each row that starts at its moment
  // or later. At 17:30 it lands between 18:00 and 17:00. At 17:00 it goes below record 3, which
  // starts at that same moment. Moments are compared and not clock texts: 16:00 at +00:00 is 17:00
  // at +01:00 and gives the same place.
  const std::vector<Case> cases = {
      {"between newer and older rows", "2025-03-07T17:30:00.000+01:00", {id(2)}, {id(1), merged, id(3), id(4)}},
      {"a row of the same moment stays above it",
       "2025-03-07T17:00:00.000+01:00",
       {},
       {id(1), id(2), id(3), merged, id(4)}},
      {"the same moment at another offset is the same moment",
       "2025-03-07T16:00:00.000+00:00",
       {id(1)},
       {id(2), id(3), merged, id(4)}},
      {"older than every row: last", "2020-01-01T00:00:00.000+00:00", {id(3), id(4)}, {id(1), id(2), merged}},
      {"newer than every row: first", "2026-01-01T00:00:00.000+00:00", {id(1)}, {merged, id(2), id(3), id(4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    model->output().merging.set(MergeProgress{merged, c.sources, "Merged", at(c.startedAt), 900, 1});
    auto rows = model->records().rows();
    EXPECT_EQ(ids(rows), c.order);
    auto row = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return r.id == merged; });
    ASSERT_NE(row, rows.end());
    // The first number is the last value of the progress, and the total is the count of sources.
    // The case without sources therefore expects 1 of 0.
    EXPECT_EQ(row->state, (State{State::Merging{1, static_cast<std::int64_t>(c.sources.size())}}));
    EXPECT_TRUE(row->audioAvailable);
    // Sources such as record 1 have people, but the merged row does not take them over.
    EXPECT_TRUE(row->people.empty());
  }
  model->output().merging.set(std::nullopt);
  app->publish(RecordStoreSnapshot{});
  model->output().merging.set(MergeProgress{merged, {}, "Merged", at("2025-01-01T00:00:00.000+00:00"), 900, 0});
  EXPECT_EQ(ids(model->records().rows()), std::vector<base::UUID>{merged}) << "with no rows it is the only row";
}

// A record's people are found however its links lie among the others': a person linked later is
// stored after other records' links, and a store may give them in any order.
TEST_F(LibraryListTest, ARecordsPeopleAreTheSameWhereverItsLinksLie) {
  struct Case {
    const char* name;
    std::vector<RecordPersonLink> links;
  };
  // Each case links the same people to the same records, and only the order and one repeat differ.
  // In the last case person 3 is linked to record 1 at both ends of the list, so dropping only
  // neighbouring repeats would show "Me" twice.
  const std::vector<Case> cases = {
      {"each record's together", {link(1, 1), link(1, 2), link(1, 3), link(2, 5), link(2, 4), link(3, 2)}},
      {"one linked later", {link(1, 1), link(1, 2), link(2, 5), link(2, 4), link(3, 2), link(1, 3)}},
      {"interleaved", {link(2, 5), link(1, 1), link(3, 2), link(1, 2), link(2, 4), link(1, 3)}},
      {"twice, apart", {link(1, 3), link(2, 5), link(1, 1), link(3, 2), link(1, 2), link(2, 4), link(1, 3)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the links are replaced; records and people carry over from the snapshot published
    // before, so the expected rows are the same for each case.
    RecordStoreSnapshot s = app->snapshot;
    s.links = c.links;
    app->publish(s);
    const auto& rows = model->records().rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].people, (std::vector<std::string>{"Me", "Room 2", "Room 10"}));
    EXPECT_EQ(rows[1].people, (std::vector<std::string>{"élodie", "Eve"}));
    EXPECT_EQ(rows[2].people, std::vector<std::string>{"Room 2"});
    EXPECT_TRUE(rows[3].people.empty());
  }
}

TEST_F(LibraryListTest, RebuildsOnlyWhatAChangedRecordChanged) {
  auto first = model->records().rows();
  EXPECT_EQ(model->records().rows(), first);
  // Rows were asked for twice by now, yet the names were read once, so the second call used what
  // was kept.
  EXPECT_EQ(app->receivedReads, 1) << "sender names are read once per snapshot";

  RecordStoreSnapshot s = app->snapshot;
  // Three kinds of change go into one publish: a field of a record, the name of a person linked to
  // an unchanged link list, and a new link. Each has to reach the rows it touches.
  s.records[1].title = "Renamed";
  s.people[1].name = "Room 20";
  s.links.push_back(link(3, 3));
  app->publish(s);
  // Removed after the publish but before the rows are asked for. The row then shows no sender, so
  // the names are read when the rows are needed and not while publishing.
  app->received.erase(id(2));
  auto second = model->records().rows();
  EXPECT_EQ(app->receivedReads, 2);
  EXPECT_EQ(second[0].title, "Renamed");
  EXPECT_EQ(second[0].people, (std::vector<std::string>{"Me", "Room 10", "Room 20"})) << "a renamed person reorders";
  EXPECT_EQ(second[2].people, std::vector<std::string>{"Me"}) << "a new link shows";
  EXPECT_EQ(second[1].from, std::nullopt);
}

TEST_F(LibraryListTest, DayGroupsFollowChangedRowsAndDaysThatMove) {
  // Groups the current rows from scratch. The kept groups must equal this after each change,
  // whatever part of them was reused.
  auto fresh = [&] { return DayGroup::group(model->records().rows()); };
  // Record 1 is on the 8th, records 2 and 3 on the 7th and record 4 on the 6th.
  ASSERT_EQ(model->records().dayGroups().size(), 3u);
  RecordStoreSnapshot s = app->snapshot;
  s.records[2].title = "Renamed";
  app->publish(s);
  EXPECT_EQ(model->records().dayGroups(), fresh());
  EXPECT_EQ(model->records().dayGroups()[1].rows[0].title, "Renamed");

  s.records[2].startedAt = at("2025-03-08T08:00:00.000+01:00");  // still after record 1, now on the 8th
  app->publish(s);
  EXPECT_EQ(model->records().dayGroups(), fresh());
  EXPECT_EQ(model->records().dayGroups()[0].rows.size(), 2u);

  app->transcribing = id(3);  // a change without a store write
  EXPECT_EQ(model->records().dayGroups(), fresh());
  // Record 2 has moved to the 8th, so record 3 is now the first row of the second group.
  EXPECT_EQ(model->records().dayGroups()[1].rows[0].state, State{State::Transcribing{}});

  // The merge takes the place of record 4 on the 6th. Clearing it must bring that record back into
  // the groups.
  model->output().merging.set(MergeProgress{id(50), {id(4)}, "Merged", at("2025-03-06T09:00:00.000+01:00"), 60, 0});
  EXPECT_EQ(model->records().dayGroups(), fresh());
  model->output().merging.set(std::nullopt);
  EXPECT_EQ(model->records().dayGroups(), fresh());
}

TEST_F(LibraryListTest, SaysWhetherTheListIsEmptyAndWhetherARecordingCanStart) {
  EXPECT_FALSE(model->records().isEmpty());
  model->records().listFilter.set(LibraryListFilter{LibraryListFilter::Person{person(7)}});
  EXPECT_TRUE(model->records().isEmpty());
  // The filter that matches nobody is still set, so the list has no rows and only the state of the
  // store makes the answer false.
  app->state = AppModelStoreState::newerVersion;
  EXPECT_FALSE(model->records().isEmpty()) << "a store of a newer version is not an empty library";

  EXPECT_TRUE(model->records().offersStartRecording());
  // A paused recording still counts as one under way, so no second one may be offered.
  app->activity = RecordingActivity::paused(12);
  EXPECT_FALSE(model->records().offersStartRecording());

  EXPECT_TRUE(LibraryRecords::isRecordingNow(app->snapshot.records[0], id(9)));
  // The record's own recording state is not enough; its id must also be that of the recording
  // under way.
  EXPECT_FALSE(LibraryRecords::isRecordingNow(app->snapshot.records[0], std::nullopt));
  EXPECT_FALSE(LibraryRecords::isRecordingNow(app->snapshot.records[1], id(9)));
}

TEST_F(LibraryListTest, TurningDayHeadingsOnIsStoredAndRecordedOnce) {
  // Headings start out off, so this changes nothing and must neither store a value nor record an
  // event.
  model->records().setShowsDayHeadings(false);
  EXPECT_TRUE(events().empty());
  EXPECT_FALSE(settingsStore->boolean("showDayHeadings"));
  model->records().setShowsDayHeadings(true);
  model->records().setShowsDayHeadings(true);
  EXPECT_TRUE(*model->records().showsDayHeadings);
  EXPECT_EQ(settingsStore->boolean("showDayHeadings"), true);
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].name, "day_headings_changed");
  EXPECT_EQ(events()[0].properties.at("on"), marlowgate::JSONValue(true));
}

TEST(DayGroup, GroupsRowsByTheDayWhereEachRecordWasMade) {
  auto row = [](int n, const char* startedAt) {
    LibraryRow r;
    r.id = id(n);
    r.startedAt = at(startedAt);
    // Lengths of 10 times the number make the sum show which rows are in a group: rows 1 and 4
    // give 10 + 40 = 50.
    r.length = 10.0 * n;
    return r;
  };
  std::vector<LibraryRow> rows = {
      row(1, "2025-03-08T01:30:00.000+02:00"),  // 23:30 UTC on the 7th, but the 8th where it was made
      row(2, "2025-03-07T23:30:00.000+00:00"),  // the same moment, made in London: the 7th
      row(3, "2025-03-07T19:00:00.000-05:00"),  // the 8th in UTC, the 7th where it was made
      row(4, "2025-03-08T00:00:00.000+02:00"),  // the 8th again, after rows of another day
      row(5, "1969-12-31T23:59:59.000+00:00"),  // before 1970
      row(6, "2025-12-25T12:00:00.000+20:00"),  // an offset no zone has counts as UTC
  };
  auto groups = DayGroup::group(rows);
  // Groups stand in the order in which their day first appears, and row 4 joins the first group
  // although rows of another day lie between. Ids have no leading zeros. Row 5 is one second
  // before 1970, so its day must be rounded down to the 31st. Row 6 becomes 16:00 UTC on the 24th,
  // once the 20 hours are taken off.
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].id(), "2025-3-8");
  EXPECT_EQ(ids(groups[0].rows), (std::vector<base::UUID>{id(1), id(4)}));
  EXPECT_EQ(groups[0].first, rows[0].startedAt);
  EXPECT_EQ(groups[0].length(), 50);
  EXPECT_EQ(groups[1].id(), "2025-3-7");
  EXPECT_EQ(ids(groups[1].rows), (std::vector<base::UUID>{id(2), id(3)}));
  EXPECT_EQ(groups[2].id(), "1969-12-31");
  EXPECT_EQ(groups[3].id(), "2025-12-24");
  EXPECT_EQ(DayGroup::idOf({2025, 12, 25}), "2025-12-25");
  EXPECT_EQ(DayGroup::idOf({}), "0-0-0");
  EXPECT_TRUE(DayGroup::group({}).empty());
}

}  // namespace
}  // namespace tallowmere::library
