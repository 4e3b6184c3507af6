#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/FactsPane/FactViews.hpp"
#include "app/FactsPane/FactsPane.hpp"
#include "app/FactsPane/FactsPaneTabStrip.hpp"
#include "app/FactsPane/RecordFactsView.hpp"
#include "app/FactsPane/ScreenshotStatusView.hpp"
#include "app/FactsPane/SpeakerRow.hpp"
#include "app/Record/CopyLineView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/Naming/SpeakerNameField.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "core/Library/tests/GatedRecordingFetch.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Store/PersonRow.hpp"
#include "core/Store/RecordPersonLink.hpp"
#include "core/Store/RecordingFileRow.hpp"
#include "testsupport/Eventually.hpp"

// The facts pane over the real library model with records on disk (the record view's fixture).
namespace tallowmere::app::testing {
namespace {

class FactsPaneBehaviour : public RecordViewTest {
 protected:
  void TearDown() override {
    pane.reset();
    RecordViewTest::TearDown();
  }

  FactsPane& showPane(int width = 270, int height = 700) {
    FactsPane::Acts acts;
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
  void settlePane() {
    settle();
    pane->refresh();
    settle();
  }
  void key(QWidget& target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
    settlePane();
  }
  // The values of the fact rows now shown, in order.
  std::vector<std::string> factValues() const {
    std::vector<std::string> values;
    for (const auto* row : pane->findChildren<FactRow*>())
      if (row->isVisibleTo(pane.get())) values.push_back(row->value().toStdString());
    return values;
  }

  std::unique_ptr<FactsPane> pane;
  std::set<base::UUID> recordingOpen;
  std::vector<base::UUID> resetAsked;
  std::vector<std::filesystem::path> revealed;
};

// The copy line lives in the facts (no longer in the record's heading).
TEST_F(FactsPaneBehaviour, TheOpenRecordsWrittenCopyIsShownInItsFolder) {
  app->copyFolder = root / "Meeting notes";
  copyState = RecordRow::CopyState::written;
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  showPane();
  auto* line = pane->findChild<CopyLineView*>();
  ASSERT_TRUE(line && line->isVisible());
  EXPECT_EQ(line->wordsLabel().text().toStdString(), "Markdown copy written to Meeting notes");
  line->link().click();
  EXPECT_EQ(revealed, std::vector<std::filesystem::path>{root / "Meeting notes" / "Weekly sync.md"});
  writeScreenshot(pane->grab().toImage(), "facts-pane-copy-line");

  app->copyFolder.reset();
  model->select(std::nullopt);
  model->select(recordID(1));
  settlePane();
  line = pane->findChild<CopyLineView*>();
  ASSERT_TRUE(line);
  EXPECT_EQ(line->wordsLabel().text().toStdString(), "The copies folder cannot be reached.");
  EXPECT_FALSE(line->link().isVisible());
}

TEST_F(FactsPaneBehaviour, ArrowsOnTheTabStripAskForTheNeighbourInBothDirections) {
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  auto& strip = showPane().tabStrip();
  ASSERT_EQ(pane->tab(), FactsPaneTab::facts);
  struct Step {
    Qt::Key key;
    Qt::LayoutDirection direction;
    FactsPaneTab then;
  };
  const std::vector<Step> steps{
      {Qt::Key_Left, Qt::LeftToRight, FactsPaneTab::facts},     // held at the first tab
      {Qt::Key_Right, Qt::LeftToRight, FactsPaneTab::images},
      {Qt::Key_Right, Qt::LeftToRight, FactsPaneTab::history},
      {Qt::Key_Right, Qt::LeftToRight, FactsPaneTab::history},  // and at the last
      {Qt::Key_Right, Qt::RightToLeft, FactsPaneTab::images},   // mirrored
      {Qt::Key_Left, Qt::RightToLeft, FactsPaneTab::history},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    strip.setLayoutDirection(steps[i].direction);
    key(strip, steps[i].key);
    EXPECT_EQ(pane->tab(), steps[i].then) << i;
  }
  // The images tab is the stored view; history left it so.
  EXPECT_EQ(model->factsPaneView.get(), FactsPaneView::images);
  strip.setLayoutDirection(Qt::RightToLeft);
  EXPECT_GT(strip.third(0).left(), strip.third(2).left());
}

TEST_F(FactsPaneBehaviour, AssistiveTechnologyFindsARadioGroupWhoseButtonsChooseTabs) {
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  auto& strip = showPane().tabStrip();
  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&strip);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->text(QAccessible::Name).toStdString(), english().words(L10n::factsPaneViewPicker));
  ASSERT_EQ(group->childCount(), 3);
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) {
    auto* radio = group->child(i);
    EXPECT_EQ(radio->role(), QAccessible::RadioButton);
    EXPECT_EQ(radio->state().checked, i == 0) << i;
    EXPECT_EQ(radio->parent(), group);
    names.push_back(radio->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{english().words(L10n::factsTab), english().words(L10n::factsPaneImages),
                                             english().words(L10n::historyTab)}));
  const QRect middle = group->child(1)->rect();
  EXPECT_EQ(group->childAt(middle.center().x(), middle.center().y()), group->child(1));
  group->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  settlePane();
  EXPECT_EQ(pane->tab(), FactsPaneTab::history);
  EXPECT_TRUE(group->child(2)->state().checked);
}

