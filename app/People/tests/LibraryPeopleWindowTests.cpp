/*
 * Drives the whole library window with simulated clicks and keys, and checks the people and series
 * screens within it. The tests follow a person's path: from the sidebar to a screen and back, from
 * a person's facts to a narrowed records list, and through a rename that turns into a merge and is
 * undone. After each act they pump events before looking, since the window follows the models.
 * What they check lies in the widgets, the library model and, for the merge, the records on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include "app/Library/LibrarySidebar.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Library/tests/LiveLibraryWindowFixture.hpp"
#include "app/People/MergePersonSheet.hpp"
#include "app/People/PeopleLineView.hpp"
#include "app/People/PeopleListModel.hpp"
#include "app/People/PeopleQuestions.hpp"
#include "app/People/PeopleScreen.hpp"
#include "app/People/PersonNameEditor.hpp"
#include "app/People/ScreenHead.hpp"
#include "app/People/SeriesScreen.hpp"
#include "app/People/tests/PeopleViewParts.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere::app::testing {
namespace {

// The library window over the running program with two records on disk (Ann speaks in both, Bob
// is listed in both): the people screen is reached from the sidebar as a person reaches it.
class LibraryPeopleWindowTest : public LiveLibraryWindowTest {
 protected:
  // Attaching gives the people side its link to the library. The pointer kept here is how the
  // helpers and tests reach the people model.
  void attach() override { people = &LibraryPeople::attach(*library, model); }
  // An act such as a merge or its undo may still be running after the click that began it, so this
  // waits for the model's flag to fall.
  void settleActs() override {
    drainUntil([&] { return !*people->model().peopleActRunning; });
  }

  // Read from the screen's row model, in row order, so the tests see what the list offers and not
  // what the store holds.
  std::vector<std::string> rowNames() const {
    std::vector<std::string> names;
    for (const auto& entry : partsOf(*window).peopleScreen()->rows().entries()) names.push_back(entry.name);
    return names;
  }
  bool listed(const std::string& name) const {
    const auto names = rowNames();
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // A missing name is reported with ADD_FAILURE, since a fatal ASSERT cannot be used in a function
  // that returns a value. The test goes on with a default id.
  base::UUID idOf(const std::string& name) const {
    for (const auto& entry : partsOf(*window).peopleScreen()->rows().entries())
      if (entry.name == name) return entry.id;
    ADD_FAILURE() << name;
    return {};
  }

  LibraryPeople* people = nullptr;
};

// Goes to the people screen and back, then to the series screen, and checks at each stop which
// page is in the middle, whether the records list is shown, and what the library model holds as
// its screen.
TEST_F(LibraryPeopleWindowTest, TheSidebarOpensThePeopleScreenInPlaceOfTheRecordsAndBackGivesThemBack) {
  auto* row = window->findChild<SidebarRow*>("library.sidebar.people");
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->isEnabled());
  auto* listPane = window->findChild<QWidget*>("library.listPane");
  ASSERT_TRUE(listPane->isVisible());
  // Taken before the list folds away, to check further down that coming back restores the same
  // width.
  const int listWidth = listPane->width();
  auto* sidebar = window->findChild<QWidget*>("library.sidebar");
  ASSERT_NE(sidebar, nullptr);
  // Where a screen begins in the window, from its left edge.
  auto leftEdge = [&](const QWidget& widget) { return widget.mapTo(window.get(), QPoint(0, 0)).x(); };

  QTest::mouseClick(row, Qt::LeftButton);
  pump();
  EXPECT_EQ(*library->screen, LibraryScreen::people);
  EXPECT_EQ(partsOf(*window).middlePage(), partsOf(*window).peopleScreen());
  EXPECT_TRUE(row->chosen());
  EXPECT_FALSE(listPane->isVisible()) << "the records list folds away";
  // Measured from the window's left edge, since the two widgets have different parents and their
  // own x values could not be compared.
  EXPECT_LE(leftEdge(*partsOf(*window).peopleScreen()),
            leftEdge(*sidebar) + sidebar->width() + 2)  // the hairlines between
      << "the people screen takes the place the list gave up: no blank column beside it";
  EXPECT_TRUE(listed("Ann") && listed("Bob"));
  auto* facts = window->findChild<QWidget*>("library.people.facts");
  ASSERT_NE(facts, nullptr) << "the first person's facts";
  EXPECT_TRUE(facts->isVisible());
  Helpers::writeScreenshot(window->grab().toImage(), "library-people-screen");

  // The real button is clicked, so the whole way is covered: the head's goBack callback, the model
  // and then the window.
  QTest::mouseClick(&partsOf(partsOf(*window).peopleScreen()->head()).backButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(*library->screen, LibraryScreen::records);
  EXPECT_NE(partsOf(*window).middlePage(), partsOf(*window).peopleScreen());
  EXPECT_TRUE(listPane->isVisible()) << "the list comes back";
  EXPECT_EQ(listPane->width(), listWidth) << "as wide as it was";

  QTest::mouseClick(window->findChild<SidebarRow*>("library.sidebar.series"), Qt::LeftButton);
  pump();
  EXPECT_EQ(partsOf(*window).middlePage(), partsOf(*window).seriesScreen());
  EXPECT_TRUE(partsOf(*window).seriesScreen()->empty().isVisible()) << "no meeting repeats in this library";
  // Neither record belongs to a series, so the head counts 0 of the 2 records, and the empty
  // sentence stands in for the list.
  EXPECT_EQ(partsOf(*window).seriesScreen()->head().head(), "0 series, 0 of 2 records");
  Helpers::writeScreenshot(Helpers::settledPicture(*window), "library-series-screen");
}

// Uses the button in Ann's facts to leave for the records with a filter on her, then removes the
// filter again. In between it checks that the facts column has gone back to the record's facts.
TEST_F(LibraryPeopleWindowTest, APersonsRecordsNarrowTheListWhoseBandNamesThemAndShowsAllAgain) {
  QTest::mouseClick(window->findChild<SidebarRow*>("library.sidebar.people"), Qt::LeftButton);
  pump();
  people->model().selectPerson(idOf("Ann"));
  pump();
  auto* show = window->findChild<QPushButton*>("library.people.facts.show");
  ASSERT_NE(show, nullptr);
  show->click();
  pump();
  EXPECT_EQ(*library->screen, LibraryScreen::records);
  // Ann speaks in both records, so the filter leaves out none; only the name in the band shows
  // that it is on.
  EXPECT_EQ(partsOf(*window).bandText().toStdString(), "2 of 2 records, Ann");
  auto* showAll = window->findChild<QPushButton*>("library.list.showAll");
  ASSERT_NE(showAll, nullptr);
  ASSERT_TRUE(showAll->isVisible());
  // Back on the records, the record's facts take the whole column again, read from the top.
  auto* column = window->findChild<QWidget*>("library.facts");
  auto* recordFacts = window->findChild<QScrollArea*>("library.factsPane.record");
  ASSERT_TRUE(column && recordFacts);
  // Equal heights mean that the people's facts no longer take up a part of the column.
  EXPECT_EQ(recordFacts->parentWidget()->height(), column->height()) << "the people's facts gave their place back";
  EXPECT_EQ(recordFacts->verticalScrollBar()->value(), 0);
  auto* when = recordFacts->findChild<QWidget*>("library.facts.whenAndHowLong");
  ASSERT_NE(when, nullptr);
  EXPECT_TRUE(when->isVisible()) << "the record's first facts are there when the window is drawn";
  auto* heading = recordFacts->findChild<QWidget*>("library.factsPane.people");
  ASSERT_NE(heading, nullptr);
  // Mapped to the viewport, a heading scrolled partly out would have a negative y: at -12 its
  // first 12 pixels would be cut.
  EXPECT_GE(heading->mapTo(recordFacts->viewport(), QPoint(0, 0)).y(), 0) << "the People heading is not cut at the top";
  Helpers::writeScreenshot(Helpers::settledPicture(*window), "library-window-filtered");

  QTest::mouseClick(showAll, Qt::LeftButton);
  pump();
  // Checks the filter itself besides the band's text, as the band alone would not prove that the
  // list was released.
  EXPECT_FALSE(library->records().listFilter.get());
  EXPECT_EQ(partsOf(*window).bandText().toStdString(), "2 records");
  EXPECT_FALSE(showAll->isVisible());
}

// Types another person's name over Bob's, accepts the offered merge, and undoes it. The list on
// screen and the attendees on disk are checked after both steps, because a merge must reach the
// records themselves.
TEST_F(LibraryPeopleWindowTest, RenamingBobToAnnMergesThemThroughTheWindowsQuestionAndUndoes) {
  people->model().openScreen(LibraryScreen::people);
  pump();
  const auto bob = idOf("Bob");
  people->model().beginPersonRename(bob);
  pump();
  auto* editor = partsOf(*window).peopleScreen()->editor();
  ASSERT_NE(editor, nullptr);
  // Selecting the old name first makes the typed keys replace it instead of being added to it.
  editor->field().selectAll();
  // Lower case on purpose: the offer to merge must find "Ann" whatever the case of the typed name.
  QTest::keyClicks(&editor->field(), "ann");
  pump();
  // The editor is asked for again after the events have run, instead of trusting the pointer from
  // before the typing.
  ASSERT_NE(partsOf(*window).peopleScreen()->editor(), nullptr);
  EXPECT_TRUE(partsOf(*window).peopleScreen()->editor()->offer().isVisible());
  QTest::keyClick(&partsOf(*window).peopleScreen()->editor()->field(), Qt::Key_Return);
  pump();
  auto* sheet = qobject_cast<MergePersonSheet*>(partsOf(*window).peopleQuestions()->shown());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->parentWidget(), window.get()) << "a sheet of the library window";
  // Return on the sheet takes its default answer, which here is the merge.
  QTest::keyClick(sheet, Qt::Key_Return);
  pump();
  EXPECT_FALSE(listed("Bob"));
  EXPECT_EQ(disk->attendees(1), std::vector<std::string>{"Ann"}) << "the record's own list changed";

  // Undo is pressed in the line of the people screen, and must bring back both the person and
  // Bob's place in the record's list.
  QTest::mouseClick(&partsOf(partsOf(*window).peopleScreen()->line()).undoButton(), Qt::LeftButton);
  pump();
  EXPECT_TRUE(listed("Bob")) << "undone";
  EXPECT_EQ(disk->attendees(1), (std::vector<std::string>{"Ann", "Bob"}));
}

}  // namespace
}  // namespace tallowmere::app::testing
