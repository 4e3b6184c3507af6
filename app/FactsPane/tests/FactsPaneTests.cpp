/*
 * Drives the facts pane with clicks, keys and accessibility actions, then checks both what its
 * widgets show and what the library model, or the files on disk, hold afterwards. A test usually
 * puts its record and any extra files or rows in place, selects the record, builds the pane and
 * then acts on it, settling after an input so that queued work and the rebuilt widgets are there
 * to read. The fixtures build on one another: the first owns the pane and gathers what its
 * callbacks report, the second adds a record whose marks point at voices of a stored result, and
 * the third lays that out in a narrow window. State passes between pane and test through the
 * shared model and a set of record ids that both can change. Pictures are written along the way
 * and are not compared here.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/FactsPane/FactViews.hpp"
#include "app/FactsPane/FactsPane.hpp"
#include "app/FactsPane/FactsPaneTabStrip.hpp"
#include "app/FactsPane/MomentRow.hpp"
#include "app/FactsPane/RecordFactsView.hpp"
#include "app/FactsPane/ScreenshotStatusView.hpp"
#include "app/FactsPane/SpeakerPane.hpp"
#include "app/FactsPane/SpeakerRow.hpp"
#include "app/FactsPane/VoiceLineRow.hpp"
#include "app/FactsPane/tests/FactsPaneParts.hpp"
#include "app/Library/StateGlyph.hpp"
#include "app/Record/CopyLineView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/GatedRecordingFetch.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Store/Rows/PersonRow.hpp"
#include "core/Store/Rows/RecordPersonLink.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "testsupport/Eventually.hpp"

// The facts pane over the real library model with records on disk (the record view's fixture).
namespace tallowmere::app::testing {
namespace {

// The pane's callbacks write into members of this fixture, so a test can read what a click asked
// for. Its records, model and catalogue come from the base fixture.
class FactsPaneBehaviour : public RecordViewTest {
 protected:
  // The pane must go here and not with the other members: it is declared before the containers
  // below, so ordinary destruction would end it last, after the set it holds a pointer to. It also
  // goes before the base begins to take down the model it was built over.
  void TearDown() override {
    pane.reset();
    RecordViewTest::TearDown();
  }

  // Builds a new pane over whatever the model has selected, so tests mostly select a record first.
  // A second call replaces the pane, and references into the old one end there. The refresh after
  // settling makes the pane take in what arrived while it was first shown.
  FactsPane& showPane(int width = 270, int height = 700) {
    FactsPane::Acts acts;
    // The pane gets the address of the set, not a copy. A test can therefore open a record's
    // section beforehand by inserting its id, or read the set after a click to see that the pane
    // put the id there.
    acts.recordingOpen = &recordingOpen;
    acts.resetSpeakers = [this](const base::UUID& id) { resetAsked.push_back(id); };
    acts.reveal = [this](const std::filesystem::path& file) { revealed.push_back(file); };
    pane = std::make_unique<FactsPane>(model, english(), Appearance{}, std::move(acts));
    pane->resize(width, height);
    pane->show();
    settle();
    pane->refresh();
    return *pane;
  }
  // Settling first lets queued model work arrive, the refresh makes the pane read it, and settling
  // again handles the events that the refresh posted. Widgets found before this call may be gone
  // after it, so look them up again when the change could have rebuilt them.
  void settlePane() {
    settle();
    pane->refresh();
    settle();
  }
  // The event goes straight to the widget, so neither keyboard focus nor an active window is
  // needed, and it has been handled when sendEvent returns. Only a press is sent, with no release.
  // The text is a separate argument: a letter key that should type something needs both, as in
  // Key_B with "B".
  void key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
    settlePane();
  }
  // The values of the fact rows now shown, in order.
  std::vector<std::string> factValues() const {
    std::vector<std::string> values;
    // Visibility is asked relative to the pane, so a row counts unless it or something between it
    // and the pane is hidden. The order is that of the widget tree, which tests rely on when they
    // read a value by its place.
    for (const auto* row : pane->findChildren<FactRow*>())
      if (row->isVisibleTo(pane.get())) values.push_back(row->value().toStdString());
    return values;
  }

  std::unique_ptr<FactsPane> pane;
  // Records whose section on how they were recorded is open, shared with the pane by pointer.
  std::set<base::UUID> recordingOpen;
  std::vector<base::UUID> resetAsked;
  // Files the pane asked to have shown, in the order of the asking.
  std::vector<std::filesystem::path> revealed;
};

// The copy line lives in the facts (no longer in the record's heading).
TEST_F(FactsPaneBehaviour, TheOpenRecordsWrittenCopyIsShownInItsFolder) {
  // The last part of this path is the folder name that the line shows, and the copy's file name is
  // the record's title with .md, so the link must reveal "Meeting notes/Weekly sync.md" under the
  // root.
  app->copyFolder = root / "Meeting notes";
  copyState = RecordRow::CopyState::written;
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  showPane();
  auto* line = pane->findChild<CopyLineView*>();
  ASSERT_TRUE(line && line->isVisible());
  EXPECT_EQ(partsOf(*line).wordsLabel().text().toStdString(), "Markdown copy written to Meeting notes");
  line->link().click();
  EXPECT_EQ(revealed, std::vector<std::filesystem::path>{root / "Meeting notes" / "Weekly sync.md"});
  writeScreenshot(pane->grab().toImage(), "facts-pane-copy-line");

  // The folder is taken away while the record still counts its copy as written. Letting the record
  // go and selecting it again has the copy line worked out anew: the line stays, but with other
  // words and no link, since there is no file to lead to.
  app->copyFolder.reset();
  model->openRecord().select(std::nullopt);
  model->openRecord().select(recordID(1));
  settlePane();
  line = pane->findChild<CopyLineView*>();
  ASSERT_TRUE(line);
  EXPECT_EQ(partsOf(*line).wordsLabel().text().toStdString(), "The copies folder cannot be reached.");
  EXPECT_FALSE(line->link().isVisible());
}

// Covers both reading directions, because an arrow means the neighbour on that side of the screen
// and not the next or previous tab.
TEST_F(FactsPaneBehaviour, ArrowsOnTheTabStripAskForTheNeighbourInBothDirections) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  auto& strip = partsOf(showPane()).tabStrip();
  ASSERT_EQ(pane->tab(), FactsPaneTab::facts);
  struct Step {
    Qt::Key key;
    Qt::LayoutDirection direction;
    FactsPaneTab then;
  };
  // The steps run on one pane, each starting from the tab the step before it left, so their order
  // matters. From facts, Left stays, two Rights reach history and a third stays there; mirrored,
  // Right goes back to images and Left on to history again.
  const std::vector<Step> steps{
      {Qt::Key_Left, Qt::LeftToRight, FactsPaneTab::facts},  // held at the first tab
      {Qt::Key_Right, Qt::LeftToRight, FactsPaneTab::images},  {Qt::Key_Right, Qt::LeftToRight, FactsPaneTab::history},
      {Qt::Key_Right, Qt::LeftToRight, FactsPaneTab::history},  // and at the last
      {Qt::Key_Right, Qt::RightToLeft, FactsPaneTab::images},   // mirrored
      {Qt::Key_Left, Qt::RightToLeft, FactsPaneTab::history},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Only the strip is mirrored; the rest of the pane keeps its direction.
    strip.setLayoutDirection(steps[i].direction);
    key(strip, steps[i].key);
    EXPECT_EQ(pane->tab(), steps[i].then) << i;
  }
  // The images tab is the stored view; history left it so.
  EXPECT_EQ(model->factsPaneView.get(), FactsPaneView::images);
  // Mirrored, the first tab must also be drawn furthest to the right, or the arrows would move
  // against what is seen.
  strip.setLayoutDirection(Qt::RightToLeft);
  EXPECT_GT(strip.third(0).left(), strip.third(2).left());
}

// The strip is one widget that presents its three tabs as accessible children, so their roles,
// names, state and places have to be supplied by its own interface and are checked one by one
// here.
TEST_F(FactsPaneBehaviour, AssistiveTechnologyFindsARadioGroupWhoseButtonsChooseTabs) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  auto& strip = partsOf(showPane()).tabStrip();
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&strip);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text(QAccessible::Name).toStdString(), english().words(L10n::factsPaneViewPicker));
  ASSERT_EQ(group->childCount(), 3);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto* radio = group->child(i);
    EXPECT_EQ(radio->role(), QAccessible::RadioButton);
    EXPECT_EQ(radio->state().checked, i == 0) << i;
    // Parents and children are compared by pointer, so the strip's interface has to hand out the
    // same object for the same tab each time it is asked.
    EXPECT_EQ(radio->parent(), group);
    names.push_back(radio->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{english().words(L10n::factsTab), english().words(L10n::factsPaneImages),
                                             english().words(L10n::historyTab)}));
  // Accessible rectangles and childAt both use screen coordinates, so the centre of the middle tab
  // can be passed back as it is and must lead to that same tab.
  const QRect middle = group->child(1)->rect();
  EXPECT_EQ(group->childAt(middle.center().x(), middle.center().y()), group->child(1));
  // The action takes the path of a screen reader, with no mouse or key event, and must change the
  // pane's tab just as a click would. The checked state is read again afterwards to show that it
  // follows the pane.
  group->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  settlePane();
  EXPECT_EQ(pane->tab(), FactsPaneTab::history);
  EXPECT_TRUE(group->child(2)->state().checked);
}

// A speaker's evidence is shown among the facts, so choosing a voice has to bring that tab
// forward.
TEST_F(FactsPaneBehaviour, HistoryGivesWayWhenAVoiceIsChosen) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  auto& strip = partsOf(showPane()).tabStrip();
  strip.choose(2);
  settlePane();
  ASSERT_EQ(pane->tab(), FactsPaneTab::history);
  EXPECT_EQ(pane->content()->objectName(), "library.history");
  // Clearing the choice is also a change of selection, but there is nothing to show for it, so
  // history must stay. Only the real voice chosen next moves the pane to the facts.
  model->naming().selectSpeaker(std::nullopt);
  settlePane();
  EXPECT_EQ(pane->tab(), FactsPaneTab::history);
  model->naming().selectSpeaker(model->naming().speakerLines().front().id());
  settlePane();
  EXPECT_EQ(pane->tab(), FactsPaneTab::facts);
}

// Two computers changed the record at once: the history tells this computer's edit that lost to
// a newer one, and another computer's that lost to this one, each with where its version is kept.
TEST_F(FactsPaneBehaviour, HistoryTellsWhichEditsSyncReplacedAndWhereTheirCopiesAre) {
  addRecord(1, "Weekly sync", meeting());
  // The device id inside a conflict file's name tells whose edit was set aside. With this
  // computer's own id the history says that the other change is shown; with a foreign id it says
  // that this computer's edit is shown.
  const std::string thisDevice = app->env.identifiers.deviceID.text();
  std::string lower = thisDevice;
  // The file name carries the id in lower case. The lambda takes unsigned char because tolower is
  // undefined for negative char values.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string lost = "details.conflict-" + lower + "-20260304T100000Z.json";
  const std::string kept = "record-transcript.conflict-ffeeddcc-0000-4000-8000-000000000002-20260304T110000Z.json";
  // An empty object is enough here, since the two lines are told from the file names. Offering a
  // version back needs readable details in the file, which the next test writes.
  for (const auto& name : {lost, kept}) std::ofstream(folder(1) / name) << "{}";
  model->openRecord().select(recordID(1));
  partsOf(showPane()).tabStrip().choose(2);
  settlePane();
  ASSERT_EQ(pane->tab(), FactsPaneTab::history);
  std::vector<std::string> events;
  for (auto* event : pane->content()->findChildren<QWidget*>("library.history.event"))
    events.push_back(event->accessibleName().toStdString());
  // Two events stand in the history without any conflict, and the two files add one each. The file
  // with the earlier stamp is told first, so the lost edit is at index 2 and the kept one at index
  // 3.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_NE(events[2].find("The title and details were also changed on another computer, and that change is shown. "
                           "This computer’s version is kept."),
            std::string::npos)
      << events[2];
  EXPECT_NE(events[3].find("The transcript was also changed on another computer, and this computer’s edit is shown. "
                           "The other version is kept in the record’s folder."),
            std::string::npos)
      << events[3];
  writeScreenshot(pane->grab().toImage(), "facts-pane-history-conflicts");
}

// This computer's title lost to another computer's newer one: its history line offers the
// version back, and taking it makes it the record's again with the other version kept aside.
TEST_F(FactsPaneBehaviour, HistoryTakesThisComputersVersionBackAndKeepsTheOtherAside) {
  addRecord(1, "Their title", meeting());
  std::string lower = app->env.identifiers.deviceID.text();
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string lost = "details.conflict-" + lower + "-20260304T100000Z.json";
  // The version set aside starts as a copy of the record's current details, so the title is the
  // one thing in which they differ. It is written as a proper versioned file because the take-back
  // has to read it.
  auto mine = *DetailsStore::read(folder(1));
  mine.title = "My title";
  ASSERT_TRUE(marlowgate::VersionedFile::write(mine, folder(1) / lost, FileKinds::recordingDetails(),
                                               app->env.identifiers.userID));
  model->openRecord().select(recordID(1));
  partsOf(showPane(300)).tabStrip().choose(2);
  settlePane();
  auto* takeBack = pane->content()->findChild<QPushButton*>("library.history.takeBack");
  ASSERT_NE(takeBack, nullptr);
  EXPECT_TRUE(takeBack->isVisible());
  EXPECT_EQ(takeBack->text().toStdString(), "Use This Computer’s Version");
  writeScreenshot(pane->grab().toImage(), "facts-pane-history-take-back");

  QTest::mouseClick(takeBack, Qt::LeftButton);
  settlePane();
  // Read from disk and not from the model, so the check covers the write itself. The file of the
  // lost version must also be gone, since its contents are the record's own again.
  EXPECT_EQ(DetailsStore::read(folder(1))->title, "My title");
  EXPECT_FALSE(std::filesystem::exists(folder(1) / lost));
  EXPECT_EQ(pane->content()->findChild<QPushButton*>("library.history.takeBack"), nullptr)
      << "the other computer's version kept aside is not this computer's to take back";
  std::vector<std::string> events;
  for (auto* event : pane->content()->findChildren<QWidget*>("library.history.event"))
    events.push_back(event->accessibleName().toStdString());
  // The count is two standing events plus one: the line of the lost edit gives way to the line of
  // the take-back, and the other computer's version, now kept aside, gets no further line of its
  // own.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_NE(events[2].find("You took this computer’s title and details back. The other computer’s version they "
                           "replaced is kept in the record’s folder."),
            std::string::npos)
      << events[2];
  writeScreenshot(pane->grab().toImage(), "facts-pane-history-taken-back");
}

// At every width the facts pane takes, the line of this computer's lost edit wraps within it and
// names no file a person could not use (a long unbroken name once widened the pane past the
// window, cutting the line and its button), and the take-back button shows its whole label.
TEST_F(FactsPaneBehaviour, TheLineOfALostEditAndItsTakeBackFitAtEveryPaneWidth) {
  for (const int width : {250, 270, 340}) {
    SCOPED_TRACE(width);
    // The test framework prepares a fixture once for each test, not for each pass of a loop. Each
    // pass therefore takes down the fixture it finds and sets up a fresh one, so that no record or
    // conflict file is left from the width before. The framework takes down the last one, which
    // keeps the calls paired.
    TearDown();
    SetUp();
    addRecord(1, "Their title", meeting());
    std::string lower = app->env.identifiers.deviceID.text();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    auto mine = *DetailsStore::read(folder(1));
    mine.title = "My title";
    ASSERT_TRUE(marlowgate::VersionedFile::write(mine,
                                                 folder(1) / ("details.conflict-" + lower + "-20260304T100000Z.json"),
                                                 FileKinds::recordingDetails(), app->env.identifiers.userID));
    model->openRecord().select(recordID(1));
    partsOf(showPane(width)).tabStrip().choose(2);
    settlePane();
    // A layout that needs more than the requested width pushes its window wider, so a width that
    // has not changed shows that each line could wrap or shrink to fit.
    EXPECT_EQ(pane->width(), width) << "nothing in it asks for more room than the pane has";
    const auto events = pane->content()->findChildren<QWidget*>("library.history.event");
    ASSERT_EQ(events.size(), 3u);
    // The conflict file's name ends in .json, so finding that ending in the line would mean the
    // name had come into the words.
    EXPECT_EQ(events[2]->accessibleName().toStdString().find(".json"), std::string::npos)
        << events[2]->accessibleName().toStdString();
    auto* takeBack = pane->content()->findChild<QPushButton*>("library.history.takeBack");
    ASSERT_NE(takeBack, nullptr);
    // The size hint is the room the button asks for its whole label; a smaller width would cut the
    // text.
    EXPECT_GE(takeBack->width(), takeBack->sizeHint().width()) << "its label is not cut";
    // The button sits several widgets deep, so its rectangle is mapped into the pane's coordinates
    // before it is compared with the pane's own.
    const QRect inPane(takeBack->mapTo(pane.get(), QPoint(0, 0)), takeBack->size());
    EXPECT_TRUE(pane->rect().contains(inPane)) << "it lies inside the pane";
    if (width == 250) writeScreenshot(pane->grab().toImage(), "facts-pane-history-take-back-narrow");
  }
}

TEST_F(FactsPaneBehaviour, TheFactsTellEachKindOfRecordWhatItHas) {
  struct Case {
    const char* name;
    RecordRow::State state;
    bool voicesRow;
  };
  const std::vector<Case> cases{
      {"named", RecordRow::State::named, true},
      {"waiting", RecordRow::State::waiting, false},
      {"failed", RecordRow::State::failed, false},
  };
  // Each case gets a record of its own by number. Earlier records stay in the library, and the
  // newly selected one is what the rebuilt pane shows.
  int n = 1;
  for (const auto& c : cases) {
    // The length is 300 seconds, which the second fact must give as "5 minutes" whatever the
    // record's state.
    addRecord(n, c.name, meeting(), 300, c.state);
    model->openRecord().select(recordID(n));
    showPane();
    const auto values = factValues();
    ASSERT_GE(values.size(), 2u) << c.name;
    EXPECT_EQ(values[1], "5 minutes") << c.name;
    // The voices row is recognised by its words: either that everyone is named, or a phrase with
    // "name" in it. Another fact whose value contains those letters would match as well, so keep
    // this in mind when facts are added.
    const bool voices = std::ranges::any_of(values, [](const std::string& v) {
      return v == english().words(L10n::allVoicesNamed) || v.find("name") != std::string::npos;
    });
    EXPECT_EQ(voices, c.voicesRow) << c.name;
    ++n;
  }
}

// Keys go to the list as a whole and not to a row, so the list itself has to move the selection
// and start the naming.
TEST_F(FactsPaneBehaviour, TheSpeakersListTakesArrowsReturnAndTyping) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  showPane();
  auto* facts = pane->facts();
  ASSERT_NE(facts, nullptr);
  auto& list = partsOf(*facts).speakersList();
  const auto& lines = model->naming().speakerLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(partsOf(*facts).speakerRows().size(), 3u);
  // The first arrow lands on the first speaker even though it is Up, and Down then moves on to the
  // second.
  key(list, Qt::Key_Up);
  EXPECT_EQ(model->naming().selectedVoice.get(), lines[0].id());
  key(list, Qt::Key_Down);
  EXPECT_EQ(model->naming().selectedVoice.get(), lines[1].id());
  // The look of both rows is checked, because the selection must leave the old row as well as
  // reach the new one.
  EXPECT_TRUE(partsOf(*facts).speakerRows()[1]->look().selected);
  EXPECT_FALSE(partsOf(*facts).speakerRows()[0]->look().selected);
  // A letter with Control held is not the list's; a plain one starts naming with it.
  key(list, Qt::Key_B, Qt::ControlModifier, "b");
  EXPECT_FALSE(model->namingField().editingVoice.get());
  const auto second = model->naming().selectedVoice.get();
  // The person's own voice is stepped over, so that the letter typed next falls on a voice that
  // takes a name this way.
  if (model->naming().isUserVoice(*second)) key(list, Qt::Key_Down);
  key(list, Qt::Key_B, Qt::ShiftModifier, "B");
  ASSERT_TRUE(model->namingField().editingVoice.get());
  // The letter that opened the field must not be lost: it is already the first letter of the
  // draft. The flag checked next places the naming in this list, and the field must be visible
  // here.
  EXPECT_EQ(model->namingField().draft.get(), "B");
  EXPECT_TRUE(model->namingField().namingInSpeakersView.get());
  EXPECT_TRUE(facts->field().isVisible());
  // While a name is edited the arrows go on to the window.
  const auto before = model->naming().selectedVoice.get();
  key(list, Qt::Key_Down);
  EXPECT_EQ(model->naming().selectedVoice.get(), before);
  writeScreenshot(pane->grab().toImage(), "facts-pane-naming");
}

// A record merged from two recordings that each invited Ada, spelt "Ada" in one and "ada" in the
// other: Ada's marks land on voice 2; voice 3 holds marks of Bob and of "ada"; Dee's one mark, in
// the long silence, lands on no voice.
class SpeakerPaneBehaviour : public FactsPaneBehaviour {
 protected:
  // People and marks are set before the record is added, and the result is on disk before the
  // record is selected, because opening the record is what brings the marks and voices together.
  // The pane comes last so that it finds them in place.
  void SetUp() override {
    FactsPaneBehaviour::SetUp();
    attendees = {"Ada", "ada", "Bob", "Dee"};
    // Each mark is a name and a time in seconds, which the pane shows as a clock: 3 is 00:00:03,
    // 85 is 00:01:25, 100 is 00:01:40 and 250 is 00:04:10.
    marks = {{"Ada", 3}, {"Ada", 100}, {"Bob", 25}, {"ada", 85}, {"Dee", 250}};
    addRecord(1, "Weekly sync", meeting());
    writeResult(folder(1), meeting());
    model->openRecord().select(recordID(1));
    showPane(300, 900);
  }
  // The working result the transcript was made from, which the marks are landed on.
  void writeResult(const std::filesystem::path& into, const std::vector<Transcript::Turn>& turns) {
    TranscriptionResult result;
    // Ids made from names come out the same on each run, so nothing here depends on random values.
    result.id = base::UUID::nameBased(recordID(1), "result");
    result.recordingID = recordID(1);
    TranscriptionResult::Part part;
    part.state = TranscriptionResult::PartState::done;
    // Each turn becomes one segment labelled after its voice. The voices below list the same label
    // as their member, and that equal text is what ties segments to a voice; a change to one
    // spelling must be made in both places.
    for (const auto& turn : turns)
      part.segments.push_back({turn.start, turn.end, turn.text, "label " + turn.voiceID.text(), {}});
    TranscriptionResult::Track track;
    track.parts = {part};
    result.tracks = {track};
    for (int n = 1; n <= 3; ++n) {
      TranscriptionResult::Voice voice;
      voice.id = fixtures::voice(n);
      voice.number = n;
      // Voice 1 is the person's own, which is why tests that name someone use voices 2 and 3.
      voice.isUser = n == 1;
      voice.members = {{0, "label " + fixtures::voice(n).text()}};
      result.voices.push_back(voice);
    }
    ASSERT_TRUE(ResultStore(*app->env.files.fileLocks, into, app->env.identifiers.userID, {}).write(result));
  }
  // Usable only while the facts view exists, since the pointer is followed without a check.
  RecordFactsView& facts() { return *pane->facts(); }
  // The row of the speaker that holds the voice.
  SpeakerRow* rowOf(int voiceNumber) {
    // Lines and rows are matched by position, which holds once the view has a row for each line,
    // so call this after settling. Speakers joined into one share a line: rowOf(2) and rowOf(3)
    // then give the same row. A voice that no line holds gives null.
    const auto& lines = model->naming().speakerLines();
    const auto rows = partsOf(facts()).speakerRows();
    for (std::size_t i = 0; i < lines.size() && i < rows.size(); ++i)
      if (std::ranges::count(lines[i].voiceIDs, fixtures::voice(voiceNumber))) return rows[i];
    return nullptr;
  }
  // A click on the row's stats line, away from its name.
  void clickRow(SpeakerRow& row) {
    // The point lies 8 pixels in from the right edge and 5 up from the bottom.
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(row.width() - 8, row.height() - 5));
    settlePane();
  }
  // Looks only inside the open speaker's pane and gives null both when no pane is open and when
  // the pane has no such widget. An expected null therefore tells something only where the pane is
  // known to be open.
  template <typename W = QWidget>
  W* inPane(const QString& name) {
    auto* shown = partsOf(facts()).speakerPane();
    return shown ? shown->findChild<W*>(name) : nullptr;
  }
  // The names as the rows show them, from top to bottom; the tests mostly use their number to
  // count speakers after voices are joined or parted.
  std::vector<std::string> speakerNames() {
    std::vector<std::string> names;
    for (auto* row : partsOf(facts()).speakerRows()) names.push_back(row->look().name.toStdString());
    return names;
  }
};

// Follows one speaker through the pane: a guess from marks, then a kept name, then set aside.
// Widgets are looked up again after each step because the pane shows different ones for each
// state.
TEST_F(SpeakerPaneBehaviour, AClickOnASpeakerShowsItsEvidenceUnderItsRowAndNamesNothing) {
  ASSERT_EQ(partsOf(facts()).speakerPane(), nullptr) << "no pane while nothing is selected";
  auto* second = rowOf(2);
  ASSERT_NE(second, nullptr);
  clickRow(*second);
  auto* shown = partsOf(facts()).speakerPane();
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(model->namingField().editingVoice.get()) << "the click opened the pane, not naming";
  // Rows and the speaker's pane share one vertical layout, so being one index further on means
  // being directly below.
  auto* column = static_cast<QVBoxLayout*>(partsOf(facts()).speakersList().layout());
  EXPECT_EQ(column->indexOf(shown), column->indexOf(second) + 1) << "directly under the speaker's row";
  EXPECT_EQ(shown->title().toStdString(), "Speaker 2");
  EXPECT_EQ(inPane<QLabel>("library.pane.proposal")->text().toStdString(), "Marked at 00:00:03 and 00:01:40 as Ada");
  ASSERT_NE(inPane<QWidget>("library.pane.moments"), nullptr);
  // Ada's marks at 3 and 100 seconds both fall on this voice, and each has a row.
  EXPECT_EQ(inPane<QWidget>("library.pane.moments")->findChildren<MomentRow*>().size(), 2u);
  EXPECT_EQ(inPane<QLabel>("library.pane.unlanded")->text().toStdString(), "Marks at 00:04:10 landed on no voice.")
      << "every speaker's pane tells of the marks that landed nowhere";
  EXPECT_EQ(inPane<QWidget>("library.pane.voices"), nullptr) << "a speaker of one voice lists no voices";

  // A click inside the pane keeps the speaker chosen.
  QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(shown->width() - 4, 4));
  settlePane();
  EXPECT_EQ(model->naming().selectedVoice.get(), fixtures::voice(2));

  // Keeping the marks' name names the whole speaker.
  auto* keep = inPane<QPushButton>("library.pane.nameThisSpeaker");
  ASSERT_NE(keep, nullptr);
  keep->click();
  settlePane();
  // The choice is read from the transcript itself, so the name has been kept in the record and is
  // not merely displayed.
  EXPECT_EQ(model->naming().context()->transcript.choice(fixtures::voice(2)), Transcript::Choice::name("Ada"));
  ASSERT_NE(partsOf(facts()).speakerPane(), nullptr);
  EXPECT_EQ(partsOf(facts()).speakerPane()->title().toStdString(), "Ada");
  EXPECT_EQ(inPane<QPushButton>("library.pane.nameThisSpeaker"), nullptr) << "named: nothing more to keep";

  // Setting it aside says so in place of the button.
  inPane<QPushButton>("library.pane.notParticipant")->click();
  settlePane();
  EXPECT_EQ(partsOf(facts()).speakerPane()->title().toStdString(), "Not a Participant");
  EXPECT_NE(inPane<QLabel>("library.pane.setAside"), nullptr);
  EXPECT_EQ(inPane<QPushButton>("library.pane.notParticipant"), nullptr);
}

TEST_F(SpeakerPaneBehaviour, TwoSpeakersOfOnePersonAreJoinedThereAndOneVoiceIsNamedAlone) {
  // Voice 2 becomes Ada first, so that there is a named speaker for voice 3 to be joined to.
  clickRow(*rowOf(2));
  inPane<QPushButton>("library.pane.nameThisSpeaker")->click();
  settlePane();
  ASSERT_EQ(speakerNames().size(), 3u) << "Ada and Speaker 3 are two speakers yet";

  // Voice 3's marks name Bob and ada: the pane asks which, and ada's choice joins the two.
  clickRow(*rowOf(3));
  ASSERT_NE(inPane<QWidget>("library.pane.conflict"), nullptr);
  // The buttons are named with the spelling used in the mark, so "ada" in lower case is a
  // different widget name from "Ada".
  auto* bob = inPane<QPushButton>("library.pane.conflict.Bob");
  auto* ada = inPane<QPushButton>("library.pane.conflict.ada");
  ASSERT_TRUE(bob && ada);
  EXPECT_EQ(ada->text().toStdString(), "ada, marked at 00:01:25");
  writeScreenshot(pane->grab().toImage(), "facts-pane-speaker-conflict");
  ada->click();
  settlePane();
  ASSERT_EQ(speakerNames().size(), 2u) << "one speaker of two voices";
  // The button said "ada", yet the voice is stored as "Ada": letter case does not part two people,
  // and the joined speaker keeps a single spelling. Without that the list would still count three
  // speakers.
  EXPECT_EQ(model->naming().context()->transcript.choice(fixtures::voice(3)), Transcript::Choice::name("Ada"))
      << "the spelling the other voice carries";
  ASSERT_NE(partsOf(facts()).speakerPane(), nullptr) << "the voice stays chosen";
  auto* voices = inPane<QWidget>("library.pane.voices");
  ASSERT_NE(voices, nullptr);
  EXPECT_EQ(voices->accessibleName().toStdString(), "2 voices");
  auto* two = inPane<VoiceLineRow>("library.pane.voice.2");
  auto* three = inPane<VoiceLineRow>("library.pane.voice.3");
  ASSERT_TRUE(two && three);
  // Inside the joined speaker a voice is listed by its own number, so the two can still be told
  // apart under one name.
  EXPECT_TRUE(three->words().startsWith("Speaker 3, ")) << three->words().toStdString();
  writeScreenshot(pane->grab().toImage(), "facts-pane-speaker-voices");

  // One voice named by itself takes the speaker apart again.
  QTest::mouseClick(three, Qt::LeftButton);
  settlePane();
  ASSERT_EQ(model->namingField().editingVoice.get(), fixtures::voice(3));
  EXPECT_TRUE(model->namingField().namingAlone.get());
  // The line is looked up again because opening the field may have rebuilt the list.
  auto* three2 = inPane<VoiceLineRow>("library.pane.voice.3");
  ASSERT_NE(three2, nullptr);
  EXPECT_TRUE(partsOf(*three2).holdsField()) << "the field takes that voice's row";
  EXPECT_FALSE(partsOf(*inPane<VoiceLineRow>("library.pane.voice.2")).holdsField());
  // The field may open with a name already in it, so its text is selected and the typing replaces
  // it.
  facts().field().selectAll();
  QTest::keyClicks(&facts().field(), "Grace");
  settlePane();
  // Return is what commits the draft; until then the transcript keeps its old choice.
  QTest::keyClick(&facts().field(), Qt::Key_Return);
  settlePane();
  EXPECT_EQ(model->naming().context()->transcript.choice(fixtures::voice(3)), Transcript::Choice::name("Grace"));
  EXPECT_EQ(model->naming().context()->transcript.choice(fixtures::voice(2)), Transcript::Choice::name("Ada"));
  EXPECT_EQ(speakerNames().size(), 3u);
}

// The speaking-time bar of each row is drawn whole inside the row, the chosen row's frame
// included: the row is as tall as what it holds in either look.
TEST_F(SpeakerPaneBehaviour, EachRowHoldsItsWholeSpeakingTimeBar) {
  // Zero means that nobody is chosen and has to come first, because nothing in the loop clears a
  // selection; each later click only moves it.
  for (int chosen : {0, 2, 3}) {
    SCOPED_TRACE(chosen ? "voice " + std::to_string(chosen) + " chosen" : std::string("none chosen"));
    if (chosen) clickRow(*rowOf(chosen));
    for (auto* row : partsOf(facts()).speakerRows()) {
      auto* bar = row->findChild<QWidget*>("library.speakers.share");
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->height(), 3);
      // Under the chosen row's frame the bar keeps more room from the rounded edge.
      const int room = row->look().selected ? 5 : 3;
      EXPECT_LE(bar->geometry().bottom() + room, row->height() - 1)
          << row->accessibleName().toStdString() << ": the bar stands clear of the row's edge";
      // A row squeezed below its layout's minimum would cut off or overlap what it holds.
      EXPECT_GE(row->height(), row->layout()->minimumSize().height()) << row->accessibleName().toStdString();
    }
  }
}

TEST_F(SpeakerPaneBehaviour, AMarkIsPlayedMovedAndRemovedFromThePane) {
  clickRow(*rowOf(3));
  // A mark's id is made from the record's id and a text of name and time. to_string writes a
  // double with six decimals, so the text is "Bob at 25.000000"; any other way of writing the
  // number would give another id and find no widget.
  const auto bobsMark = base::UUID::nameBased(recordID(1), "Bob at " + std::to_string(25.0));
  const QString id = QString::fromStdString(bobsMark.text()).toUpper();
  auto* play = inPane<QToolButton>("library.moment.play." + id);
  ASSERT_NE(play, nullptr);
  play->click();
  settlePane();
  EXPECT_EQ(model->naming().playingMoment.get(), bobsMark);

  // With Bob's mark gone, voice 3 is left with one name, so the question between two names must
  // turn into the plain proposal checked at the end.
  inPane<QPushButton>("library.moment.remove." + id)->click();
  settlePane();
  EXPECT_EQ(inPane<QWidget>("library.moment." + id), nullptr) << "the removed mark leaves the pane";
  EXPECT_EQ(inPane<QWidget>("library.pane.conflict"), nullptr) << "only ada's mark is left on the voice";
  EXPECT_NE(inPane<QLabel>("library.pane.proposal"), nullptr);
}

TEST_F(SpeakerPaneBehaviour, ATurnOfTheListJumpsToItsOwnLine) {
  clickRow(*rowOf(3));
  const auto turns = model->naming().turnLines(fixtures::voice(3));
  ASSERT_EQ(turns.size(), 2u);
  // The button is named with the turn's index in the transcript, so the second of this voice's
  // turns is found by that index, and the jump must ask for the same number.
  auto* second = inPane<QPushButton>(QString("library.speakers.turn.%1").arg(turns[1].index));
  ASSERT_NE(second, nullptr);
  second->click();
  settlePane();
  ASSERT_TRUE(model->lines().jumpRequest.get());
  EXPECT_EQ(model->lines().jumpRequest.get()->line, turns[1].index) << "the line's index, not its place in the list";
}

TEST_F(SpeakerPaneBehaviour, AGuessedNameShowsTheGlyphThatKeepsItAndEveryRowSaysHowFarItsVoiceIsNamed) {
  // Voice 2 has Ada's marks alone; voice 3 has Bob's and another's, two guesses that disagree.
  auto* ada = rowOf(2);
  auto* twice = rowOf(3);
  auto* own = rowOf(1);
  ASSERT_TRUE(ada && twice && own);
  // The pointer leads into the row's own look, so the time of the guess is turned into text below,
  // before any click changes the row's state.
  const auto* guess = std::get_if<VoiceState::Suggested>(&ada->look().state.value);
  ASSERT_TRUE(guess && guess->name && guess->at) << "Ada's marks make a guess with a name";
  // Guesses that disagree are still a suggestion, but with neither name nor time, which is why
  // there is nothing a click could keep.
  ASSERT_EQ(twice->look().state, (VoiceState{VoiceState::Suggested{std::nullopt, std::nullopt}}));
  EXPECT_FALSE(own->glyph().isVisibleTo(own)) << "a confirmed voice has no glyph";
  ASSERT_TRUE(ada->glyph().isVisibleTo(ada));
  ASSERT_TRUE(twice->glyph().isVisibleTo(twice));
  const std::string whence = "Guessed from the mark at " + ElapsedClock::panel(*guess->at);
  struct Case {
    const char* glyph;
    SpeakerRow* row;
    QString resting, restingTip, hovered, hoveredTip;
  };
  const Case cases[] = {
      {"a named guess offers to keep it", ada, "?", QString::fromStdString(whence), "✓", "Keep This Name"},
      {"two guesses have nothing to keep", twice, "?", "Two guesses", "?", "Two guesses"},
  };
  writeScreenshot(pane->grab().toImage(), "facts-pane-speaker-glyph");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.glyph);
    auto& glyph = c.row->glyph();
    EXPECT_EQ(glyph.mark(), c.resting);
    EXPECT_EQ(glyph.toolTip(), c.restingTip);
    // The pointer's entry is sent as an event, so the real cursor plays no part; the position is
    // arbitrary, as entering is what counts. The leave event below brings the glyph back to rest.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&glyph, &enter);
    EXPECT_EQ(glyph.mark(), c.hovered);
    EXPECT_EQ(glyph.toolTip(), c.hoveredTip);
    if (c.row == ada) writeScreenshot(pane->grab().toImage(), "facts-pane-speaker-glyph-hovered");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&glyph, &leave);
  }
  // Clicking the glyph of two guesses must leave the model's state equal to the one the row showed
  // before.
  QTest::mouseClick(&twice->glyph(), Qt::LeftButton);
  settlePane();
  EXPECT_EQ(model->naming().voiceState(fixtures::voice(3)), twice->look().state) << "two guesses keep nothing";

  // A screen reader meets each row as one button with its words; the glyph adds nothing of its own.
  const QString press = QAccessibleActionInterface::pressAction();
  // Copied now because the last check needs the bare name after the row has changed: keeping the
  // guess must drop the question mark and the source from what is read aloud.
  const std::string adaName = ada->look().name.toStdString();
  struct Read {
    const char* row;
    SpeakerRow* shown;
    QAccessible::Role role;
    std::string name;
    QStringList actions;
  };
  // A guess is read as the name, a question mark and where it came from, so a listener hears that
  // the name is not settled. The person's own row has no actions and is plain text, not a button.
  const Read reads[] = {
      {"the person's own line: words only", own, QAccessible::StaticText, own->look().name.toStdString(), {}},
      {"a named guess: its name, a question, whence it came",
       ada,
       QAccessible::Button,
       adaName + "? " + whence,
       {press, "Name"}},
      {"two guesses", twice, QAccessible::Button, twice->look().name.toStdString() + "? Two guesses", {press, "Name"}},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.row);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(c.shown);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->role(), c.role);
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), c.name);
    EXPECT_EQ(read->text(QAccessible::Value), c.shown->look().second) << "the stats under the name are its value";
    ASSERT_NE(read->actionInterface(), nullptr);
    EXPECT_EQ(read->actionInterface()->actionNames(), c.actions);
    EXPECT_EQ(read->text(QAccessible::Description), c.actions.isEmpty() ? "" : "Choose to name this voice");
    EXPECT_EQ(read->childCount(), 0) << "one element: its badge, name, glyph and bar are not read apart";
  }
  // Each step asks rowOf again, since choosing or naming may have replaced the row. The press
  // action is a switch: the first press chooses voice 2 and the second clears the choice.
  QAccessible::queryAccessibleInterface(rowOf(2))->actionInterface()->doAction(press);
  settlePane();
  EXPECT_EQ(model->naming().selectedVoice.get(), fixtures::voice(2)) << "pressing chooses the speaker";
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(rowOf(2))->state().selected);
  QAccessible::queryAccessibleInterface(rowOf(2))->actionInterface()->doAction(press);
  settlePane();
  EXPECT_EQ(model->naming().selectedVoice.get(), std::nullopt) << "pressing again lets it go, unlike a click";
  QAccessible::queryAccessibleInterface(rowOf(2))->actionInterface()->doAction("Name");
  settlePane();
  EXPECT_EQ(model->namingField().editingVoice.get(), fixtures::voice(2)) << "the Name action opens naming";
  // Naming is closed before the glyph is tried, so that the confirmation below comes from the
  // click and not from an open draft.
  model->namingField().cancelNaming();
  settlePane();

  QTest::mouseClick(&rowOf(2)->glyph(), Qt::LeftButton);
  settlePane();
  EXPECT_EQ(model->naming().voiceState(fixtures::voice(2)), VoiceState{VoiceState::Confirmed{}})
      << "a click on the glyph keeps the guessed name";
  EXPECT_FALSE(rowOf(2)->glyph().isVisibleTo(rowOf(2))) << "a kept name has no glyph";
  EXPECT_EQ(QAccessible::queryAccessibleInterface(rowOf(2))->text(QAccessible::Name).toStdString(), adaName);
}

// Initials come from two words at most here: "ß" and "Ö" give "SSÖ", the accented "e" and "s" give
// an accented "E" and "S", and the single word "jo" gives just "J".
TEST_F(FactsPaneBehaviour, InvitedPeopleWearTheirInitialsUpperCasedInFull) {
  // ß has no capital of its own: upper-cased in full it is SS. A letter and its accent stay one.
  const std::vector<std::string> invited{"\u00dfara \u00d6berg", "e\u0301mile stra\u00dfe", "jo"};
  addRecord(1, "Weekly sync", meeting());
  for (const auto& name : invited) {
    PersonRow person;
    // Ids made from the name keep the three people apart, and the link's id is made in turn from
    // the person's.
    person.id = base::UUID::nameBased(base::UUID{}, name);
    person.name = name;
    app->personRows.push_back(person);
    RecordPersonLink link;
    link.id = base::UUID::nameBased(person.id, "attendee");
    link.recordID = recordID(1);
    link.personID = person.id;
    link.role = RecordPersonLink::Role::attendee;
    app->personLinks.push_back(link);
  }
  model->openRecord().select(recordID(1));
  showPane();
  // A row holds more than one label, so the texts are gathered under the row's accessible name and
  // the initials need only be one of them.
  std::map<std::string, std::vector<std::string>> shown;
  for (const auto* row : pane->findChildren<QWidget*>("library.speakers.attendee"))
    for (const auto* label : row->findChildren<QLabel*>())
      shown[row->accessibleName().toStdString()].push_back(label->text().toStdString());
  struct Case {
    std::string name, initials;
  };
  for (const auto& c :
       std::vector<Case>{{"\u00dfara \u00d6berg", "SS\u00d6"}, {"e\u0301mile stra\u00dfe", "E\u0301S"}, {"jo", "J"}}) {
    ASSERT_TRUE(shown.contains(c.name)) << c.name;
    EXPECT_TRUE(std::ranges::count(shown[c.name], c.initials))
        << c.name << " wears " << ::testing::PrintToString(shown[c.name]);
  }
  writeScreenshot(pane->grab().toImage(), "facts-pane-attendee-initials");
}

TEST_F(FactsPaneBehaviour, SeveralRecordsOrNoneShowOneLineUnderTheStrip) {
  addRecord(1, "Weekly sync", meeting());
  addRecord(2, "Planning", meeting());
  model->openRecord().selectRecords({recordID(1), recordID(2)});
  showPane();
  // The cast gives null when the pane holds any other view, so it also checks that the record's
  // facts have made way for the single line.
  auto* line = dynamic_cast<FactsPaneLine*>(pane->content());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->words().toStdString(), "2 records selected");
  EXPECT_TRUE(partsOf(*pane).tabStrip().isVisible());
  // Selecting nothing clears the selection of several records too. The line is fetched again
  // because the pane may have put in a new one.
  model->openRecord().select(std::nullopt);
  settlePane();
  line = dynamic_cast<FactsPaneLine*>(pane->content());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->words().toStdString(), english().words(L10n::factsPaneNoRecord));
}

TEST_F(FactsPaneBehaviour, TheHowItWasRecordedSectionOpensForItsRecordAlone) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  // The opened record is copied, given a microphone stretch and one image, and put back before the
  // pane is built, so the section has two things to sum up: "Microphone and Images".
  auto open = *model->open();
  open.microphoneStretches = {{65, std::nullopt}};
  open.images = {RecordingDetails::Image{}};
  model->setOpen(open);
  showPane();
  auto* header = pane->findChild<QPushButton*>("library.facts.howRecorded");
  ASSERT_NE(header, nullptr);
  auto* summary = pane->findChild<QLabel*>("library.facts.howRecorded.summary");
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->text().toStdString(), "Microphone and Images");
  header->click();
  settlePane();
  // The click puts this record's id into the shared set, and an opened section drops its summary
  // because the details themselves are now shown.
  EXPECT_TRUE(recordingOpen.contains(recordID(1)));
  EXPECT_EQ(pane->findChild<QLabel*>("library.facts.howRecorded.summary"), nullptr);
  auto* microphone = pane->findChild<QWidget*>("library.factsPane.microphone");
  ASSERT_NE(microphone, nullptr);
  EXPECT_TRUE(microphone->isVisible());
  // Each fact that fits on one line takes one line: no blank line under a long one-line value.
  auto* when = pane->findChild<QWidget*>("library.facts.whenAndHowLong");
  ASSERT_NE(when, nullptr);
  for (auto* row : when->findChildren<FactRow*>()) {
    const auto values = row->findChildren<QLabel*>();
    ASSERT_EQ(values.size(), 2);
    const int line = values.back()->fontMetrics().height();
    // The value fits if it is narrower than what the row leaves after the name label and 10 pixels
    // of space. In a row of 240 with a label of 70, that is anything under 160.
    const bool fits =
        values.back()->fontMetrics().horizontalAdvance(row->value()) < row->width() - values.front()->width() - 10;
    if (fits) {
      // One and a half lines is the dividing mark: with lines of 16 pixels the row must stay under
      // 24, while a second line would need at least 32.
      EXPECT_LT(row->height(), line * 3 / 2) << row->value().toStdString() << " takes more than its one line";
    }
  }
  writeScreenshot(pane->grab().toImage(), "facts-pane-facts");
}

// A record made on another computer: its audio and screen video are on the service, and the copy
// of its camera video here could not be read. Each block's button fetches its own kind; audio by
// playing, which fetches it first.
TEST_F(FactsPaneBehaviour, EachRecordingBlockFetchesItsOwnKindFromTheService) {
  // This fetch answers only when the test tells it to, which holds the state while a file is
  // coming still long enough to be checked.
  auto fetch = std::make_shared<library::GatedRecordingFetch>();
  app->fetch = fetch;
  addRecord(1, "Weekly sync", meeting());
  auto file = [](SyncObjectKind kind, const char* name, RecordingFileState state) {
    RecordingFileRow row;
    // The id is made from the file's name, so the loop below can work out which id a fetch should
    // carry.
    row.id = base::UUID::nameBased(recordID(1), name);
    row.recordID = recordID(1);
    row.kind = kind;
    row.fileName = name;
    row.objectSize = 4000;
    row.state = state;
    return row;
  };
  app->fileRows = {file(SyncObjectKind::audio, "microphone.caf", RecordingFileState::onService),
                   file(SyncObjectKind::screen, "screen.mp4", RecordingFileState::onService),
                   file(SyncObjectKind::camera, "camera.mp4", RecordingFileState::unreadable)};
  // The version goes up together with the rows, so the new list is told apart from the one before
  // it.
  ++app->fileRowsVersion;
  model->openRecord().select(recordID(1));
  auto open = *model->open();
  // The camera's details hold its size; the screen's hold none, so its block has no size line.
  open.screen = RecordingDetails::Screen{};
  open.camera = RecordingDetails::Camera{};
  open.camera->width = 640;
  open.camera->height = 480;
  open.camera->imagesPerSecond = 30;
  model->setOpen(open);
  // The section is opened through the shared set before the pane is built, so no click on its
  // header is needed.
  recordingOpen.insert(recordID(1));
  showPane(270, 900);
  writeScreenshot(pane->grab().toImage(), "facts-pane-recording-away");
  QStringList sizeLines;
  for (const auto* label : pane->findChildren<QLabel*>())
    if (label->isVisibleTo(pane.get()) && label->text().contains("frames a second")) sizeLines << label->text();
  // The whole list is compared, so it proves both that the camera's line is there and that the
  // screen, whose details hold no size, adds none.
  EXPECT_EQ(sizeLines, QStringList{"640 × 480 at 30 frames a second"});

  struct Case {
    const char* name;
    int block;           // its button's place among the blocks' buttons
    const char* button;  // its words
    const char* file;    // the file a fetch starts for
    bool waitsToPlay;
    // While it comes, a file merely not here waits for it; an unreadable copy still says so.
    qsizetype buttonsMeanwhile;
  };
  const Case cases[] = {
      {"the audio is fetched, to play once here", 0, "Download and Play", "microphone.caf", true, 1},
      {"the screen video is fetched", 1, "Download and Play", "screen.mp4", false, 1},
      {"the camera video's unreadable copy is fetched again", 2, "Try Again", "camera.mp4", false, 0},
  };
  // The calls pile up over the passes, so the fetch has seen i + 1 of them after this click. Each
  // pass needs the one before it to have ended, or the three buttons would not be back.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    settlePane();
    const auto buttons = pane->findChildren<QPushButton*>("library.recording.download");
    ASSERT_EQ(buttons.size(), 3) << c.name << ": one button in each block";
    EXPECT_EQ(buttons[c.block]->text().toStdString(), c.button) << c.name;
    buttons[c.block]->click();
    ASSERT_TRUE(testsupport::eventually([&] { return fetch->calls().size() == i + 1; })) << c.name;
    const auto call = fetch->calls().back();
    EXPECT_EQ(call.fileID, base::UUID::nameBased(recordID(1), c.file)) << c.name;
    EXPECT_EQ(call.reason, DownloadReason::play) << c.name;
    // Only the audio is marked to play on arrival. The later cases also show that this mark does
    // not linger from the failed audio fetch.
    EXPECT_EQ(model->openRecord().playWhenFetched.get(), c.waitsToPlay) << c.name;
    settlePane();
    // While the audio or the screen video comes, both of those blocks hide their buttons and just
    // the camera's "Try Again" is left, making 1. While the camera video itself comes, that one
    // goes too, making 0.
    EXPECT_EQ(pane->findChildren<QPushButton*>("library.recording.download").size(), c.buttonsMeanwhile) << c.name;
    if (i == 1) writeScreenshot(pane->grab().toImage(), "facts-pane-recording-fetching");
    // The fetch fails; the rows stay as they were, and each block offers its button again.
    fetch->answer(call.fileID, RecordingFetchOutcome::failed);
    // Settling is part of the waiting: the outcome reaches the model only when the main thread's
    // queue runs. The next pass may begin once no fetch is listed.
    ASSERT_TRUE(testsupport::eventually([&] {
      settle();
      return model->openRecord().recordingFetches->empty();
    })) << c.name;
  }
}

TEST_F(FactsPaneBehaviour, AScreenshotBeingReadShowsOverEveryTabButADragOverTheFacts) {
  addRecord(1, "Weekly sync", meeting());
  model->openRecord().select(recordID(1));
  showPane();
  // The outcome is set in the model directly, so no picture is dropped or read. With 2 as its
  // first number there is something to undo; with 0, as below, the line says that nothing was new
  // and offers no undo.
  model->media().screenshot.set(LibraryScreenshot{LibraryScreenshot::Added{2, 1}});
  settlePane();
  EXPECT_TRUE(partsOf(*pane).screenshotStatus().isVisibleTo(pane.get()));
  EXPECT_TRUE(partsOf(partsOf(*pane).screenshotStatus()).offersUndo());
  model->media().screenshot.set(LibraryScreenshot{LibraryScreenshot::Added{0, 3}});
  settlePane();
  EXPECT_FALSE(partsOf(partsOf(*pane).screenshotStatus()).offersUndo());
  EXPECT_EQ(partsOf(*pane).screenshotStatus().words().toStdString(), english().words(L10n::dropNothingNew));
}

}  // namespace
}  // namespace tallowmere::app::testing

namespace tallowmere::app::testing {
namespace {

// A narrow facts pane and a speaker whose marks name people with long names: the pane under the
// speaker's row is as wide as the column allows, and no fact is pushed past the pane's edge.
class NarrowSpeakerPane : public SpeakerPaneBehaviour {
 protected:
  // Calls the setup of the base fixture and skips its direct parent's, which would already have
  // added record 1 with short names and opened a wider pane. The parent's steps are repeated here
  // in the same order with other names.
  void SetUp() override {
    FactsPaneBehaviour::SetUp();
    attendees = {"Ada", "Bartholomew Featherstonehaugh-Okonkwo", "Dee"};
    // The times are those the parent uses, so the marks at 25 and 85 seconds fall on voice 3
    // again, and two names, one of them very long, compete for it.
    marks = {{"Ada", 3}, {"Bartholomew Featherstonehaugh-Okonkwo", 25}, {"Dee", 85}, {"Ada", 100}};
    addRecord(1, "Weekly sync", meeting());
    writeResult(folder(1), meeting());
    model->openRecord().select(recordID(1));
    showPane(250, 700);
  }
};

TEST_F(NarrowSpeakerPane, NoFactIsCutAtThePanesEdgeWhileASpeakersPaneIsOpen) {
  // Voice 3 is the demanding case, as its pane has to offer the long name as a choice.
  clickRow(*rowOf(3));
  ASSERT_NE(partsOf(facts()).speakerPane(), nullptr);
  settlePane();
  // Edges are measured against the viewport, the part of the scrolling view that is really seen,
  // and not against the content, which could be wider.
  const QWidget* viewport = facts().viewport();
  const auto rows = facts().findChildren<FactRow*>();
  ASSERT_FALSE(rows.empty());
  for (const auto* row : rows) {
    // Hidden rows are passed over, since their positions need not have been laid out.
    if (!row->isVisibleTo(&facts())) continue;
    // The mapped point is one past the row's last pixel, so a value equal to the viewport's width
    // still fits: in a viewport 250 wide, a row may end at 250 but not at 251.
    const int right = row->mapTo(viewport, QPoint(row->width(), 0)).x();
    EXPECT_LE(right, viewport->width()) << row->value().toStdString() << " ends past the pane";
  }
  // The speaker's pane is measured in the same way as the rows, because a pane that is too wide
  // would stretch the column and take the facts with it.
  const int paneRight =
      partsOf(facts()).speakerPane()->mapTo(viewport, QPoint(partsOf(facts()).speakerPane()->width(), 0)).x();
  EXPECT_LE(paneRight, viewport->width()) << "the speaker's pane keeps to the column";
  writeScreenshot(pane->grab().toImage(), "facts-pane-narrow-speaker-pane");
}

}  // namespace
}  // namespace tallowmere::app::testing