TEST_F(FactsPaneBehaviour, HistoryGivesWayWhenAVoiceIsChosen) {
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  auto& strip = showPane().tabStrip();
  strip.choose(2);
  settlePane();
  ASSERT_EQ(pane->tab(), FactsPaneTab::history);
  EXPECT_EQ(pane->content()->objectName(), "library.history");
  model->selectSpeaker(std::nullopt);
  settlePane();
  EXPECT_EQ(pane->tab(), FactsPaneTab::history);
  model->selectSpeaker(model->speakerLines().front().id());
  settlePane();
  EXPECT_EQ(pane->tab(), FactsPaneTab::facts);
}

// Two computers changed the record at once: the history tells this computer's edit that lost to
// a newer one, and another computer's that lost to this one, each with where its version is kept.
TEST_F(FactsPaneBehaviour, HistoryTellsWhichEditsSyncReplacedAndWhereTheirCopiesAre) {
  addRecord(1, "Weekly sync", meeting());
  const std::string thisDevice = app->env.identifiers.deviceID.text();
  std::string lower = thisDevice;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::string lost = "details.conflict-" + lower + "-20260304T100000Z.json";
  const std::string kept = "record-transcript.conflict-ffeeddcc-0000-4000-8000-000000000002-20260304T110000Z.json";
  for (const auto& name : {lost, kept}) std::ofstream(folder(1) / name) << "{}";
  model->select(recordID(1));
  showPane().tabStrip().choose(2);
  settlePane();
  ASSERT_EQ(pane->tab(), FactsPaneTab::history);
  std::vector<std::string> events;
  for (auto* event : pane->content()->findChildren<QWidget*>("library.history.event"))
    events.push_back(event->accessibleName().toStdString());
  ASSERT_EQ(events.size(), 4u);
  EXPECT_NE(events[2].find("A newer change from another computer replaced this computer’s edit of the title and "
                           "details. This computer’s version is kept as “" + lost + "” in the record’s folder."),
            std::string::npos)
      << events[2];
  EXPECT_NE(events[3].find("An older change to the transcript from another computer did not replace this computer’s "
                           "edit. It is kept as “" + kept + "” in the record’s folder."),
            std::string::npos)
      << events[3];
  writeScreenshot(pane->grab().toImage(), "facts-pane-history-conflicts");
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
  int n = 1;
  for (const auto& c : cases) {
    addRecord(n, c.name, meeting(), 300, c.state);
    model->select(recordID(n));
    showPane();
    const auto values = factValues();
    ASSERT_GE(values.size(), 2u) << c.name;
    EXPECT_EQ(values[1], "5 minutes") << c.name;
    const bool voices = std::ranges::any_of(values, [](const std::string& v) {
      return v == english().words(L10n::allVoicesNamed) || v.find("name") != std::string::npos;
    });
    EXPECT_EQ(voices, c.voicesRow) << c.name;
    ++n;
  }
}

