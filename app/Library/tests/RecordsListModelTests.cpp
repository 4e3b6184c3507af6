/*
 * Drives a RecordsListModel through pairs of updates and checks both what it signals and what it
 * ends up holding. Records go in through `app->publish`, come out as rows of the model's library,
 * and reach the list only when a test calls `update`, mostly through a small fill helper. Because
 * the list has no link of its own to the library, spies can be set up after a publish and still
 * see the whole change. Several tests then build a second list from the same rows and compare the
 * two, so an incremental update is held to the result of a full one.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/Library/RecordsListModel.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "core/Library/LibraryRecords.hpp"

namespace tallowmere::app::testing {
namespace {

// Each item as "day 2025-3-7" or its record's id.
std::vector<std::string> keys(const RecordsListModel& list) {
  // An item whose record id equals a default-made UUID is taken as a day heading; the prefix "day
  // " keeps the two kinds apart in one list of strings, so a single comparison checks kind,
  // identity and order.
  std::vector<std::string> out;
  for (int index = 0; index < list.rowCount(); ++index) {
    const auto& key = list.entry(index).key;
    out.push_back(key.record == base::UUID{} ? "day " + DayGroup::idOf(key.day) : key.record.text());
  }
  return out;
}

// Takes the records by value and moves them in, so a test can publish its vector, edit it and
// publish it again.
RecordStoreSnapshot snapshotOf(std::vector<RecordRow> records) {
  RecordStoreSnapshot snapshot;
  snapshot.records = std::move(records);
  return snapshot;
}

std::string day(const char* id) { return std::string("day ") + id; }
std::string record(int n) { return recordID(n).text(); }

// Records of three days, newest first, as the store lists them.
std::vector<RecordRow> threeDays() {
  // The last one begins at 04:30 UTC on the 7th, before the 07:00 UTC of record 3, so the order is
  // newest first by instant even though the offsets differ. With headings on this makes 7 items:
  // heading 0, row 1, heading 2, rows 3 and 4, heading 5, row 6.
  return {fixtureRecord(1, "2025-03-08T09:00:00.000+01:00", "Stand-up"),
          fixtureRecord(2, "2025-03-07T18:00:00.000+01:00", "Budget"),
          fixtureRecord(3, "2025-03-07T08:00:00.000+01:00", "Hiring"),
          fixtureRecord(4, "2025-03-06T23:30:00.000-05:00", "Late call")};
}

class RecordsListModelTest : public LibraryWindowTest {
 protected:
  void SetUp() override {
    LibraryWindowTest::SetUp();
    // Only the library is filled here; the list stays empty until a test calls `fill`.
    app->publish(snapshotOf(threeDays()));
  }
  // Hands over the rows as they stand at this moment and without the count of row edits, so the
  // list is given nothing but the rows themselves to find changes by.
  void fill(bool dayHeadings) { list.update(model->records().rows(), dayHeadings); }

  RecordsListModel list{english()};
};

TEST_F(RecordsListModelTest, GroupsRecordsUnderOneHeadingPerDayAtTheirOwnOffset) {
  fill(true);
  // The late call began at 23:30 in its own zone: it stays on the 6th although that is the 7th in UTC.
  EXPECT_EQ(keys(list), (std::vector<std::string>{day("2025-3-8"), record(1), day("2025-3-7"), record(2), record(3),
                                                  day("2025-3-6"), record(4)}));
  EXPECT_EQ(list.recordCount(), 4);
  // Item 2 is the heading of the 7th, which stands over records 2 and 3.
  EXPECT_EQ(std::get<RecordsListModel::DayHeading>(list.entry(2).value).count, 2);
  EXPECT_TRUE(list.data(list.index(2), RecordsListModel::isHeadingRole).toBool());
  // A heading takes up a row of the view but must not be selectable as if it were a record.
  EXPECT_FALSE(list.flags(list.index(2)) & Qt::ItemIsSelectable);
  EXPECT_EQ(list.data(list.index(3), Qt::DisplayRole).toString(), "Budget");

  fill(false);
  EXPECT_EQ(keys(list), (std::vector<std::string>{record(1), record(2), record(3), record(4)}));
}

TEST_F(RecordsListModelTest, TellsTheViewOnlyWhatChanged) {
  struct Case {
    std::string change;
    std::function<void(std::vector<RecordRow>&)> edit;
    // Items, not signals, and headings count too: a record on a new day inserts 2, its heading and
    // its row.
    int inserted, removed, changed;
    bool reset;
    bool fromNone = false;  // the list showed no records before the change
  };
  // The edits index the vector of `threeDays`, not the list: r[2] is record 3, listed as item 4.
  // Making it 600 seconds longer changes item 4 and its heading, item 2, hence 2 changed.
  const std::vector<Case> cases = {
      {"one record renamed: its row, and nothing else", [](auto& r) { r[1].title = "Budget, again"; }, 0, 0, 1, false},
      {"one record longer: its row and its day's heading", [](auto& r) { r[2].length += 600; }, 0, 0, 2, false},
      {"a new record on a known day: the row, the heading's count",
       [](auto& r) { r.insert(r.begin() + 1, fixtureRecord(5, "2025-03-08T08:00:00.000+01:00", "New")); }, 1, 0, 1,
       false},
      {"a new record on a new day: the heading and the row",
       [](auto& r) { r.insert(r.begin(), fixtureRecord(6, "2025-03-09T08:00:00.000+01:00", "Sunday")); }, 2, 0, 0,
       false},
      {"a record gone: its row, and the heading's count", [](auto& r) { r.erase(r.begin() + 2); }, 0, 1, 1, false},
      {"the last record of a day gone: the row and its heading", [](auto& r) { r.erase(r.begin()); }, 0, 2, 0, false},
      {"nothing changed", [](auto&) {}, 0, 0, 0, false},
      {"two records swapped their order: a reset", [](auto& r) { std::swap(r[1], r[2]); }, 0, 0, 0, true},
      {"every record gone: every item removed", [](auto& r) { r.clear(); }, 0, 7, 0, false},
      {"every record new: every item inserted", [](auto&) {}, 7, 0, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    auto records = threeDays();
    app->publish(snapshotOf(c.fromNone ? std::vector<RecordRow>{} : records));
    // Brings the list to the starting state, whatever the case before left in it, while no spy is
    // listening yet.
    fill(true);
    c.edit(records);
    app->publish(snapshotOf(records));

    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    fill(true);
    EXPECT_EQ(reset.count() > 0, c.reset);
    // A reset replaces all items at once, so the counts of inserted, removed and changed items are
    // not looked at.
    if (c.reset) continue;
    auto rows = [](QSignalSpy& spy) {
      int count = 0;
      // Arguments 1 and 2 of these signals are the first and last row, both included: a run from 0
      // to 1 adds 1 - 0 + 1 = 2.
      for (const auto& signal : spy) count += signal.at(2).toInt() - signal.at(1).toInt() + 1;
      return count;
    };
    auto changedRows = [&] {
      // dataChanged carries its top left and bottom right index instead of row numbers; the span
      // between them is inclusive as well.
      int count = 0;
      for (const auto& signal : changed)
        count += signal.at(1).value<QModelIndex>().row() - signal.at(0).value<QModelIndex>().row() + 1;
      return count;
    };
    EXPECT_EQ(rows(inserted), c.inserted);
    EXPECT_EQ(rows(removed), c.removed);
    EXPECT_EQ(changedRows(), c.changed);

    // Whatever the way there, the list ends as a list made afresh would be.
    RecordsListModel fresh(english());
    fresh.update(model->records().rows(), true);
    // Stops the test on a difference, because the loop below indexes both lists by the same
    // positions and needs them equally long.
    ASSERT_EQ(keys(list), keys(fresh));
    for (int index = 0; index < list.rowCount(); ++index) EXPECT_EQ(list.entry(index), fresh.entry(index)) << index;
  }
}

TEST_F(RecordsListModelTest, ManyScatteredRunsAtOnceAreReadAgainWhole) {
  // 300 records; a search keeps every other one of the first `kept` pairs, and the rest whole.
  std::vector<RecordRow> all;
  for (int n = 0; n < 300; ++n) {
    // Runs from 599 for the first record, 09:59, down to 300 for the last, 05:00, so all 300 fall
    // on one day and no two start in the same minute.
    const int minute = 599 - n;  // newest first
    char start[40];
    std::snprintf(start, sizeof start, "2025-03-08T%02d:%02d:00.000+01:00", minute / 60, minute % 60);
    all.push_back(fixtureRecord(100 + n, start, "Record " + std::to_string(n)));
  }
  struct Case {
    std::string change;
    int scattered;  // records dropped one by one, each a run of its own
    bool reset;
  };
  // The two cases sit on either side of the limit, so they fail if the comparison in the model
  // moves by one.
  const std::vector<Case> cases = {
      {"a few scattered runs are told one by one", int(RecordsListModel::runsToldApart), false},
      {"more scattered runs than that: one reset", int(RecordsListModel::runsToldApart) + 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    app->publish(snapshotOf(all));
    fill(false);
    // Drops the odd n below twice `scattered`: for 2 that is 1 and 3, while 0, 2 and everything
    // from 4 on stay. A kept record between two dropped ones stops them from joining into a single
    // run.
    std::vector<RecordRow> narrowed;
    for (int n = 0; n < 300; ++n)
      if (n >= 2 * c.scattered || n % 2 == 0) narrowed.push_back(all[std::size_t(n)]);
    app->publish(snapshotOf(narrowed));
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    fill(false);
    // Either one reset and no removals, or no reset and one removal signal per run; the two ways
    // are never mixed.
    EXPECT_EQ(reset.count(), c.reset ? 1 : 0);
    EXPECT_EQ(removed.count(), c.reset ? 0 : c.scattered);
    RecordsListModel fresh(english());
    fresh.update(model->records().rows(), false);
    EXPECT_EQ(keys(list), keys(fresh));

    // And back: the records come again the same way.
    app->publish(snapshotOf(all));
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    // A spy of its own, since `reset` above has already counted the narrowing.
    QSignalSpy resetBack(&list, &QAbstractItemModel::modelReset);
    fill(false);
    EXPECT_EQ(resetBack.count(), c.reset ? 1 : 0);
    EXPECT_EQ(inserted.count(), c.reset ? 0 : c.scattered);
    EXPECT_EQ(list.rowCount(), 300);
  }
}

// Every item's record or day, value and texts as a list made afresh from the same rows has them.
void expectAsMadeAfresh(RecordsListModel& list, const std::vector<LibraryRow>& rows, bool dayHeadings,
                        const L10n::Strings& strings) {
  RecordsListModel fresh(strings);
  fresh.update(rows, dayHeadings);
  // Inside a helper a failed ASSERT leaves only the helper; the calling test goes on to its next
  // case.
  ASSERT_EQ(keys(list), keys(fresh));
  for (int index = 0; index < list.rowCount(); ++index) {
    EXPECT_EQ(list.entry(index), fresh.entry(index)) << index;
    // Texts are compared besides the entries, so a text kept from before a change shows up even
    // where the entry itself is right. Rows and headings have different texts, so the kind held by
    // the entry decides which to ask for.
    if (std::holds_alternative<LibraryRow>(list.entry(index).value))
      EXPECT_EQ(list.rowTexts(index), fresh.rowTexts(index)) << index;
    else
      EXPECT_EQ(list.headingTexts(index).whole(), fresh.headingTexts(index).whole()) << index;
  }
}

TEST_F(RecordsListModelTest, RowsANarrowingTookOutComeBackAsTheirRecordsAreNow) {
  struct Case {
    std::string change;
    std::vector<int> narrowed;                                  // the records of `threeDays` left listed
    std::function<void(std::vector<RecordRow>&)> whileOut;      // a change of the records meanwhile
    std::function<void(std::vector<RecordRow>&)> widenedOrder;  // how the widened list is ordered
    bool headingsBefore, headingsAfter;
  };
  // Generic lambdas, so one `none` can stand for either kind of edit.
  const auto none = [](auto&) {};
  // Each case goes from all records to the narrowed ones and back. With {1} records 2, 3 and 4
  // leave and return, and record 1 stays throughout; an empty list of numbers takes everything
  // out.
  const std::vector<Case> cases = {
      {"back as they were", {1}, none, none, true, true},
      {"one renamed while out", {1}, [](auto& r) { r[2].title = "Hiring, again"; }, none, true, true},
      {"one longer while out: its day's heading too", {1}, [](auto& r) { r[1].length += 600; }, none, true, true},
      {"back under day headings: dated by the time of day", {2, 4}, none, none, false, true},
      {"back without day headings: dated by the day", {2, 4}, none, none, true, false},
      {"what stayed changed its order: read again whole",
       {1, 2},
       [](auto& r) { r[3].title = "Late call, again"; },
       [](auto& r) { std::swap(r[0], r[1]); },
       false,
       false},
      {"every record out and back", {}, [](auto& r) { r[0].title = "Stand-up, again"; }, none, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    auto records = threeDays();
    app->publish(snapshotOf(records));
    fill(c.headingsBefore);
    // Every item drawn once, as a shown list is: its texts worked out.
    for (int index = 0; index < list.rowCount(); ++index) (void)list.data(list.index(index), Qt::DisplayRole);
    std::vector<RecordRow> narrowed;
    // The numbers count from 1 as the record ids do, the vector from 0: {2, 4} picks records[1]
    // and records[3].
    for (int n : c.narrowed) narrowed.push_back(records[std::size_t(n - 1)]);
    app->publish(snapshotOf(narrowed));
    // The same heading setting as before, so the narrowing differs from the first fill by its
    // records alone; the setting changes only on the way back.
    fill(c.headingsBefore);
    // Makes sure the narrowing reached the list, since otherwise the widening would have nothing
    // to bring back. Headings are not in this count.
    ASSERT_EQ(list.recordCount(), std::int64_t(c.narrowed.size()));

    // Both edits are made before the one publish below, so the list meets changed records and
    // changed order in a single update.
    c.whileOut(records);
    c.widenedOrder(records);
    app->publish(snapshotOf(records));
    fill(c.headingsAfter);
    expectAsMadeAfresh(list, model->records().rows(), c.headingsAfter, english());
  }
}

// As the window updates the list: with the library's count of row edits, by which rows set aside
// or staying are taken as they are, uncompared, while no row was edited.
TEST_F(RecordsListModelTest, RowsTakenBackUncomparedAreAsTheirRecordsAreNow) {
  struct Case {
    std::string change;
    std::vector<int> narrowed;  // the records of `threeDays` left listed
    std::function<void(std::vector<RecordRow>&)> whileOut;
    bool headingsBefore, headingsAfter;
    int changedBack;  // items told changed as the list widens again
  };
  const auto none = [](auto&) {};
  // A record that changed while out returns as an inserted item, so it adds nothing to
  // `changedBack`; one that stayed is told as changed. With {2, 4} and headings turned on, both
  // remaining rows are dated anew, which gives 2.
  const std::vector<Case> cases = {
      {"back as they were", {1}, none, true, true, 0},
      {"one renamed while out", {1}, [](auto& r) { r[2].title = "Hiring, again"; }, true, true, 0},
      {"one that stayed renamed meanwhile", {1, 2}, [](auto& r) { r[1].title = "Budget, again"; }, false, false, 1},
      {"the queue took one up while out: its state, no store write",
       {1},
       [this](auto&) { app->transcribing = recordID(3); },
       false,
       false,
       0},
      {"the queue took up one that stayed",
       {1, 3},
       [this](auto&) { app->transcribing = recordID(3); },
       false,
       false,
       1},
      {"back under day headings: the rows that stayed dated by the time of day", {2, 4}, none, false, true, 2},
      {"every record out and back", {}, none, true, true, 0},
  };
  auto fillAsTheWindowDoes = [&](bool dayHeadings) {
    // The rows are read in a statement of their own, before the count. As two arguments of one
    // call their order would be left to the compiler.
    const auto& rows = model->records().rows();
    list.update(rows, dayHeadings, model->records().rowsEdited());
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // The fixture outlives the loop, so the record a former case set as being transcribed would
    // otherwise still be set in this one.
    app->transcribing.reset();
    auto records = threeDays();
    app->publish(snapshotOf(records));
    fillAsTheWindowDoes(c.headingsBefore);
    for (int index = 0; index < list.rowCount(); ++index) (void)list.data(list.index(index), Qt::DisplayRole);
    std::vector<RecordRow> narrowed;
    for (int n : c.narrowed) narrowed.push_back(records[std::size_t(n - 1)]);
    app->publish(snapshotOf(narrowed));
    fillAsTheWindowDoes(c.headingsBefore);
    ASSERT_EQ(list.recordCount(), std::int64_t(c.narrowed.size()));

    c.whileOut(records);
    app->publish(snapshotOf(records));
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    fillAsTheWindowDoes(c.headingsAfter);
    // Comes before the way out below, so the contents are compared even when the list was reset;
    // only the count of changed items is skipped then.
    expectAsMadeAfresh(list, model->records().rows(), c.headingsAfter, english());
    if (reset.count() > 0) continue;
    int changedItems = 0;
    for (const auto& signal : changed)
      changedItems += signal.at(1).value<QModelIndex>().row() - signal.at(0).value<QModelIndex>().row() + 1;
    EXPECT_EQ(changedItems, c.changedBack);
  }
}

// A search that finds nothing empties the list whole, and the next key's answer may fill it again
// with the same items: they come back in one run, never a reset, as a list made afresh from the
// rows has them, whatever changed while the list was empty and however it was told the rows.
TEST_F(RecordsListModelTest, AListEmptiedWholeFillsAgainAsAListMadeAfresh) {
  struct Case {
    std::string change;
    std::function<void(std::vector<RecordRow>&)> whileEmpty;  // a change of the records meanwhile
    std::vector<std::string> between;                         // texts answered while the list is empty
    bool headingsBefore, headingsAfter;
  };
  const auto none = [](auto&) {};
  // A case with texts in `between` ends them with one that finds nothing, so the list is empty
  // again when the spies start and the last fill can be a single run from row 0.
  const std::vector<Case> cases = {
      {"back as they went", none, {}, true, true},
      {"one renamed meanwhile", [](auto& r) { r[2].title = "Hiring, again"; }, {}, true, true},
      {"one longer meanwhile: its day's heading too", [](auto& r) { r[1].length += 600; }, {}, true, true},
      {"one gone meanwhile", [](auto& r) { r.erase(r.begin() + 1); }, {}, true, true},
      {"one new meanwhile",
       [](auto& r) { r.insert(r.begin(), fixtureRecord(5, "2025-03-08T10:00:00.000+01:00", "New")); },
       {},
       true,
       true},
      {"back under day headings", none, {}, false, true},
      {"back without day headings", none, {}, true, false},
      {"some listed and emptied again between", none, {"hiring", "zqxj"}, true, true},
  };
  // Every case runs both with and without the count of row edits, and must end in the same list
  // either way.
  for (const bool uncompared : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.change + (uncompared ? ", uncompared" : ", compared"));
      auto fillFor = [&](const std::string& text, bool dayHeadings) {
        // Setting the text is followed by two readings of the rows with `main` drained between
        // them. Only the second goes to the list, so it includes whatever the drained work brought
        // in.
        model->records().searchText.set(text);
        (void)model->records().rows();
        main.drain();
        const auto& rows = model->records().rows();
        if (uncompared)
          list.update(rows, dayHeadings, model->records().rowsEdited());
        else
          list.update(rows, dayHeadings);
      };
      auto records = threeDays();
      app->publish(snapshotOf(records));
      fillFor("", c.headingsBefore);
      for (int index = 0; index < list.rowCount(); ++index) (void)list.data(list.index(index), Qt::DisplayRole);
      fillFor("zqxj", c.headingsBefore);
      // Confirms that the search emptied the list; the checks on one run from row 0 rest on it.
      ASSERT_EQ(list.rowCount(), 0);
      c.whileEmpty(records);
      // Published while the search still lists nothing, so the list learns of the change only in a
      // later fill.
      app->publish(snapshotOf(records));
      for (const auto& text : c.between) fillFor(text, c.headingsBefore);

      QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
      QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
      fillFor("", c.headingsAfter);
      EXPECT_EQ(reset.count(), 0);
      // Must stop the test on failure, because the lines below read the first signal, which an
      // empty spy does not have.
      ASSERT_EQ(inserted.count(), 1);
      // The run has to cover the whole list: 0 to 6 for the 7 items of three days, 0 to 3 when the
      // 4 records return without headings.
      EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
      EXPECT_EQ(inserted.at(0).at(2).toInt(), list.rowCount() - 1);
      expectAsMadeAfresh(list, model->records().rows(), c.headingsAfter, english());
    }
  }
}

TEST_F(RecordsListModelTest, TurningDayHeadingsOnInsertsThemAndRedatesTheRows) {
  fill(false);
  QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
  QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
  // Read before the headings go in, while record 1 is still item 0; afterwards its heading takes
  // that place and the record is item 1.
  const auto dayDate = list.rowTexts(0).date;
  fill(true);
  EXPECT_EQ(reset.count(), 0);
  // Three signals, one per heading, as the rows standing between the headings keep them from
  // forming one run.
  EXPECT_EQ(inserted.count(), 3);
  // Under a heading a row shows its time of day, not its day.
  EXPECT_NE(list.rowTexts(1).date, dayDate);
}

}  // namespace
}  // namespace tallowmere::app::testing
