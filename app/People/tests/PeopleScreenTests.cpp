/*
 * Drives the people screen with synthetic clicks and keys over a four-person model, then checks
 * both what the widgets show and what the model holds. Input goes to a widget or straight to the
 * model, and `pump()` usually runs the file work, notices and events it causes before rows,
 * sentences or selection are read. Questions are reached through `questions->shown()`, cast to the
 * expected sheet and answered by a key or a button. One plain test checks which person a merge
 * keeps without any screen, and the last sets up sharing partners before it refreshes.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/People/FindBox.hpp"
#include "app/People/MergePeopleSheet.hpp"
#include "app/People/MergePersonSheet.hpp"
#include "app/People/PeopleLineView.hpp"
#include "app/People/PersonNameEditor.hpp"
#include "app/People/ScreenHead.hpp"
#include "app/People/tests/PeopleScreenFixture.hpp"
#include "app/People/tests/PeopleViewParts.hpp"
#include "core/Store/People/StorePeople.hpp"

namespace tallowmere::app::testing {
namespace {

TEST_F(PeopleScreenTest, ListsEveryPersonWithHowTheyTookPartUnderTheLibrarysHead) {
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Me"}));
  EXPECT_EQ(peopleScreen->head().head(), "4 people");
  struct Line {
    base::UUID person;
    QString line, records;
  };
  // Ann speaks and is listed in the same three records, so her record count is 3 and not 6.
  for (const auto& [person, line, records] : std::vector<Line>{{ann, "Spoke in 3 and listed in 3", "3 records"},
                                                               {bob, "Listed in 3 records", "3 records"},
                                                               {cy, "Listed in 1 record", "1 record"},
                                                               {me, "In no record", "0 records"}}) {
    // The row is looked up by person, so these checks do not depend on the sort order.
    const auto& texts = peopleScreen->rows().texts(rowOf(person));
    EXPECT_EQ(texts.line, line) << texts.name.toStdString();
    EXPECT_EQ(texts.records, records) << texts.name.toStdString();
  }
  EXPECT_EQ(*model->selectedPerson, ann) << "opening the screen selects the first row";
  EXPECT_FALSE(peopleScreen->line().isVisible()) << "no act yet, no result line";
  EXPECT_FALSE(peopleScreen->refusal().isVisible());
  // The pill shows only under the pointer, so the hover puts it into the screenshot.
  hover(bob);
  pump();
  Helpers::writeScreenshot(window->grab().toImage(), "people-screen");
}

TEST_F(PeopleScreenTest, AHiddenScreenListsNobodyAnewUntilItIsShownAndThenListsTheLibraryAsItIsThen) {
  window->hide();
  // Dee goes straight into the store, so no act on the screen brings her in.
  ASSERT_EQ(store_->persons().seedPerson("Dee", tallowmere::testing::at(20)), RecordStore::Outcome::done);
  refresh();
  // The find text ends as it began, so the list shown later is unfiltered. If the hidden screen
  // did rebuild, "e" would drop Ann and "" would add Dee, and either would fail the check below.
  model->peopleFind.set("e");  // a notice from the model while the screen is hidden
  model->peopleFind.set("");
  // `pump()` is avoided here because it calls the screen's `refresh()` itself, which would hide
  // whether the screen holds back on its own.
  main.drain();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Me"})) << "nobody listed anew while hidden";

  window->show();
  // Again no `pump()`: showing the window must be enough to list Dee.
  QCoreApplication::processEvents();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Dee", "Me"}));
  EXPECT_EQ(peopleScreen->head().head(), "5 people");
}

TEST_F(PeopleScreenTest, FindSortAndShowNarrowTheListButNeverTheHead) {
  QTest::keyClicks(&partsOf(*peopleScreen).findBox(), "b");
  pump();
  EXPECT_EQ(rowNames(), std::vector<std::string>{"Bob"});
  partsOf(*peopleScreen).findBox().clear();
  QTest::keyClicks(&partsOf(*peopleScreen).findBox(), "   ");
  pump();
  EXPECT_EQ(rowNames().size(), 4u) << "a find text of spaces keeps everyone";
  EXPECT_EQ(peopleScreen->head().head(), "4 people");

  // Setting the index from code does not emit `activated`, which Qt keeps for a choice made by the
  // user, so the signal is emitted by hand.
  partsOf(*peopleScreen).showMenu().setCurrentIndex(2);
  emit partsOf(*peopleScreen).showMenu().activated(2);  // listed only
  pump();
  EXPECT_EQ(*model->peopleShow, PeopleShow::onAListOnly);
  // Ann is listed in three records but also speaks in them, so she is not among those on a list
  // only.
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Bob", "Cy"}));
  EXPECT_EQ(peopleScreen->head().head(), "4 people");
}

TEST_F(PeopleScreenTest, ArrowsMoveTheSelectionAndShiftExtendsIt) {
  // `selected` is the person the selection has moved to. `several` stays empty unless more than
  // one person is selected.
  struct Case {
    std::string what;
    std::optional<base::UUID> from;
    int key;
    bool shift;
    std::optional<base::UUID> selected;
    std::set<base::UUID> several;
  };
  // Shift+Down from Bob selects Bob and Cy and makes Cy the selected person; Shift+Up from Cy
  // gives the same pair but ends on Bob.
  const std::vector<Case> cases{
      {"down moves one row", ann, Qt::Key_Down, false, bob, {}},
      {"up on the first row stays", ann, Qt::Key_Up, false, ann, {}},
      {"down on the last row stays", me, Qt::Key_Down, false, me, {}},
      {"nothing selected: the first row", std::nullopt, Qt::Key_Up, false, ann, {}},
      {"shift extends", bob, Qt::Key_Down, true, cy, {bob, cy}},
      {"shift up extends", cy, Qt::Key_Up, true, bob, {bob, cy}},
  };
  for (const auto& c : cases) {
    // The start is set on the model and pumped, so the list knows it before the key arrives.
    model->selectPerson(c.from);
    pump();
    key(c.key, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(*model->selectedPerson, c.selected) << c.what;
    EXPECT_EQ(*model->selectedPeople, c.several) << c.what;
  }

  // A plain arrow collapses a multi-selection.
  model->selectPerson(ann);
  // From Ann, two Shift+Downs reach Bob and then Cy. The plain Down that follows starts from Cy,
  // the moving end, and so lands on Me.
  key(Qt::Key_Down, Qt::ShiftModifier);
  key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(*model->selectedPeople, (std::set<base::UUID>{ann, bob, cy}));
  key(Qt::Key_Down);
  EXPECT_EQ(*model->selectedPerson, me);
  EXPECT_TRUE(model->selectedPeople->empty());

  // The selected person filtered away: the next arrow takes the first listed row.
  model->selectPerson(ann);
  // "c" matches Cy alone, so Ann has no row from which the arrow could count.
  model->peopleFind.set("c");
  pump();
  key(Qt::Key_Down);
  EXPECT_EQ(*model->selectedPerson, cy);
}

TEST_F(PeopleScreenTest, ClicksSelectShiftAndControlExtendAndToggle) {
  click(cy, PersonRowPart::row);
  EXPECT_EQ(*model->selectedPerson, cy);
  // Shift takes the whole range from Cy up to Ann, so Bob between them comes along without being
  // clicked.
  click(ann, PersonRowPart::row, Qt::ShiftModifier);
  EXPECT_EQ(*model->selectedPeople, (std::set<base::UUID>{ann, bob, cy}));
  // Control toggles one person: Bob was in the set, so he leaves it and the other two stay.
  click(bob, PersonRowPart::name, Qt::ControlModifier);
  EXPECT_EQ(*model->selectedPeople, (std::set<base::UUID>{ann, cy}));
  EXPECT_EQ(*model->renamingPerson, std::nullopt) << "a name in a multi-selection selects rather than renames";
  // Ann was part of a multi-selection, so this click only narrows it to her. A rename needs a
  // click on the name of someone who is already the sole selection.
  click(ann, PersonRowPart::name);
  EXPECT_EQ(*model->selectedPerson, ann);
  EXPECT_TRUE(model->selectedPeople->empty());
  EXPECT_EQ(*model->renamingPerson, std::nullopt) << "the first click on a name selects";
}

TEST_F(PeopleScreenTest, ARenameMeetingAnotherNameOffersTheMergeWhichUndoes) {
  // Two clicks are needed: the first makes Cy the one selected person, and only then does a click
  // on the name open the editor.
  click(cy, PersonRowPart::row);
  click(cy, PersonRowPart::name);
  ASSERT_EQ(*model->renamingPerson, cy) << "the name of the one selected person renames";
  ASSERT_NE(peopleScreen->editor(), nullptr);
  auto& field = peopleScreen->editor()->field();
  EXPECT_EQ(field.text(), "Cy");
  EXPECT_FALSE(peopleScreen->editor()->offer().isVisible());

  field.selectAll();
  QTest::keyClicks(&field, "  bob ");
  pump();
  ASSERT_NE(peopleScreen->editor(), nullptr);
  EXPECT_TRUE(peopleScreen->editor()->offer().isVisible()) << "another person's name, spaces and case aside";
  EXPECT_EQ(partsOf(*peopleScreen->editor()).offerButton().text(), "Bob, 3 records");
  EXPECT_EQ(partsOf(*peopleScreen->editor()).offerSentence(), "Cy become Bob.");
  EXPECT_GT(list().visualRect(peopleScreen->rows().index(rowOf(cy))).height(), list().delegate().rowHeight())
      << "the row grows for the offer";
  Helpers::writeScreenshot(window->grab().toImage(), "people-screen-merge-offer");

  // The editor is fetched anew, since the `field` reference is valid only while the editor it came
  // from lives.
  QTest::keyClick(&peopleScreen->editor()->field(), Qt::Key_Return);
  pump();
  // The cast gives null both when no question is shown and when it is another kind of sheet, so
  // the assertion below covers both.
  auto* sheet = qobject_cast<MergePersonSheet*>(questions->shown());
  ASSERT_NE(sheet, nullptr) << "Return asks the merge question";
  EXPECT_EQ(*model->renamingPerson, cy) << "the rename stays open behind the question";
  EXPECT_EQ(sheet->findChild<QLabel*>("question.title")->text(), "Merge Cy into Bob?");
  EXPECT_EQ(sheet->findChild<QLabel*>("question.message")->text(), "Cy in 1 record becomes Bob.");
  Helpers::writeScreenshot(sheet->grab().toImage(), "people-merge-sheet");
  QTest::keyClick(sheet, Qt::Key_Return);  // Return merges
  pump();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Me"}));
  EXPECT_EQ(*model->renamingPerson, std::nullopt);
  // The count is of the records changed, which is Cy's one, not Bob's three.
  EXPECT_EQ(peopleScreen->line().sentence(), "Cy merged into Bob in 1 record.");
  ASSERT_TRUE(partsOf(peopleScreen->line()).undoButton().isVisible());

  QTest::mouseClick(&partsOf(peopleScreen->line()).undoButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Me"})) << "undone";
}

TEST_F(PeopleScreenTest, EscapeEndsTheRenameAndBlankOrSameNamesChangeNothing) {
  for (const char* typed : {"", "   ", "Cy"}) {
    // Starting the rename on the model skips the select-then-click steps, which another test
    // covers.
    model->beginPersonRename(cy);
    pump();
    ASSERT_NE(peopleScreen->editor(), nullptr);
    peopleScreen->editor()->field().selectAll();
    // Typing an empty string would send no keys and leave "Cy" in the field, repeating the third
    // case. Delete on the selected text really empties it.
    if (*typed)
      QTest::keyClicks(&peopleScreen->editor()->field(), typed);
    else
      QTest::keyClick(&peopleScreen->editor()->field(), Qt::Key_Delete);
    QTest::keyClick(&peopleScreen->editor()->field(), Qt::Key_Return);
    pump();
    EXPECT_EQ(*model->renamingPerson, std::nullopt) << typed;
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Me"})) << typed;
    // An unchanged name is not an act, so there must be no result line and nothing to undo.
    EXPECT_EQ(*model->peopleLine, std::nullopt) << typed;
  }
  model->beginPersonRename(cy);
  pump();
  // The field holds a changed name when Escape comes, so this shows that typed text is dropped and
  // not saved.
  QTest::keyClicks(&peopleScreen->editor()->field(), "Zed");
  QTest::keyClick(&peopleScreen->editor()->field(), Qt::Key_Escape);
  pump();
  EXPECT_EQ(*model->renamingPerson, std::nullopt);
  EXPECT_EQ(peopleScreen->editor(), nullptr);
  EXPECT_EQ(*model->selectedPerson, cy) << "the person stays selected under the old name";
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Me"}));
}

TEST_F(PeopleScreenTest, APlainRenameShowsItsLineAndTheUsersRowHasNoDelete) {
  model->beginPersonRename(cy);
  pump();
  peopleScreen->editor()->field().selectAll();
  // "Cyrus" is nobody else's name, so Return renames at once with no merge question.
  QTest::keyClicks(&peopleScreen->editor()->field(), "Cyrus");
  QTest::keyClick(&peopleScreen->editor()->field(), Qt::Key_Return);
  pump();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cyrus", "Me"}));
  EXPECT_EQ(peopleScreen->line().sentence(), "Cy renamed to Cyrus in 1 record.");

  hover(me);
  pump();
  const QRect row = rowRect(me);
  bool pillDelete = false, pillRename = false;
  // Walks every pixel across the middle of the row. Finding the rename button proves that the walk
  // crosses the pill, which gives the missing delete button its meaning.
  for (int x = row.left(); x <= row.right(); ++x) {
    const auto part = list().delegate().partAt(row, rowOf(me), {x, row.center().y()});
    pillDelete = pillDelete || part == PersonRowPart::pillDelete;
    pillRename = pillRename || part == PersonRowPart::pillRename;
  }
  EXPECT_TRUE(pillRename);
  EXPECT_FALSE(pillDelete) << "the user cannot be deleted";
}

TEST_F(PeopleScreenTest, DeleteAsksFirstAndItsLineUndoes) {
  clickPill(cy, PersonRowPart::pillDelete);
  auto* sheet = qobject_cast<DestructiveQuestionSheet*>(questions->shown());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->findChild<QLabel*>("question.title")->text(), "Delete Cy?");
  EXPECT_EQ(sheet->findChild<QLabel*>("question.message")->text(), "Cy is removed from 1 record.");
  QTest::mouseClick(partsOf(*sheet).actButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Me"}));
  EXPECT_EQ(peopleScreen->line().sentence(), "Cy deleted from 1 record.");
  Helpers::writeScreenshot(window->grab().toImage(), "people-screen-undo-line");
  QTest::mouseClick(&partsOf(peopleScreen->line()).undoButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy", "Me"}));
}

TEST_F(PeopleScreenTest, TheRecordsLinkShowsThePersonsRecordsAndTheBackButtonLeaves) {
  click(bob, PersonRowPart::recordsLink);
  EXPECT_EQ(screen_, LibraryScreen::records);
  // Asserted rather than expected, because the next line dereferences the optional.
  ASSERT_TRUE(filter_);
  EXPECT_EQ(*filter_, (LibraryListFilter{LibraryListFilter::Person{bob}}));

  // The link has already left `screen_` at records, so without going back to the people screen
  // first the last check would pass even if the back button did nothing.
  model->openScreen(LibraryScreen::people);
  pump();
  QTest::mouseClick(&partsOf(peopleScreen->head()).backButton(), Qt::LeftButton);
  pump();
  EXPECT_EQ(screen_, LibraryScreen::records);
}

TEST_F(PeopleScreenTest, MergingSeveralKeepsTheChosenPerson) {
  // The third id belongs to nobody and must be dropped, leaving Cy with 1 record and Bob with 3.
  questions->askToMergePeople({cy, bob, base::UUID::nameBased(base::UUID{}, "nobody")});
  auto* sheet = qobject_cast<MergePeopleSheet*>(questions->shown());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->kept(), bob) << "the most records";
  Helpers::writeScreenshot(sheet->grab().toImage(), "people-merge-several-sheet");
  QTest::keyClick(sheet, Qt::Key_Return);
  pump();
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Me"}));
  EXPECT_EQ(peopleScreen->line().sentence(), "Cy merged into Bob in 1 record.");

  // One known person remains once the unknown id is dropped, so no sheet opens.
  questions->askToMergePeople({ann, base::UUID::nameBased(base::UUID{}, "nobody")});
  EXPECT_EQ(questions->shown(), nullptr) << "fewer than two known people: nothing to ask";
}

TEST(MergePeopleSheet, TheUserStaysElseTheMostRecordsElseTheFirst) {
  // The id is derived from `n`, so the expected person can be rebuilt from a number alone. Record
  // ids are derived from the person's id, so each person gets their own.
  auto person = [](int n, int records, bool isUser = false) {
    PersonEntry p;
    p.id = base::UUID::nameBased(base::UUID{}, std::to_string(n));
    p.isUser = isUser;
    for (int r = 0; r < records; ++r) p.recordIDs.push_back(base::UUID::nameBased(p.id, std::to_string(r)));
    return p;
  };
  struct Case {
    std::vector<PersonEntry> people;
    int kept;
  };
  // In turn: the user wins with 1 record against 9; without a user, 7 beats 2 and 3; a tie at 4
  // goes to the earlier person; and so does a tie at 0.
  const std::vector<Case> cases{
      {{person(1, 5), person(2, 1, true), person(3, 9)}, 2},
      {{person(1, 2), person(2, 7), person(3, 3)}, 2},
      {{person(1, 4), person(2, 4), person(3, 1)}, 1},
      {{person(1, 0), person(2, 0)}, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MergePeopleSheet::firstKept(c.people), base::UUID::nameBased(base::UUID{}, std::to_string(c.kept)));
}

}  // namespace
}  // namespace tallowmere::app::testing

namespace tallowmere::app::testing {
namespace {

// The people the account shares every meeting with: the "Sharing" filter lists them, and each
// row's line says how the sharing stands with them.
TEST_F(PeopleScreenTest, TheSharingFilterListsThePartnersAndTheirRowsSayHowSharingStands) {
  using Actor = SharingAgreement::Actor;
  auto agreement = [](SharingState state, std::optional<Actor> askedBy, std::optional<Actor> pausedBy) {
    SharingAgreement made;
    made.id = base::UUID::random();
    made.state = state;
    made.askedBy = askedBy;
    made.pausedBy = pausedBy;
    // Noon UTC is still 12 March in local time from twelve hours behind UTC to almost twelve
    // ahead, so the expected "Mar 12" does not hang on the machine's zone.
    made.agreedAt = std::chrono::sys_days(std::chrono::year(2026) / 3 / 12) + std::chrono::hours(12);
    // Two sent and one received make 3 for each agreement, and 9 over the three partners, the
    // number the head must show.
    made.sent = 2;
    made.received = 1;
    return made;
  };
  // One partner for each state. Who asked or paused matters to the wording: Cy's sharing was
  // paused by `me`, so the row says "paused by you".
  partners = {SharingPartner{ann, "Ann", base::UUID::random(), agreement(SharingState::on, Actor::them, std::nullopt)},
              SharingPartner{bob, "Bob", base::UUID::random(), agreement(SharingState::asked, Actor::me, std::nullopt)},
              SharingPartner{cy, "Cy", base::UUID::random(), agreement(SharingState::paused, Actor::me, Actor::me)}};
  // The partners are only a fixture field until the refresh, so it must come after they are set.
  refresh();
  pump();
  struct Line {
    base::UUID person;
    QString line;
  };
  for (const auto& [person, line] :
       std::vector<Line>{{ann, "Spoke in 3 and listed in 3, sharing every meeting since Mar 12"},
                         {bob, "Listed in 3 records, waiting"},
                         {cy, "Listed in 1 record, paused by you"},
                         {me, "In no record"}}) {
    const auto& texts = peopleScreen->rows().texts(rowOf(person));
    EXPECT_EQ(texts.line.toStdString(), line.toStdString()) << texts.name.toStdString();
  }
  partsOf(*peopleScreen).showMenu().setCurrentIndex(3);
  emit partsOf(*peopleScreen).showMenu().activated(3);
  pump();
  EXPECT_EQ(*model->peopleShow, PeopleShow::sharing);
  EXPECT_EQ(rowNames(), (std::vector<std::string>{"Ann", "Bob", "Cy"})) << "not the user, who shares with nobody";
  // This filter does change the head, unlike listed only, which leaves it at "4 people".
  EXPECT_EQ(peopleScreen->head().head(), "Sharing with 3 of 4 people, in 9 records");
  Helpers::writeScreenshot(window->grab().toImage(), "people-screen-sharing");
}

}  // namespace
}  // namespace tallowmere::app::testing