TEST_F(FactsPaneBehaviour, TheSpeakersListTakesArrowsReturnAndTyping) {
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  showPane();
  auto* facts = pane->facts();
  ASSERT_NE(facts, nullptr);
  auto& list = facts->speakersList();
  const auto& lines = model->speakerLines();
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(facts->speakerRows().size(), 3u);
  key(list, Qt::Key_Up);
  EXPECT_EQ(model->selectedVoice.get(), lines[0].id());
  key(list, Qt::Key_Down);
  EXPECT_EQ(model->selectedVoice.get(), lines[1].id());
  EXPECT_TRUE(facts->speakerRows()[1]->look().selected);
  EXPECT_FALSE(facts->speakerRows()[0]->look().selected);
  // A letter with Control held is not the list's; a plain one starts naming with it.
  key(list, Qt::Key_B, Qt::ControlModifier, "b");
  EXPECT_FALSE(model->editingVoice.get());
  const auto second = model->selectedVoice.get();
  if (model->isUserVoice(*second)) key(list, Qt::Key_Down);
  key(list, Qt::Key_B, Qt::ShiftModifier, "B");
  ASSERT_TRUE(model->editingVoice.get());
  EXPECT_EQ(model->draft.get(), "B");
  EXPECT_TRUE(model->namingInSpeakersView.get());
  EXPECT_TRUE(facts->field().isVisible());
  // While a name is edited the arrows go on to the window.
  const auto before = model->selectedVoice.get();
  key(list, Qt::Key_Down);
  EXPECT_EQ(model->selectedVoice.get(), before);
  writeScreenshot(pane->grab().toImage(), "facts-pane-naming");
}

TEST_F(FactsPaneBehaviour, InvitedPeopleWearTheirInitialsUpperCasedInFull) {
  // ß has no capital of its own: upper-cased in full it is SS. A letter and its accent stay one.
  const std::vector<std::string> invited{"\u00dfara \u00d6berg", "e\u0301mile stra\u00dfe", "jo"};
  addRecord(1, "Weekly sync", meeting());
  for (const auto& name : invited) {
    PersonRow person;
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
  model->select(recordID(1));
  showPane();
  std::map<std::string, std::vector<std::string>> shown;
  for (const auto* row : pane->findChildren<QWidget*>("library.speakers.attendee"))
    for (const auto* label : row->findChildren<QLabel*>())
      shown[row->accessibleName().toStdString()].push_back(label->text().toStdString());
  struct Case {
    std::string name, initials;
  };
  for (const auto& c : std::vector<Case>{{"\u00dfara \u00d6berg", "SS\u00d6"},
                                         {"e\u0301mile stra\u00dfe", "E\u0301S"},
                                         {"jo", "J"}}) {
    ASSERT_TRUE(shown.contains(c.name)) << c.name;
    EXPECT_TRUE(std::ranges::count(shown[c.name], c.initials)) << c.name << " wears " << ::testing::PrintToString(shown[c.name]);
  }
  writeScreenshot(pane->grab().toImage(), "facts-pane-attendee-initials");
}

TEST_F(FactsPaneBehaviour, SeveralRecordsOrNoneShowOneLineUnderTheStrip) {
  addRecord(1, "Weekly sync", meeting());
  addRecord(2, "Planning", meeting());
  model->selectRecords({recordID(1), recordID(2)});
  showPane();
  auto* line = dynamic_cast<FactsPaneLine*>(pane->content());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->words().toStdString(), "2 records selected");
  EXPECT_TRUE(pane->tabStrip().isVisible());
  model->select(std::nullopt);
  settlePane();
  line = dynamic_cast<FactsPaneLine*>(pane->content());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->words().toStdString(), english().words(L10n::factsPaneNoRecord));
}

