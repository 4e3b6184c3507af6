/*
 * Tests the facts column and the series screen over a small real store, without the library window
 * around them. The fixture puts all three records in one series and sets the facts pane beside the
 * screens; each test then selects something in the model, lets the pane show its facts, and looks
 * parts up by object name. Questions and sheets are opened through the pane's buttons and mostly
 * dismissed again, so that the library stays as it was for the next step.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/People/FindBox.hpp"
#include "app/People/MergeIntoList.hpp"
#include "app/People/MergePeopleSheet.hpp"
#include "app/People/MergePersonSheet.hpp"
#include "app/People/PeopleFactsPane.hpp"
#include "app/People/ScreenHead.hpp"
#include "app/People/SeriesListModel.hpp"
#include "app/People/SeriesListView.hpp"
#include "app/People/SeriesScreen.hpp"
#include "app/People/tests/PeopleScreenFixture.hpp"
#include "app/People/tests/PeopleViewParts.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere::app::testing {
namespace {

// The same library with its three records in one series, "Weekly", and the facts column beside
// the screens.
class PeopleFactsTest : public PeopleScreenTest {
 protected:
  // Fixed, so the tests can compare the selection and the filter with a known id.
  static inline const base::UUID weekly = tallowmere::testing::uuid(50);

  // The base set-up must run first: the writes below need its store, and the pane needs its model,
  // questions and window.
  void SetUp() override {
    PeopleScreenTest::SetUp();
    // Both statements run in one write, and an error from either is handed back, so the comparison
    // with done fails the set-up at once.
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = db.run(
              "INSERT INTO series (id, createdAt, updatedAt, deviceID, name) VALUES (?, ?, ?, ?, ?)",
              {stored::id(weekly), stored::moment(tallowmere::testing::at(10)),
               stored::moment(tallowmere::testing::at(10)), stored::id(tallowmere::testing::storeDevice), "Weekly"});
          !done)
        return std::unexpected(done.error());
      // No WHERE clause, so every record joins the series; the "3 of 3 records" below rests on
      // this.
      if (auto done = db.run("UPDATE records SET seriesID = ?", {stored::id(weekly)}); !done)
        return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    // The window is the parent and deletes the pane, so the fixture keeps a plain pointer.
    facts = new PeopleFactsPane(*model, questions->actions(), english(), Appearance{}, window.get());
    facts->setGeometry(500, 0, 260, 460);
    facts->show();
    pump();
  }
  // Pumps first so that the pane is filled from a settled model, then lets Qt handle the events
  // this causes before any part is looked up.
  void showFacts(LibraryScreen screen) {
    pump();
    facts->showFacts(screen);
    QCoreApplication::processEvents();
  }
  // findChild searches all levels below the pane and gives null when no child has that name and
  // type. The tests use this both ways: to reach a part, and to check that one is absent.
  template <typename T = QWidget>
  T* inFacts(const char* name) const {
    return facts->findChild<T*>(QString::fromLatin1(name));
  }

  PeopleFactsPane* facts = nullptr;
};

// Follows one series through its row, its facts and its records link, then checks a find text
// without a match. Each record has several people but is counted once: 3 records, not one count
// per person.
TEST_F(PeopleFactsTest, TheSeriesScreenListsTheSeriesWithItsPeopleAndCountsEachRecordOnce) {
  auto* series = new SeriesScreen(*model, english(), Appearance{}, window.get());
  series->setGeometry(0, 0, 500, 460);
  series->show();
  model->openScreen(LibraryScreen::series);
  pump();
  series->refresh();
  EXPECT_EQ(series->head().head(), "1 series, 3 of 3 records");
  EXPECT_FALSE(series->empty().isVisible());
  ASSERT_EQ(series->rows().rowCount(), 1);
  EXPECT_EQ(series->rows().texts(0).with, "With Ann, Bob, and Cy");
  EXPECT_EQ(series->rows().texts(0).records, "3 records");
  EXPECT_EQ(*model->selectedSeries, weekly) << "opening the screen selects the first series";

  showFacts(LibraryScreen::series);
  auto* seriesFacts = inFacts("library.series.facts");
  ASSERT_NE(seriesFacts, nullptr);
  EXPECT_NE(inFacts<QPushButton>("library.series.facts.show"), nullptr);
  Helpers::writeScreenshot(window->grab().toImage(), "series-screen");

  // list() gives only the base type, but the screen builds a SeriesListView, and the hit test is
  // needed here.
  auto& list = static_cast<SeriesListView&>(series->list());
  const QRect row = list.visualRect(series->rows().index(0));
  // The null point (0, 0) stands for "not found yet". The link lies at the right end of the row,
  // so a real hit is not mistaken for it.
  QPoint link;
  // Scans the row until the view's own hit test says yes, so the test needs no knowledge of fonts
  // or paddings. The break leaves only the inner loop; the outer one stops because the point is no
  // longer null.
  for (int x = row.left(); x <= row.right() && link.isNull(); ++x)
    for (int y = row.top(); y <= row.bottom(); ++y)
      if (list.onRecordsLink(0, {x, y})) {
        link = {x, y};
        break;
      }
  ASSERT_FALSE(link.isNull());
  // Sent to the viewport, as the point found is in its coordinates.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, link);
  pump();
  EXPECT_EQ(screen_, LibraryScreen::records) << "the records link leaves for the records list";
  ASSERT_TRUE(filter_);
  EXPECT_EQ(*filter_, (LibraryListFilter{LibraryListFilter::Series{weekly}}));

  // Set on the model directly, as typing in the find box would do.
  model->seriesFind.set("zzz");
  model->openScreen(LibraryScreen::series);
  pump();
  series->refresh();
  EXPECT_EQ(series->rows().rowCount(), 0) << "a find text matching nothing empties the list";
  EXPECT_TRUE(partsOf(*series).findBox().isVisible()) << "the controls stay";
}

// Checks which acts a person's facts offer: all three for Ann, but only renaming for the user.
// Each question is opened and rejected, so Ann is still there for the next step.
TEST_F(PeopleFactsTest, APersonsFactsOfferRenameMergeIntoAndDelete) {
  model->selectPerson(ann);
  showFacts(LibraryScreen::people);
  auto* personFacts = inFacts("library.people.facts");
  ASSERT_NE(personFacts, nullptr);
  EXPECT_EQ(inFacts<QLabel>("facts.name")->text(), "Ann");
  EXPECT_NE(inFacts("library.people.facts.show"), nullptr) << "her records with a link to all";
  EXPECT_EQ(inFacts("library.people.facts.blocked"), nullptr);
  Helpers::writeScreenshot(facts->grab().toImage(), "person-facts");

  QTest::mouseClick(inFacts<QPushButton>("library.people.facts.delete"), Qt::LeftButton);
  ASSERT_NE(questions->shown(), nullptr) << "a person in records is deleted only after the question";
  questions->shown()->reject();
  pump();

  QTest::mouseClick(inFacts<QPushButton>("library.people.facts.mergeInto"), Qt::LeftButton);
  auto* popup = facts->findChild<MergeIntoList*>();
  ASSERT_NE(popup, nullptr);
  // Collects the button texts in the order shown, so that the comparison covers the order as well
  // as the choice of people.
  std::vector<QString> offered;
  for (auto* row : popup->rows()) offered.push_back(static_cast<QPushButton*>(row)->text());
  EXPECT_EQ(offered, (std::vector<QString>{"Me You, 0 records", "Bob, 3 records", "Cy, 1 record"}))
      << "the user first, then by name, never Ann herself";
  Helpers::writeScreenshot(popup->grab().toImage(), "people-merge-into");
  // Index 2 is Cy in the order checked above. He has 1 record and Ann has 3, so the message tells
  // whose count it uses.
  QTest::mouseClick(static_cast<QPushButton*>(popup->rows()[2]), Qt::LeftButton);
  auto* sheet = qobject_cast<MergePersonSheet*>(questions->shown());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>("question.message")->text(), "Ann in 3 records becomes Cy.")
      << "the merged person's records, not the chosen one's";
  sheet->reject();

  model->selectPerson(me);
  showFacts(LibraryScreen::people);
  EXPECT_NE(inFacts("library.people.facts.rename"), nullptr);
  EXPECT_EQ(inFacts("library.people.facts.mergeInto"), nullptr) << "the user is only renamed";
  EXPECT_EQ(inFacts("library.people.facts.delete"), nullptr);
}

// Takes the user's name away in the store and checks that the row, the facts' name and its
// accessible name all fall back to "Me", and that the button's text changes with it.
TEST_F(PeopleFactsTest, TheUserWithoutANameIsCalledMeInTheirRowAndFacts) {
  // No name set yet, and a voice of theirs in the first record.
  ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("UPDATE people SET name = '', nameKey = '' WHERE id = ?", {stored::id(me)}); !done)
      return std::unexpected(done.error());
    // Until now the user is in 0 records, as the merge list in the test above shows. This speaker
    // link gives them one, so there is something for the button to show.
    RecordPersonLink spoke{tallowmere::testing::uuid(799),
                           tallowmere::testing::at(10),
                           tallowmere::testing::at(10),
                           std::nullopt,
                           tallowmere::testing::storeDevice,
                           tallowmere::testing::uuid(1),
                           me,
                           RecordPersonLink::Role::speaker,
                           std::nullopt,
                           tallowmere::testing::uuid(109)};
    if (auto done = RecordRows::insertLink(db, spoke); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  // The write went straight to the store, so the model must be read again before anything is
  // selected.
  refresh();
  model->selectPerson(me);
  showFacts(LibraryScreen::people);
  // Fatal, because the next line uses the row as an unchecked index.
  ASSERT_GE(rowOf(me), 0);
  EXPECT_EQ(peopleScreen->rows().texts(rowOf(me)).name, "Me");
  EXPECT_EQ(inFacts<QLabel>("facts.name")->text(), "Me");
  EXPECT_EQ(inFacts("library.people.facts")->accessibleName(), "Me");
  auto* show = inFacts<QPushButton>("library.people.facts.show");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(show->text(), "Show My Records");
  Helpers::writeScreenshot(window->grab().toImage(), "people-screen-user-without-name");
}

// Selects two people, checks that their records are counted as a union, and opens the merge sheet
// for both. Clearing the selection at the end must bring the empty facts.
TEST_F(PeopleFactsTest, SeveralSelectedPeopleShowTheirRecordsTogetherAndMergeThroughTheSheet) {
  model->selectPerson(ann);
  // With these arguments Cy is added and Ann stays selected, as the count of two below confirms.
  model->selectPerson(cy, false, true);
  showFacts(LibraryScreen::people);
  ASSERT_NE(inFacts("library.people.selection"), nullptr);
  EXPECT_EQ(inFacts<QLabel>("library.people.selected.count")->text(), "2 people selected");
  bool inAll = false;
  // Searched by its text among all the labels. Adding up the two people would give 3 + 1 = 4; the
  // expected 3 shows that a shared record counts once.
  for (auto* label : facts->findChildren<QLabel*>()) inAll = inAll || label->text() == "In 3 records in all";
  EXPECT_TRUE(inAll) << "Cy's record is one of Ann's: counted once";
  Helpers::writeScreenshot(facts->grab().toImage(), "people-selection-facts");

  QTest::mouseClick(inFacts<QPushButton>("library.people.mergeSeveral"), Qt::LeftButton);
  auto* sheet = qobject_cast<MergePeopleSheet*>(questions->shown());
  ASSERT_NE(sheet, nullptr);
  // The sheet proposes to keep Ann, who has 3 records against Cy's 1.
  EXPECT_EQ(sheet->kept(), ann) << "the most records";
  sheet->reject();

  model->selectPerson(std::nullopt);
  showFacts(LibraryScreen::people);
  EXPECT_NE(inFacts("library.speakers.empty"), nullptr) << "nothing selected";
}

}  // namespace
}  // namespace tallowmere::app::testing