TEST_F(FactsPaneBehaviour, TheHowItWasRecordedSectionOpensForItsRecordAlone) {
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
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
  EXPECT_TRUE(recordingOpen.contains(recordID(1)));
  EXPECT_EQ(pane->findChild<QLabel*>("library.facts.howRecorded.summary"), nullptr);
  auto* microphone = pane->findChild<QWidget*>("library.factsPane.microphone");
  ASSERT_NE(microphone, nullptr);
  EXPECT_TRUE(microphone->isVisible());
  writeScreenshot(pane->grab().toImage(), "facts-pane-facts");
}

// A record made on another computer: its audio and screen video are on the service, and the copy
// of its camera video here could not be read. Each block's button fetches its own kind; audio by
// playing, which fetches it first.
TEST_F(FactsPaneBehaviour, EachRecordingBlockFetchesItsOwnKindFromTheService) {
  auto fetch = std::make_shared<library::GatedRecordingFetch>();
  app->fetch = fetch;
  addRecord(1, "Weekly sync", meeting());
  auto file = [](SyncObjectKind kind, const char* name, RecordingFileState state) {
    RecordingFileRow row;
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
  ++app->fileRowsVersion;
  model->select(recordID(1));
  auto open = *model->open();
  // The camera's details hold its size; the screen's hold none, so its block has no size line.
  open.screen = RecordingDetails::Screen{};
  open.camera = RecordingDetails::Camera{};
  open.camera->width = 640;
  open.camera->height = 480;
  open.camera->imagesPerSecond = 30;
  model->setOpen(open);
  recordingOpen.insert(recordID(1));
  showPane(270, 900);
  writeScreenshot(pane->grab().toImage(), "facts-pane-recording-away");
  QStringList sizeLines;
  for (const auto* label : pane->findChildren<QLabel*>())
    if (label->isVisibleTo(pane.get()) && label->text().contains("frames a second")) sizeLines << label->text();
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
    EXPECT_EQ(model->playWhenFetched.get(), c.waitsToPlay) << c.name;
    settlePane();
    EXPECT_EQ(pane->findChildren<QPushButton*>("library.recording.download").size(), c.buttonsMeanwhile) << c.name;
    if (i == 1) writeScreenshot(pane->grab().toImage(), "facts-pane-recording-fetching");
    // The fetch fails; the rows stay as they were, and each block offers its button again.
    fetch->answer(call.fileID, RecordingFetchOutcome::failed);
    ASSERT_TRUE(testsupport::eventually([&] {
      settle();
      return model->recordingFetches->empty();
    })) << c.name;
  }
}

TEST_F(FactsPaneBehaviour, AScreenshotBeingReadShowsOverEveryTabButADragOverTheFacts) {
  addRecord(1, "Weekly sync", meeting());
  model->select(recordID(1));
  showPane();
  model->screenshot.set(LibraryScreenshot{LibraryScreenshot::Added{2, 1}});
  settlePane();
  EXPECT_TRUE(pane->screenshotStatus().isVisibleTo(pane.get()));
  EXPECT_TRUE(pane->screenshotStatus().offersUndo());
  model->screenshot.set(LibraryScreenshot{LibraryScreenshot::Added{0, 3}});
  settlePane();
  EXPECT_FALSE(pane->screenshotStatus().offersUndo());
  EXPECT_EQ(pane->screenshotStatus().words().toStdString(), english().words(L10n::dropNothingNew));
}

}  // namespace
}  // namespace tallowmere::app::testing
