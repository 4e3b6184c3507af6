/*
 * Carries out in the library window what a person does to records: opening, deleting, playing,
 * naming, undoing, searching, importing, pasting and viewing them on the web. The fixture writes a
 * details file into a folder for each of four records and gives the window matching rows, so a
 * test can compare the model, the widgets and the files after an act. Input goes in as Qt key and
 * mouse events, menu commands or clicks on buttons, and settle() lets the results reach the
 * window. Where cases would disturb one another's files or actions, the loop tears the fixture
 * down and sets it up again.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <stdexcept>
#include <variant>

#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/LibraryImports.hpp"
#include "app/Library/LibraryWindowKeys.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordRowDelegate.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/RecordRowPill.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryViewParts.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/UI/tests/ScopedEnvironment.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/tests/GatedRecordingFetch.hpp"
#include "core/Localization/Keys.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::app::testing {
namespace {

// Four records, each in a folder of its own inside the recordings folder with its details file,
// so opening, renaming and deleting work on real files.
class LibraryWindowActsTest : public LibraryWindowTest {
 protected:
  // Leaves the rows in `snapshot` and opens no window yet, so a test can still change a row's
  // state or files before it calls openWithMenu().
  void SetUp() override {
    LibraryWindowTest::SetUp();
    // The third title is empty on purpose: questions about that record must call it "Untitled".
    const char* titles[] = {"Design review", "Stand-up", "", "Board prep"};
    std::vector<RecordRow> records;
    for (int n = 1; n <= 4; ++n) {
      // The day is 18 minus the number, so record 1 is of 17 December and record 4 of 14 December.
      // Newest first is therefore the order 1, 2, 3, 4, which the arrow key and row index checks
      // count on.
      auto row = fixtureRecord(n, ("2026-12-1" + std::to_string(8 - n) + "T10:00:00.000+01:00").c_str(), titles[n - 1]);
      row.folderPath = folder(n).string();
      std::filesystem::create_directories(folder(n));
      RecordingDetails details;
      // The details file repeats the row's id, title, start and length, so what is read from disk
      // agrees with what the list shows.
      details.id = row.id;
      details.title = row.title;
      details.startedAt = row.startedAt;
      details.length = Seconds(row.length);
      EXPECT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
      records.push_back(row);
    }
    // Kept as the source of later changes: a test edits an entry here and publishes the whole
    // vector again.
    snapshot = records;
  }

  // Passes `snapshot` as it stands at the call. Later edits to it reach the window through
  // publish().
  LibraryWindow& openWithMenu(LibraryActions actions = {}) {
    return LibraryWindowTest::openWithMenu(snapshot, std::move(actions));
  }

  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Record " + std::to_string(n)); }
  // Where a deleted record must turn up: the trash of the test's own home folder, under the name
  // the folder had.
  std::filesystem::path trashed(int n) const {
    return root / "home" / "Trash" / "files" / ("Record " + std::to_string(n));
  }
  // An unreadable details file gives an empty title, the same as record 3 has, so compare with a
  // title that is not empty.
  std::string titleOnDisk(int n) const { return DetailsStore::read(folder(n)).value_or(RecordingDetails{}).title; }

  // Asks the list model where the record stands, since entries other than records can take up rows
  // too. The click goes to the viewport, where an item view receives its mouse events.
  void click(int record, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    auto& list = partsOf(*window).list();
    const QRect row =
        list.visualRect(partsOf(*window).listModel().index(partsOf(*window).listModel().indexOf(recordID(record))));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, row.center());
    settle();
  }
  // Null while no question is up, so tests wait for it to exist and to be visible before they read
  // its labels.
  DestructiveQuestionSheet* question() const { return partsOf(*window).questions().shown(); }
  // Counts the record_opened events for this one record, so a record opened twice by a single
  // click would be noticed.
  int opened(const base::UUID& id) const {
    int count = 0;
    for (const auto& event : events())
      if (event.name == "record_opened" && base::UUID::fromText(*event.properties.at("recordID").string()) == id)
        ++count;
    return count;
  }

  std::vector<RecordRow> snapshot;
};

// Goes through the ways a selection changes: a plain click replaces it, the arrow moves it, Ctrl
// adds to it. The middle page follows, showing the record for one and a page of its own for
// several.
TEST_F(LibraryWindowActsTest, AClickOrAnArrowOpensOneRecordAndSeveralSelectedOpenNone) {
  auto& w = openWithMenu();
  click(2);
  ASSERT_TRUE(model->open());
  EXPECT_EQ(model->open()->id, recordID(2));
  EXPECT_EQ(partsOf(w).middlePage()->objectName(), "library.page.record");
  EXPECT_EQ(opened(recordID(2)), 1) << "opened from the list";

  // Record 2 is selected, so Down lands on record 3, the next older one.
  QTest::keyClick(&partsOf(w).list(), Qt::Key_Down);
  settle();
  ASSERT_TRUE(model->open());
  EXPECT_EQ(model->open()->id, recordID(3));

  // Record 3 stays selected and record 1 joins it; with two selected, no record counts as open.
  click(1, Qt::ControlModifier);
  EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(1), recordID(3)}));
  EXPECT_FALSE(model->open());
  EXPECT_EQ(partsOf(w).middlePage()->objectName(), "library.page.several");

  // A plain click drops the other two and opens its own record again.
  click(4);
  EXPECT_EQ(model->openRecord().selectedRecords.get(), std::set{recordID(4)});
  EXPECT_EQ(model->open()->id, recordID(4));
}

// Each case asks in its own way, from the menu, a row's menu or the Delete key, then checks the
// question's words, presses one of its two buttons and looks at the folders on disk.
TEST_F(LibraryWindowActsTest, DeletingAsksFirstAndOnlyTheActMovesTheRecordsToTheTrash) {
  struct Case {
    std::string asked;
    std::function<void()> ask;
    bool act;
    std::string title, message;
    std::set<int> trashed;
  };
  const std::vector<Case> cases = {
      {"the open record, from the menu, cancelled",
       [this] {
         click(2);
         command("deleteRecord")->trigger();
       },
       false,
       "Delete “Stand-up”?",
       "The recording and its transcript are deleted.",
       {}},
      {"the open record, from the menu",
       [this] {
         click(2);
         command("deleteRecord")->trigger();
       },
       true,
       "Delete “Stand-up”?",
       "The recording and its transcript are deleted.",
       {2}},
      {"an untitled record, from its row's menu, while another is open: it is shown first",
       [this] {
         click(1);
         const auto& rows = model->records().rows();
         const auto row =
             std::find_if(rows.begin(), rows.end(), [](const LibraryRow& r) { return r.id == recordID(3); });
         // The row's menu is built directly, without opening it on screen. Deleting is expected to
         // be its last item, so an item added after it would make this case press the wrong one.
         const auto items = RecordRowMenu::items(*row, {recordID(1)}, partsOf(*window).actions());
         items.back().act();
         EXPECT_EQ(model->open()->id, recordID(3));
       },
       true,
       "Delete “Untitled”?",
       "The recording and its transcript are deleted.",
       {3}},
      {"the open record whose Markdown copy stays in its folder",
       [this] {
         // The message names the copy folder by its last part, "Transcripts". It needs both a
         // folder set and a copy marked as written on the row.
         app->copyFolder = root / "Transcripts";
         snapshot[1].markdownState = RecordRow::CopyState::written;
         publish(snapshot);
         click(2);
         command("deleteRecord")->trigger();
       },
       true,
       "Delete “Stand-up”?",
       "The recording and its transcript are deleted; the Markdown copy in Transcripts stays.",
       {2}},
      {"two selected, one with a Markdown copy",
       [this] {
         // One written copy among the selected records is enough for the sentence about Markdown
         // copies, which for several records names no folder.
         app->copyFolder = root / "Transcripts";
         snapshot[3].markdownState = RecordRow::CopyState::written;
         snapshot[0].markdownState = RecordRow::CopyState::waiting;  // none written yet: nothing stays
         publish(snapshot);
         click(1);
         click(4, Qt::ControlModifier);
         command("deleteRecord")->trigger();
       },
       true,
       "Delete 2 records?",
       "The recordings and transcripts of 2 records are deleted. Markdown copies stay where they are.",
       {1, 4}},
      {"three selected, from the menu",
       [this] {
         click(1);
         click(2, Qt::ControlModifier);
         click(4, Qt::ControlModifier);
         command("deleteRecord")->trigger();
       },
       true,
       "Delete 3 records?",
       "The recordings and transcripts of 3 records are deleted.",
       {1, 2, 4}},
      {"two selected, with the Delete key in the list",
       [this] {
         // With the list focused by the clicks, the Delete key must ask the same question as the
         // menu's command.
         click(1);
         click(4, Qt::ControlModifier);
         QTest::keyClick(&partsOf(*window).list(), Qt::Key_Delete);
       },
       true,
       "Delete 2 records?",
       "The recordings and transcripts of 2 records are deleted.",
       {1, 4}},
      {"the open record, with the Delete key in the list",
       [this] {
         click(2);
         QTest::keyClick(&partsOf(*window).list(), Qt::Key_Delete);
       },
       true,
       "Delete “Stand-up”?",
       "The recording and its transcript are deleted.",
       {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    // Every case gets four fresh records on disk, as the one before may have moved some to the
    // trash. The first round takes down what the framework set up, and the framework takes down
    // the last round's.
    TearDown();
    SetUp();
    openWithMenu();
    c.ask();
    // The question need not be on screen when the command returns, and its labels can be read only
    // once it exists.
    ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
    EXPECT_EQ(question()->findChild<QLabel*>("question.title")->text().toStdString(), c.title);
    EXPECT_EQ(question()->findChild<QLabel*>("question.message")->text().toStdString(), c.message);
    (c.act ? partsOf(*question()).actButton() : question()->cancelButton())->click();
    settle();
    // All four records are checked both ways, so this catches a folder that vanished without
    // reaching the trash as well as a record that nobody asked to delete.
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(std::filesystem::exists(trashed(n)), c.trashed.contains(n));
      EXPECT_EQ(std::filesystem::exists(folder(n)), !c.trashed.contains(n));
    }
  }
}

// Follows the question from its words to the files: the space it promises to free, the one video
// it may remove, and the notice when the removal fails. The other record's video is watched in
// every case.
TEST_F(LibraryWindowActsTest, RemovingARecordsVideoAsksWithTheSpaceItFreesAndSaysWhenItFails) {
  // Record 2 has a screen video, record 3 only a camera video, each a real file in its folder.
  auto video = [this](int n, const char* name) {
    std::ofstream(folder(n) / name) << std::string(2048, 'v');
    return folder(n) / name;
  };
  struct Case {
    std::string asked;
    std::function<void()> ask;
    // Runs between the question appearing and its button being pressed, to change the world under
    // an open question. Most cases leave it empty.
    std::function<void()> meanwhile;
    bool act;
    std::string title, message, notice;
    bool screenGone, cameraGone;
  };
  // Formatted by the program's own function in the test's language, so the expected sentence
  // follows the number format in use and writes none of it by hand.
  const std::string freed = DisplayFormats::bytes(2048, english().locale());
  const std::vector<Case> cases = {
      {"the open record's screen video, from the menu, cancelled",
       [this] { command("removeScreenRecording")->trigger(); },
       {},
       false,
       "Remove the screen recording?",
       "This frees " + freed + ". The audio and transcript stay.",
       "",
       false,
       false},
      {"the open record's screen video, from the menu",
       [this] { command("removeScreenRecording")->trigger(); },
       {},
       true,
       "Remove the screen recording?",
       "This frees " + freed + ". The audio and transcript stay.",
       "",
       true,
       false},
      {"a camera video from its row's menu while another record is open: shown first, no screen beside it",
       [this] {
         const auto& rows = model->records().rows();
         const auto row =
             std::find_if(rows.begin(), rows.end(), [](const LibraryRow& r) { return r.id == recordID(3); });
         // The item is found by the key of its words and not by its place, so items added to the
         // menu do not matter. Record 1 or 2 may be open here; the act must show record 3 first.
         for (const auto& item : RecordRowMenu::items(*row, model->openRecord().selectedRecords.get(),
                                                      partsOf(*window).actions(), partsOf(*window).list().rowActs))
           if (item.words.literal == L10n::cameraRemove.literal) item.act();
         EXPECT_EQ(model->open()->id, recordID(3));
       },
       {},
       true,
       "Remove the camera recording?",
       "This frees " + freed + ". The audio and transcript stay.",
       "",
       false,
       true},
      {"the folder goes out of reach while the question is up: a notice says the video stays",
       [this] { command("removeScreenRecording")->trigger(); },
       [this] {
         // The file itself is still on disk. Only the row says that the folder is unreachable, and
         // that alone must make the removal fail and leave the video.
         snapshot[1].availability = RecordRow::Availability::unreachable;
         publish(snapshot);
       },
       true, "Remove the screen recording?", "This frees " + freed + ". The audio and transcript stay.",
       "The screen recording could not be removed.", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TearDown();
    SetUp();
    // The flags and files are set after SetUp() and before the window opens, so the first rows it
    // gets already tell of the videos.
    snapshot[1].hasVideo = true;
    snapshot[2].hasCameraVideo = true;
    const auto screen = video(2, "screen.mp4"), camera = video(3, "camera.mp4");
    openWithMenu();
    // The command is hidden, not just disabled, for a record without that kind of video. Record 2
    // must offer the screen's command and not the camera's.
    click(1);
    EXPECT_FALSE(command("removeScreenRecording")->isVisible()) << "record 1 has no video";
    click(2);
    EXPECT_TRUE(command("removeScreenRecording")->isVisible());
    EXPECT_TRUE(command("removeScreenRecording")->isEnabled());
    EXPECT_FALSE(command("removeCameraRecording")->isVisible());
    c.ask();
    ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
    EXPECT_EQ(question()->findChild<QLabel*>("question.title")->text().toStdString(), c.title);
    EXPECT_EQ(question()->findChild<QLabel*>("question.message")->text().toStdString(), c.message);
    // Before the answer, never before the question: a folder already out of reach could have kept
    // the question from being asked.
    if (c.meanwhile) c.meanwhile();
    (c.act ? partsOf(*question()).actButton() : question()->cancelButton())->click();
    settle();
    EXPECT_EQ(std::filesystem::exists(screen), !c.screenGone);
    EXPECT_EQ(std::filesystem::exists(camera), !c.cameraGone);
    auto* notice = partsOf(*window).questions().notice();
    // No notice and an empty text are treated alike, so the cases without a failure expect "".
    EXPECT_EQ(notice ? notice->text().toStdString() : "", c.notice);
  }
}

// The pill is the small group of buttons over the row under the pointer. The test checks its
// place, its buttons for rows in different states, and that a button acts on its row and not on
// the open record.
TEST_F(LibraryWindowActsTest, ThePillOfTheRowUnderThePointerOffersWhatItsStateAllowsAndActsOnThatRecord) {
  snapshot[1].state = RecordRow::State::held;  // voices wait for names
  snapshot[1].voices = 2;
  snapshot[2].state = RecordRow::State::failed;
  auto& w = openWithMenu();
  click(1);
  auto& pill = partsOf(w).list().pill();
  // Moves the pointer to the middle of a row, checks where the pill lies and what its buttons look
  // like, and returns their names in the order asked.
  auto pointAt = [&](int record) {
    const QRect row =
        partsOf(w).list().visualRect(partsOf(w).listModel().index(partsOf(w).listModel().indexOf(recordID(record))));
    QTest::mouseMove(partsOf(w).list().viewport(), row.center());
    EXPECT_TRUE(waitFor([&] { return pill.isVisible(); }));
    // Inside the row's top trailing corner, beside the row's date and title, never over them.
    EXPECT_TRUE(row.contains(pill.geometry()));
    // Both edges come from QRect::right(), so the gap to the row's trailing edge is exactly 14.
    EXPECT_EQ(pill.geometry().right(), row.right() - 14);
    auto& rows = partsOf(partsOf(w).list()).rowDelegate();
    const int index = partsOf(w).listModel().indexOf(recordID(record));
    const QRect date = rows.bodyLines(row, index, true).date;
    EXPECT_FALSE(date.isEmpty()) << "the date stays while the pointer is over the row";
    EXPECT_FALSE(date.intersects(pill.geometry()));
    // The row's words must end before the pill begins, so a long title gives way to it and does
    // not run underneath.
    EXPECT_LT(rows.wordsRight(row, true), pill.geometry().left());
    std::vector<std::string> buttons;
    // A null button means that the row does not offer it. One that is shown but disabled comes
    // back with " (off)", so the comparison tells the two apart.
    for (const char* name : {"play", "nameVoices", "export", "delete"})
      if (auto* button = pill.button(name)) {
        buttons.push_back(std::string(name) + (button->isEnabled() ? "" : " (off)"));
        // A symbol, never a letter, whether or not the desktop has an icon theme.
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_TRUE(button->text().isEmpty()) << name << " shows " << button->text().toStdString();
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
      }
    return buttons;
  };
  using Buttons = std::vector<std::string>;
  EXPECT_EQ(pointAt(2), (Buttons{"play", "nameVoices", "export", "delete"}));
  writeScreenshot(w.grab().toImage(), "library-row-pill");
  // Record 1 is still open while the pointer is on record 2, so opening record 2 proves that the
  // button used its own row.
  pill.button("nameVoices")->click();
  settle();
  EXPECT_EQ(model->open()->id, recordID(2)) << "the row's record is shown first";

  EXPECT_EQ(pointAt(3), (Buttons{"export", "delete"})) << "a failed record neither plays nor names, yet exports";
  // Record 2 is open now and the pointer is on record 3; the question must be about "Untitled",
  // the record without a title.
  pill.button("delete")->click();
  ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
  EXPECT_EQ(question()->findChild<QLabel*>("question.title")->text().toStdString(), "Delete “Untitled”?");
  question()->cancelButton()->click();
  settle();
  EXPECT_TRUE(std::filesystem::exists(folder(3)));

  EXPECT_EQ(pointAt(4), (Buttons{"play", "export", "delete"}));
  // Even a change to a title alone counts as a change of the rows. Record 4 is the row under the
  // pointer at this moment.
  snapshot[3].title = "Board prep, moved";
  publish(snapshot);
  EXPECT_FALSE(pill.isVisible()) << "a change of the rows takes the pill away until the pointer moves";
}

// The pointer rests over the list while it scrolls and meets row after row: each row sets what the
// pill's buttons show and do, and no button is made again.
TEST_F(LibraryWindowActsTest, ThePillKeepsItsButtonsFromRowToRowAndActsOnTheRowUnderThePointer) {
  // Three different states give three different sets of buttons, so passing from row to row has to
  // show some and hide others.
  snapshot[1].state = RecordRow::State::held;
  snapshot[1].voices = 2;
  snapshot[2].state = RecordRow::State::failed;
  auto& w = openWithMenu();
  auto& pill = partsOf(w).list().pill();
  // Qt sends ChildAdded to a parent when a child object is given to it, so a button made anew
  // inside the pill raises the count. Returning false lets the events go on to the pill.
  struct ChildrenMade : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::ChildAdded) ++count;
      return false;
    }
  } made;
  // Installed once the window is open, so the buttons made while it was built are not counted.
  pill.installEventFilter(&made);
  // Returns the names of the buttons offered for a row as one line, "export delete" for the failed
  // record 3.
  const auto pointAt = [&](int record) {
    const int index = partsOf(w).listModel().indexOf(recordID(record));
    QTest::mouseMove(partsOf(w).list().viewport(),
                     partsOf(w).list().visualRect(partsOf(w).listModel().index(index)).center());
    EXPECT_TRUE(waitFor([&] { return pill.isVisible(); }));
    std::string shown;
    for (const char* name : {"play", "nameVoices", "export", "delete"})
      if (pill.button(name)) shown += std::string(shown.empty() ? "" : " ") + name;
    return shown;
  };
  struct Case {
    int record;
    std::string buttons;
  };
  // Records 2 and 3 come twice, so buttons hidden for one row must also return for a later one.
  // The step from 2 to 3 drops two buttons and the step from 3 to 4 brings one back.
  for (const Case& c : std::vector<Case>{{2, "play nameVoices export delete"},
                                         {3, "export delete"},
                                         {4, "play export delete"},
                                         {2, "play nameVoices export delete"},
                                         {3, "export delete"}}) {
    EXPECT_EQ(pointAt(c.record), c.buttons) << "record " << c.record;
    // The widths and places of the buttons are read after the window has settled, as a change of
    // buttons has to be laid out first.
    Helpers::settledPicture(w);
    // Fewer buttons must leave a narrower pill; a width kept from the row before would show here
    // as a difference from the size hint.
    EXPECT_EQ(pill.width(), pill.sizeHint().width()) << "record " << c.record << ": as wide as the buttons it shows";
    for (const char* name : {"play", "nameVoices", "export", "delete"}) {
      if (auto* button = pill.button(name)) {
        EXPECT_TRUE(pill.rect().contains(button->geometry())) << name;
      }
    }
  }
  EXPECT_EQ(made.count, 0) << "passing over rows makes no widget";
  // The loop ended on record 3, so the pointer moves on to record 4. The question's title then
  // shows that the delete button, kept from row to row, acts on the latest one.
  EXPECT_EQ(pointAt(4), "play export delete");
  pill.button("delete")->click();
  ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
  EXPECT_EQ(question()->findChild<QLabel*>("question.title")->text().toStdString(), "Delete “Board prep”?")
      << "the act is the row's now under the pointer";
  question()->cancelButton()->click();
  settle();
}

// The window handles these keys for the transcript while no text field has the keyboard. First
// come tables of arrows and Escape on the turns, then Escape on the chosen speaker, then Space on
// the player.
TEST_F(LibraryWindowActsTest, EscapeArrowsAndSpaceActOnTheOpenTranscriptUnlessAFieldIsBeingTyped) {
  // Record 1 has a transcript of four turns.
  using fixtures::turn;
  Transcript transcript;
  transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
  transcript.turns = {turn(2, 0, 6, "Good morning."), turn(1, 7, 12, "Morning."), turn(2, 13, 20, "Shall we start?"),
                      turn(1, 21, 30, "Yes, the release first.")};
  app->transcripts[folder(1)] = transcript;
  // The stamps are set before the window opens, because the rows are handed over at that point.
  snapshot[0].detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
  snapshot[0].transcriptUpdatedAt = snapshot[0].detailsUpdatedAt;
  auto& w = openWithMenu();
  click(1);
  const auto turns = model->lines().turnIDs();
  ASSERT_EQ(turns.size(), 4u);
  using Turns = std::set<std::int64_t>;

  struct Case {
    std::string pressed;
    QWidget* focus;  // none: the window itself has the keyboard
    // Several keys may be pressed in one case. Two times Shift+Down from turn 0 must select turns
    // 0, 1 and 2.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
    Turns before, after;
  };
  // The cases hold a pointer to this field, so it is looked up after the window exists and before
  // the table is built.
  QLineEdit& field = partsOf(w).searchField();
  const std::vector<Case> cases = {
      {"down moves the selection", nullptr, {{Qt::Key_Down, Qt::NoModifier}}, {turns[1]}, {turns[2]}},
      {"up moves it back", nullptr, {{Qt::Key_Up, Qt::NoModifier}}, {turns[1]}, {turns[0]}},
      {"shift extends it",
       nullptr,
       {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Down, Qt::ShiftModifier}},
       {turns[0]},
       {turns[0], turns[1], turns[2]}},
      {"a keypad arrow is an arrow", nullptr, {{Qt::Key_Down, Qt::KeypadModifier}}, {turns[1]}, {turns[2]}},
      {"control with an arrow is left to the views",
       nullptr,
       {{Qt::Key_Down, Qt::ControlModifier}},
       {turns[1]},
       {turns[1]}},
      {"escape ends the selection", nullptr, {{Qt::Key_Escape, Qt::NoModifier}}, {turns[0], turns[1]}, {}},
      {"the search field being typed keeps its keys",
       &field,
       {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Escape, Qt::NoModifier}},
       {turns[1]},
       {turns[1]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressed);
    QWidget* focus = c.focus ? c.focus : static_cast<QWidget*>(&w);
    focus->setFocus();
    // Focus may arrive later than the call that asks for it, and a key sent too early would test
    // the wrong widget.
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == focus; }));
    model->lines().clearTurnSelection();
    for (auto index : c.before) model->lines().selectTurn(index, true, false);
    ASSERT_EQ(model->lines().selectedTurns.get(), c.before);
    // The keys go to the focused widget and not to the window, so the search field gets the chance
    // to keep them.
    for (auto [key, modifiers] : c.keys) QTest::keyClick(focus, Qt::Key(key), modifiers);
    settle();
    EXPECT_EQ(model->lines().selectedTurns.get(), c.after);
  }

  // Escape with no turn selected lets go of the chosen speaker.
  w.setFocus();
  // The turns must be empty first: Escape with turns selected ends that selection, and the
  // speaker's turn would not come yet.
  model->lines().clearTurnSelection();
  model->naming().selectSpeaker(fixtures::voice(2));
  ASSERT_TRUE(model->naming().selectedVoice.get());
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(model->naming().selectedVoice.get());

  // Space plays and pauses the open record, except in a text field, where it is a space.
  ASSERT_TRUE(model->lines().showsPlayer());
  // The state is remembered and not assumed. One press must change it and a second must bring it
  // back.
  const auto before = app->fixturePlayer.state();
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_NE(app->fixturePlayer.state(), before);
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_EQ(app->fixturePlayer.state(), before);
  // Any text field in the window has to keep Space, so a plain one made here serves as well as the
  // search field. The window owns it.
  auto* note = new QLineEdit(&w);
  note->show();
  note->setFocus();
  ASSERT_TRUE(waitFor([&] { return note->hasFocus(); }));
  QTest::keyClick(note, Qt::Key_Space);
  // The player is where it was and the field holds one space, so the key went to the field and
  // nowhere else.
  EXPECT_EQ(app->fixturePlayer.state(), before);
  EXPECT_EQ(note->text(), " ");
}

// A record made on another computer opens with its player unable to load tracks that are not
// here; Space then fetches them and plays, as the play button does. Only a failure of tracks that
// are here keeps Space from the player.
TEST_F(LibraryWindowActsTest, SpacePlaysARecordWhoseAudioLiesOnTheServiceOnceFetched) {
  using fixtures::turn;
  Transcript transcript;
  transcript.voices = {fixtures::voiceRecord(1, true)};
  transcript.turns = {turn(1, 0, 6, "Good morning.")};
  app->transcripts[folder(1)] = transcript;
  snapshot[0].detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
  snapshot[0].transcriptUpdatedAt = snapshot[0].detailsUpdatedAt;
  // This fetch answers when it is told to, so a download can be looked at while it is still
  // waiting.
  auto fetch = std::make_shared<library::GatedRecordingFetch>();
  app->fetch = fetch;
  auto& w = openWithMenu();
  click(1);
  ASSERT_TRUE(model->lines().showsPlayer());

  // In both cases the player has failed; the difference is whether a file row says that the audio
  // lies on the service. `fetches` is the total so far, as one fetch object serves both rounds.
  struct Case {
    const char* name;
    std::optional<RecordingFileState> audio;  // none: recorded on this computer
    std::size_t fetches;
    bool waitsToPlay;
  };
  const Case cases[] = {
      {"made here, the player failed: nothing to play", std::nullopt, 0, false},
      {"on the service, the player found nothing here: fetched to play", RecordingFileState::onService, 1, true},
  };
  for (const auto& c : cases) {
    app->fileRows.clear();
    if (c.audio) {
      RecordingFileRow row;
      // The id is derived from the record's id and a word, so the same record gives the same file
      // id in every run.
      row.id = base::UUID::nameBased(recordID(1), "audio");
      row.recordID = recordID(1);
      row.kind = SyncObjectKind::audio;
      row.fileName = "microphone.caf";
      row.objectSize = 1000;
      row.state = *c.audio;
      app->fileRows = {row};
    }
    // Raised even when the rows were just cleared, since going to no rows is a change as well.
    ++app->fileRowsVersion;
    // Set again in each round, so both begin with the same failed player.
    app->fixturePlayer.playerState = LibraryPlayer::State::failed;
    w.setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &w; }));
    QTest::keyClick(&w, Qt::Key_Space);
    settle();
    // The wish to play is kept by the open record until the audio is here, which is why the player
    // itself is not playing yet.
    EXPECT_EQ(model->openRecord().playWhenFetched.get(), c.waitsToPlay) << c.name;
    EXPECT_TRUE(testsupport::eventually([&] { return fetch->calls().size() == c.fetches; })) << c.name;
    EXPECT_FALSE(app->fixturePlayer.isPlaying()) << c.name;
  }
  // The fetch still waiting ends, so that no thread outlives the window's main queue.
  for (const auto& call : fetch->calls()) fetch->answer(call.fileID, RecordingFetchOutcome::failed);
  // The answer comes back through the main queue, so the condition has to run settle() itself or
  // the list of fetches would not empty.
  EXPECT_TRUE(testsupport::eventually([&] {
    settle();
    return model->openRecord().recordingFetches->empty();
  }));
}

// A record made on another computer and not transcribed yet has its player as a transcribed one
// does: its play button fetches the audio from the service and plays it once here. Only a record
// whose audio is nowhere to be fetched has none.
TEST_F(LibraryWindowActsTest, AnUntranscribedRecordOfAnotherComputerPlaysItsAudioFetchedFromTheService) {
  struct Case {
    const char* name;
    std::optional<RecordingFileState> audio;  // none: no recording file known
    bool player;
  };
  const Case cases[] = {
      {"its audio on the service", RecordingFileState::onService, true},
      {"its audio's last fetch failed", RecordingFileState::failed, true},
      {"its audio not sent yet by the other computer", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The details file and the actions differ from case to case, so each one gets its own records
    // and window.
    TearDown();
    SetUp();
    // The file from SetUp() is read and written back with one finished microphone track as long as
    // the record. It describes a complete recording although no audio file lies in the folder.
    RecordingDetails details = *DetailsStore::read(folder(1));
    details.state = RecordingDetails::State::finished;
    RecordingDetails::Track microphone;
    microphone.source = RecordingDetails::Source::microphone;
    microphone.sampleRate = 48'000;
    microphone.length = Seconds(details.length.value);
    details.tracks = {microphone};
    ASSERT_TRUE(DetailsStore::write(details, folder(1), app->env.identifiers.userID));
    // The record waits for its transcript and has no audio on this computer, so the file row is
    // the one thing that can still give it a player.
    snapshot[0].state = RecordRow::State::waiting;
    snapshot[0].audioAvailable = false;
    app->fileRows.clear();
    if (c.audio) {
      RecordingFileRow row;
      row.id = base::UUID::nameBased(recordID(1), "audio");
      row.recordID = recordID(1);
      row.kind = SyncObjectKind::audio;
      row.source = RecordingFileSource::downloaded;
      row.fileName = "microphone.caf";
      row.objectSize = 16'300'000;
      row.state = *c.audio;
      app->fileRows = {row};
    }
    auto fetch = std::make_shared<library::GatedRecordingFetch>();
    app->fetch = fetch;
    auto& w = openWithMenu();
    click(1);
    EXPECT_EQ(model->lines().showsPlayer(), c.player);
    // The button exists even when the record has no player, so the test asks for its visibility.
    // isVisibleTo() leaves out whether the window itself is showing.
    auto* play = w.findChild<QToolButton*>("library.player.play");
    ASSERT_TRUE(play);
    EXPECT_EQ(play->isVisibleTo(&w), c.player);
    if (!c.player) continue;
    writeScreenshot(w.grab().toImage(), "library-window-untranscribed-record-of-another-computer");

    play->click();
    settle();
    EXPECT_TRUE(model->openRecord().playWhenFetched.get()) << "it plays once fetched";
    // Waits for exactly one download, which also makes the reading of the first call below valid.
    ASSERT_TRUE(testsupport::eventually([&] { return fetch->calls().size() == 1u; }));
    EXPECT_EQ(fetch->calls()[0].reason, DownloadReason::play);
    // A failed answer ends the waiting fetch, so the next round's TearDown() finds none under way.
    fetch->answer(fetch->calls()[0].fileID, RecordingFetchOutcome::failed);
    EXPECT_TRUE(testsupport::eventually([&] {
      settle();
      return model->openRecord().recordingFetches->empty();
    }));
  }
}

// The command needs turns of one voice, and that voice must not be the person's own. The table
// checks when it is offered; afterwards the command is triggered and the speakers shown are read
// back.
TEST_F(LibraryWindowActsTest, NotAParticipantMarksTheOneSelectedVoiceOfSomeoneElse) {
  // Record 1: the person's own voice (1) and one other (2).
  using fixtures::turn;
  Transcript transcript;
  transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
  transcript.turns = {turn(2, 0, 6, "Good morning."), turn(1, 7, 12, "Morning.")};
  app->transcripts[folder(1)] = transcript;
  snapshot[0].detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
  snapshot[0].transcriptUpdatedAt = snapshot[0].detailsUpdatedAt;
  openWithMenu();
  click(1);
  const auto turns = model->lines().turnIDs();
  ASSERT_EQ(turns.size(), 2u);
  auto* notParticipant = command("notParticipant");

  struct Case {
    std::string selected;
    std::set<std::int64_t> turns;
    bool offered;
  };
  // The offered case comes last, so its turn is still selected when the command is triggered after
  // the loop.
  const Case cases[] = {
      {"nothing", {}, false},
      {"the person's own voice", {turns[1]}, false},
      {"two voices", {turns[0], turns[1]}, false},
      {"someone else's voice", {turns[0]}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    model->lines().clearTurnSelection();
    for (auto index : c.turns) model->lines().selectTurn(index, true, false);
    settle();
    EXPECT_EQ(notParticipant->isEnabled(), c.offered);
  }

  notParticipant->trigger();
  settle();
  // Finds the speaker by words in the turn as the view's lines show it. A turn that is missing
  // throws, which fails the test and names the words looked for.
  const auto speakerOf = [&](const std::string& words) -> const SpeakerLabel& {
    for (const auto& line : model->lines().shownLines())
      if (line.turn() && line.turn()->text.find(words) != std::string::npos) return line.turn()->speaker;
    throw std::runtime_error("no turn with " + words);
  };
  // The search minds capitals: "Morning." is not found in "Good morning.", so each call reaches
  // its own turn.
  EXPECT_TRUE(std::holds_alternative<SpeakerLabel::NotParticipant>(speakerOf("Good morning").value));
  EXPECT_FALSE(std::holds_alternative<SpeakerLabel::NotParticipant>(speakerOf("Morning.").value));
}

// Retrying needs one open record that has failed. The application double notes which record was
// asked for and from where, so the test sees the source as well as the effect.
TEST_F(LibraryWindowActsTest, TheRetryCommandTriesTheOpenFailedRecordAgain) {
  snapshot[1].state = RecordRow::State::failed;
  openWithMenu();
  auto* retry = command("retryTranscription");
  click(1);
  EXPECT_FALSE(retry->isEnabled()) << "a transcribed record";
  click(2);
  ASSERT_TRUE(retry->isEnabled());
  retry->trigger();
  settle();
  // Exactly one request: the pair holds the record and the place it came from, here the File menu.
  ASSERT_EQ(app->retried.size(), 1u);
  EXPECT_EQ(app->retried[0].first, recordID(2));
  EXPECT_EQ(app->retried[0].second, RetrySource::fileMenu);
  // Ctrl adds record 1 to the failed record 2, and with two selected the command goes off again.
  click(1, Qt::ControlModifier);
  EXPECT_FALSE(retry->isEnabled()) << "several selected";
}

// Follows one menu item through nothing, one and two records selected and then records that may
// not be deleted. Its words change with the number selected, its state with what can be deleted.
TEST_F(LibraryWindowActsTest, DeleteIsOfferedOnlyWithSomethingToDeleteAndNamedByTheSelection) {
  auto& w = openWithMenu();
  auto* remove = command("deleteRecord");
  EXPECT_FALSE(remove->isEnabled()) << "nothing open";
  EXPECT_EQ(remove->text(), "Delete Record…");
  click(1);
  EXPECT_TRUE(remove->isEnabled());
  // Shift extends the selection from record 1 to record 2, so the item speaks of records in the
  // plural.
  click(2, Qt::ShiftModifier);
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_EQ(remove->text(), "Delete Records…");
  // The selected records are being recorded or out of reach: nothing of them may go.
  snapshot[0].availability = RecordRow::Availability::unreachable;
  snapshot[1].availability = RecordRow::Availability::unreachable;
  publish(snapshot);
  w.refresh();
  EXPECT_FALSE(remove->isEnabled());
  // Triggered although it is off, to show that no question comes up by this way either.
  remove->trigger();
  settle();
  EXPECT_EQ(question(), nullptr);
}

// The same two commands serve the library's edits and whichever text field has the keyboard. The
// titles are read from disk, so an undo that changed the screen alone would not pass.
TEST_F(LibraryWindowActsTest, EditUndoAndRedoTakeBackTheLibrarysEditsUnlessATextIsBeingTyped) {
  auto& w = openWithMenu();
  click(1);
  // The new name goes in through the model, without the title's editor, so no text field has the
  // keyboard at this point.
  model->openRecord().renameRecord("Weekly planning");
  settle();
  auto* undo = command("undo");
  auto* redo = command("redo");
  EXPECT_EQ(undo->text(), "Undo Rename Record");
  EXPECT_FALSE(redo->isEnabled());

  // A field being typed into keeps its own undo: the record keeps its new title.
  auto* field = new QLineEdit(&w);
  field->show();
  field->setFocus();
  ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
  w.refresh();
  // The item loses the edit's name while a field has the keyboard, because it now means the
  // field's own undo.
  EXPECT_EQ(undo->text(), "Undo");
  undo->trigger();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");

  // With the keyboard back in the list, the commands belong to the library again and the rename
  // can be taken back.
  partsOf(w).list().setFocus();
  ASSERT_TRUE(waitFor([&] { return partsOf(w).list().hasFocus(); }));
  w.refresh();
  undo->trigger();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Design review");
  // The rename was the only edit, so after taking it back there is nothing more to undo and one
  // thing to redo.
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(redo->text(), "Redo Rename Record");
  redo->trigger();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");
}

// Record 1 is open while the menus of records 3 and 2 are used. Each act must open its own record
// first, as playing and transcribing concern the open one.
TEST_F(LibraryWindowActsTest, ARowsMenuShowsItsRecordBeforePlayingOrTranscribingIt) {
  snapshot[2].state = RecordRow::State::stopped;
  auto& w = openWithMenu();
  click(1);
  // Finds an item by the key of its words, checks that it is enabled and runs it. The failed
  // assertion and the return leave this helper alone; an item that is not there is reported at the
  // end.
  auto act = [&](int record, const char* words) {
    const auto& rows = model->records().rows();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return r.id == recordID(record); });
    for (const auto& item : RecordRowMenu::items(*row, model->openRecord().selectedRecords.get(), partsOf(w).actions(),
                                                 partsOf(w).list().rowActs))
      if (item.words.literal == words) {
        ASSERT_TRUE(item.enabled()) << words;
        item.act();
        settle();
        return;
      }
    ADD_FAILURE() << words << " not offered";
  };
  act(3, "library.toolbar.transcribe");
  EXPECT_EQ(model->open()->id, recordID(3));
  // One request and for record 3; a request for the record open before would show up here.
  EXPECT_EQ(app->transcribeAsked, std::vector{recordID(3)});
  act(2, "library.player.play");
  EXPECT_EQ(model->open()->id, recordID(2));
  EXPECT_EQ(model->openRecord().selectedRecords.get(), std::set{recordID(2)});
}

TEST_F(LibraryWindowActsTest, TypingInTheSearchFieldNarrowsTheListWithEveryKey) {
  auto& w = openWithMenu();
  // The store names record 2 twice, as it might for two places in one transcript; the list must
  // show and count it once.
  app->hits["agenda"] = {recordID(2), recordID(2)};
  auto& field = partsOf(w).searchField();
  // Collects the ids of the entries that are records, in the order shown, and passes over entries
  // of other kinds.
  auto shownRecords = [&] {
    std::vector<base::UUID> shown;
    for (int i = 0; i < partsOf(w).listModel().rowCount(); ++i)
      if (const auto* row = std::get_if<LibraryRow>(&partsOf(w).listModel().entry(i).value)) shown.push_back(row->id);
    return shown;
  };
  // The field's clear button, shown only while there is something to clear.
  auto* clear = field.findChild<QAction*>("library.search.clear");
  ASSERT_NE(clear, nullptr);
  QToolButton* clearButton = nullptr;
  // The button belonging to the action is made by the field, so it is found by the action it
  // carries out.
  for (auto* button : field.findChildren<QToolButton*>())
    if (button->defaultAction() == clear) clearButton = button;
  ASSERT_NE(clearButton, nullptr);
  struct Step {
    std::function<void()> type;
    std::vector<int> records;
    std::string band;
    bool clearShown;
  };
  // "r" is in "Design review" and "Board prep", and "re" is in both as well; "rev" is in the first
  // alone and "revx" in none. Each step goes on from the text the step before left, so their order
  // matters.
  const std::vector<Step> steps = {
      {[&] { QTest::keyClick(&field, Qt::Key_R); }, {1, 4}, "2 of 4 records match “r”", true},
      {[&] { QTest::keyClick(&field, Qt::Key_E); }, {1, 4}, "2 of 4 records match “re”", true},
      {[&] { QTest::keyClick(&field, Qt::Key_V); }, {1}, "1 of 4 records match “rev”", true},
      {[&] { QTest::keyClick(&field, Qt::Key_X); }, {}, "No record matches “revx”", true},
      {[&] { QTest::keyClick(&field, Qt::Key_Backspace); }, {1}, "1 of 4 records match “rev”", true},
      {[&] { QTest::mouseClick(clearButton, Qt::LeftButton); }, {1, 2, 3, 4}, "4 records", false},
      {[&] { QTest::keyClicks(&field, "agenda"); }, {2}, "1 of 4 records match “agenda”", true},  // said in it
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].type();
    settle();
    std::vector<base::UUID> expected;
    for (int n : steps[i].records) expected.push_back(recordID(n));
    EXPECT_EQ(shownRecords(), expected);
    EXPECT_EQ(partsOf(w).bandText().toStdString(), steps[i].band);
    // The clear button follows the text and not the result: it is shown for "revx", which matches
    // nothing, and gone once the field is empty.
    EXPECT_EQ(clearButton->isVisible(), steps[i].clearShown);
  }
  writeScreenshot(w.grab().toImage(), "library-window-search");
}

// The store answers a search on a thread of its own: a key typed shows in the field at once, the
// list keeps its rows and the selection while the store is asked, and the answer, when it comes,
// narrows the list with the selected record still selected. An answer to an older text is never shown.
TEST_F(LibraryWindowActsTest, TypingWhileTheStoreIsAskedKeepsTheListAndItsSelectionUntilTheAnswerComes) {
  auto& w = openWithMenu();
  click(1);
  ASSERT_EQ(model->openRecord().selectedRecords.get(), std::set{recordID(1)});
  // Set after the window has its rows: from here on a search waits until answerHeld() is called
  // with its text.
  app->holdsSearches = true;
  app->hits["d"] = {recordID(1), recordID(4)};
  app->hits["de"] = {recordID(1)};
  auto& field = partsOf(w).searchField();
  auto shownRecords = [&] {
    std::vector<base::UUID> shown;
    for (int i = 0; i < partsOf(w).listModel().rowCount(); ++i)
      if (const auto* row = std::get_if<LibraryRow>(&partsOf(w).listModel().entry(i).value)) shown.push_back(row->id);
    return shown;
  };
  // The window follows by itself, as it does for a person: nothing here asks it to read its rows.
  auto follow = [&] {
    for (int turn = 0; turn < 4; ++turn) {
      main.drain();
      QCoreApplication::processEvents();
    }
  };
  const std::vector<base::UUID> all{recordID(1), recordID(2), recordID(3), recordID(4)};
  // Two keys with no answer between them leave two searches waiting, one for "d" and one for "de".
  QTest::keyClick(&field, Qt::Key_D);
  follow();
  QTest::keyClick(&field, Qt::Key_E);
  follow();
  EXPECT_EQ(field.text(), "de") << "the keys are in the field before any answer";
  EXPECT_EQ(shownRecords(), all) << "the list as it was while the store is asked";
  EXPECT_EQ(partsOf(w).bandText().toStdString(), "4 records") << "no count said of words not yet answered";
  EXPECT_EQ(model->openRecord().selectedRecords.get(), std::set{recordID(1)});

  // The newer text is answered first, so the older answer can arrive late below.
  app->answerHeld("de");
  EXPECT_TRUE(waitFor([&] {
    main.drain();
    return shownRecords() == std::vector{recordID(1)};
  })) << "the answer shown when it comes";
  EXPECT_EQ(partsOf(w).bandText().toStdString(), "1 of 4 records match “de”");
  // The answer for "d" names records 1 and 4; if it were taken, record 4 would come back into the
  // list.
  app->answerHeld("d");  // the older text's answer, late
  follow();
  EXPECT_EQ(shownRecords(), std::vector{recordID(1)}) << "never replaced by an older text's answer";
  EXPECT_EQ(model->openRecord().selectedRecords.get(), std::set{recordID(1)});

  // A key more while the store is asked: the band still counts what it counted, for the text it was for.
  QTest::keyClick(&field, Qt::Key_X);
  follow();
  EXPECT_EQ(shownRecords(), std::vector{recordID(1)});
  EXPECT_EQ(partsOf(w).bandText().toStdString(), "1 of 4 records match “de”");
  // No hits were given for "dex" and no title holds it, so the answer empties the list.
  app->answerHeld("dex");
  EXPECT_TRUE(waitFor([&] {
    main.drain();
    return shownRecords().empty();
  }));
  EXPECT_EQ(partsOf(w).bandText().toStdString(), "No record matches “dex”");
}

// First without an import action, where the command must do nothing, then with one that records
// what it is given. The chooser is driven from code up to the point where the chosen file reaches
// the action.
TEST_F(LibraryWindowActsTest, ImportAsksForFilesAndHandsTheChosenOnesToTheImportQueue) {
  {
    auto& w = openWithMenu();
    EXPECT_FALSE(command("importFiles")->isEnabled()) << "without an import queue nothing is offered";
    command("importFiles")->trigger();
    settle();
    EXPECT_EQ(partsOf(w).imports().chooser(), nullptr);
  }
  // The actions are bound when the window is made, so a window with an import queue needs a fresh
  // fixture.
  TearDown();
  SetUp();
  std::vector<std::vector<std::filesystem::path>> imported;
  LibraryActions actions;
  // The action answers with a number of files; this one takes all it is given.
  actions.importFiles = [&](const std::vector<std::filesystem::path>& files) {
    imported.push_back(files);
    return std::int64_t(files.size());
  };
  auto& w = openWithMenu(std::move(actions));
  const auto talk = root / "talk.m4a";
  std::ofstream(talk) << "not really audio";
  // It opens in the person's documents folder, not where the program was started.
  const auto home = root / "home";
  std::filesystem::create_directories(home / "Documents");
  // HOME and the configuration folder both point into the test's root, so the documents folder is
  // not taken from the settings of whoever runs the test.
  ScopedEnvironment environment;
  environment.set("HOME", home.string());
  environment.set("XDG_CONFIG_HOME", (home / ".config").string());
  ASSERT_TRUE(command("importFiles")->isEnabled());
  command("importFiles")->trigger();
  // The chooser comes up after the command has returned, so the test waits until it is visible
  // before asking where it opened.
  ASSERT_TRUE(waitFor([&] { return partsOf(w).imports().chooser() && partsOf(w).imports().chooser()->isVisible(); }));
  auto* chooser = partsOf(w).imports().chooser();
  EXPECT_TRUE(chooser->isModal());
  EXPECT_EQ(chooser->directory().absolutePath().toStdString(), (home / "Documents").string());
  chooser->setDirectory(QString::fromStdString(root.string()));
  chooser->selectFile(QString::fromStdString(talk.string()));
  // QFileDialog's accept() is protected, so it is called by name through Qt's meta-object system.
  QMetaObject::invokeMethod(chooser, "accept");
  settle();
  ASSERT_EQ(imported.size(), 1u);
  // The full path of the one file chosen, handed over in a single call.
  EXPECT_EQ(imported[0], std::vector{talk});
}

// The empty library's "Import Audio Files…" is a link that opens the same chooser as the menu,
// and is greyed where nothing can be imported.
TEST_F(LibraryWindowActsTest, TheEmptyLibrarysImportLinkOpensTheChooser) {
  // The pair of cases differs in one thing, whether an import action is bound. The link is on the
  // page in both and must be enabled in one.
  for (const bool importer : {false, true}) {
    SCOPED_TRACE(importer ? "with an import queue" : "without one");
    TearDown();
    SetUp();
    // Emptied after SetUp() and before the window opens. The folders are still on disk, but the
    // window is given no rows and so shows its empty page.
    snapshot.clear();
    LibraryActions actions;
    if (importer)
      actions.importFiles = [](const std::vector<std::filesystem::path>& files) { return std::int64_t(files.size()); };
    auto& w = openWithMenu(std::move(actions));
    settle();
    ASSERT_EQ(partsOf(w).middlePage()->objectName(), "library.page.empty");
    auto* link = w.findChild<QPushButton*>("library.empty.import");
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->isVisibleTo(&w));
    EXPECT_EQ(link->isEnabled(), importer);
    // The click is sent to the greyed link too, which must then open nothing.
    QTest::mouseClick(link, Qt::LeftButton);
    settle();
    if (!importer) {
      EXPECT_EQ(partsOf(w).imports().chooser(), nullptr);
      continue;
    }
    writeScreenshot(w.grab().toImage(), "library-window-empty");
    ASSERT_TRUE(waitFor([&] { return partsOf(w).imports().chooser() && partsOf(w).imports().chooser()->isVisible(); }));
    // The chooser is closed again, so the round does not end with a modal dialog open.
    partsOf(w).imports().chooser()->reject();
  }
}

// The window asks for a refusal through one action and clears it through another. The refusal is
// kept in a local variable, so the test sees exactly when the window lets go of it.
TEST_F(LibraryWindowActsTest, ARefusedFileIsToldOnceAndWaitsBehindAnotherQuestion) {
  std::optional<ImportRefusal> refusal;
  LibraryActions actions;
  actions.importRefusal = [&] { return refusal; };
  actions.clearImportRefusal = [&] { refusal.reset(); };
  auto& w = openWithMenu(std::move(actions));
  auto sheet = [&] { return partsOf(partsOf(w).imports()).refusalSheet(); };

  struct Case {
    std::string refused;
    ImportRefusal refusal;
    std::string message, detail;  // empty: no sheet
  };
  // The limit of 5400 is in seconds: divided by 60 it gives the 90 min of the message. The file's
  // own length, 7000, is not told.
  const std::vector<Case> cases = {
      {"too long: the longest allowed as it is",
       {ImportRefusal::TooLong{"<b>Offsite</b>.m4a", 7000, 5400}},
       "“<b>Offsite</b>.m4a” is too long to import.",
       "Files up to 90 min can be imported."},
      {"unreadable",
       {ImportRefusal::Undecodable{"broken.wav"}},
       "“broken.wav” could not be read.",
       "The file may be damaged or in a format Tallowmere cannot read."},
      {"of the wrong kind: cleared without a word", {ImportRefusal::Kind{"notes.txt"}}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    refusal = c.refusal;
    w.refresh();
    // An empty message marks the case in which the window clears the refusal at once and shows
    // nothing.
    if (c.message.empty()) {
      EXPECT_EQ(sheet(), nullptr);
      EXPECT_FALSE(refusal);
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }));
    EXPECT_EQ(sheet()->text().toStdString(), c.message);
    EXPECT_EQ(sheet()->informativeText().toStdString(), c.detail);
    // The file's name contains markup. As plain text it is shown letter by letter; as rich text
    // the tags would turn part of it bold.
    EXPECT_EQ(sheet()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(refusal) << "kept until dismissed";
    // Pressing the sheet's button is what clears the refusal; until then a refresh would find it
    // still there.
    sheet()->buttons().front()->click();
    settle();
    EXPECT_FALSE(refusal);
    EXPECT_TRUE(waitFor([&] { return sheet() == nullptr; }));
  }

  // A refusal that comes while a question is up waits for the answer.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  click(2);
  command("deleteRecord")->trigger();
  ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
  refusal = ImportRefusal{ImportRefusal::Undecodable{"late.wav"}};
  w.refresh();
  // The refresh has shown the refusal to the window, which must hold it back while the question is
  // up.
  EXPECT_EQ(sheet(), nullptr);
  question()->cancelButton()->click();
  // No refresh is called here: the answer to the question must itself bring up the sheet that
  // waited.
  ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }));
  EXPECT_EQ(sheet()->text().toStdString(), "“late.wav” could not be read.");
}

// Record 1's transcript: four turns of two voices, the second voice not named.
void giveTranscript(library::FixtureLibraryApp& app, const std::filesystem::path& folder, RecordRow& row) {
  using fixtures::turn;
  // Call it before openWithMenu(), as it changes the row the window will be given. The row passed
  // in must be the one whose folder is passed, because the transcript is found by that folder.
  Transcript transcript;
  transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
  transcript.turns = {turn(2, 0, 6, "Good morning."), turn(1, 7, 12, "Morning."), turn(2, 13, 20, "Shall we start?"),
                      turn(1, 21, 30, "Yes, the release first.")};
  app.transcripts[folder] = transcript;
  row.detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
  row.transcriptUpdatedAt = row.detailsUpdatedAt;
}

// Where a pasted image goes depends on who has the keyboard: into the transcript it is read for
// names, into the images view it is placed by time, and anywhere else it is not kept. The result
// is read from the record's details file.
TEST_F(LibraryWindowActsTest, APastedImageIsKeptInTheOpenRecordOnlyWhileItsTranscriptOrImagesHaveTheKeyboard) {
  auto& w = openWithMenu();
  click(1);
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  QMimeData image, words;
  image.setImageData(picture);
  words.setText("Agenda");
  using Kind = RecordingDetails::Image::Kind;
  struct Case {
    std::string pasted;
    QWidget* focus;  // none: the window itself, as after a click on a turn
    bool imagesView;
    const QMimeData* clipboard;
    bool fromMenu;
    std::vector<Kind> kept;
  };
  const std::vector<Case> cases = {
      {"an image into the transcript: kept and read for names", nullptr, false, &image, false, {Kind::attendees}},
      {"from the Edit menu, the same", nullptr, false, &image, true, {Kind::attendees}},
      {"an image into the images view: placed by its time", nullptr, true, &image, false, {Kind::dropped}},
      {"while the records list has the keyboard", &partsOf(w).list(), false, &image, false, {}},
      {"from the menu while the list has it", &partsOf(w).list(), false, &image, true, {}},
      {"while the search field has it", &partsOf(w).searchField(), false, &image, false, {}},
      {"words, not an image", nullptr, false, &words, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    QWidget* focus = c.focus ? c.focus : static_cast<QWidget*>(&w);
    focus->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == focus; }));
    // The images view's focus is a flag in the model, so a case sets it directly and needs no such
    // view on screen.
    model->media().imagesViewFocused = c.imagesView;
    partsOf(w).keys().clipboard = [&] { return c.clipboard; };
    // Images add up in the same record from case to case, so a case compares only those added
    // after this count.
    const auto before = DetailsStore::read(folder(1))->images.size();
    if (c.fromMenu)
      command("paste")->trigger();
    else
      QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    // For cases that keep nothing the wait below is over at its first look, so what those cases
    // rely on is that settle() has run.
    settle();
    // An image placed by its time is placed once its metadata is read off the main thread.
    ASSERT_TRUE(waitFor([&] {
      settle();
      return DetailsStore::read(folder(1))->images.size() >= before + c.kept.size();
    }));
    const auto images = DetailsStore::read(folder(1))->images;
    std::vector<Kind> kept;
    // The kinds are compared and not just their number, as the same picture must be filed
    // differently in the transcript and in the images view.
    for (auto i = before; i < images.size(); ++i) kept.push_back(images[i].kind);
    EXPECT_EQ(kept, c.kept);
  }
  // Put back, so the model does not go on believing that the images view has the keyboard.
  model->media().imagesViewFocused = false;
}

// The command is on for the images view and for a text field. In the records list it is off, yet
// Ctrl+A still works there because the list handles the key itself.
TEST_F(LibraryWindowActsTest, SelectAllIsTheImagesViewsWhileItHasTheKeyboardAndOtherwiseTheFocusedViewsOwn) {
  auto& w = openWithMenu();
  click(1);
  auto* selectAll = command("selectAll");
  partsOf(w).list().setFocus();
  ASSERT_TRUE(waitFor([&] { return partsOf(w).list().hasFocus(); }));
  EXPECT_FALSE(selectAll->isEnabled());
  QTest::keyClick(&partsOf(w).list(), Qt::Key_A, Qt::ControlModifier);
  settle();
  EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(1), recordID(2), recordID(3), recordID(4)}))
      << "the list selects every record itself";

  // The text is typed first, so the field has something to select when Ctrl+A is pressed in it.
  QTest::keyClicks(&partsOf(w).searchField(), "rev");
  partsOf(w).searchField().setFocus();
  ASSERT_TRUE(waitFor([&] { return partsOf(w).searchField().hasFocus(); }));
  EXPECT_TRUE(selectAll->isEnabled()) << "a text field takes the command";
  QTest::keyClick(&partsOf(w).searchField(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(partsOf(w).searchField().selectedText(), "rev");

  w.setFocus();
  model->media().imagesViewFocused = true;
  // Setting the flag alone does not update the menu's items; the refresh makes them ask again.
  w.refresh();
  EXPECT_TRUE(selectAll->isEnabled());
  model->media().imagesViewFocused = false;
}

// A click that lands on neither the field nor its suggestions ends the naming and keeps the draft,
// for the left and right buttons but not the middle one. As with the turns' clicks, the frames are
// written by hand.
TEST_F(LibraryWindowActsTest, AClickOutsideTheNamingFieldKeepsTheNameTypedAndOneOnItDoesNot) {
  giveTranscript(*app, folder(1), snapshot[0]);
  auto& w = openWithMenu();
  click(1);
  auto* view = qobject_cast<RecordView*>(partsOf(w).middlePage());
  ASSERT_NE(view, nullptr);
  TurnHits& hits = view->hits();
  struct Case {
    std::string where;
    Qt::MouseButton button;
    QPoint at;
    bool kept;
  };
  // The field covers y 100 to 124 and the suggestions y 124 to 244, both from x 100 to 300. So
  // (150, 110) is on the field, (150, 200) on a suggestion, and (600, 400) on neither.
  const std::vector<Case> cases = {
      {"on the field", Qt::LeftButton, {150, 110}, false},
      {"on a suggestion", Qt::LeftButton, {150, 200}, false},
      {"a right click on a suggestion", Qt::RightButton, {150, 200}, false},
      {"a middle click elsewhere", Qt::MiddleButton, {600, 400}, false},
      {"a right click elsewhere", Qt::RightButton, {600, 400}, true},
      {"a click elsewhere", Qt::LeftButton, {600, 400}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    model->namingField().beginNaming(fixtures::voice(2), {}, false, false);
    // The draft carries the case's own words, so a name kept in one round cannot be taken for that
    // of another.
    model->namingField().updateDraft("Ada " + c.where);
    hits.fieldFrame = QRectF(100, 100, 200, 24);
    hits.suggestionsFrame = QRectF(100, 124, 200, 120);
    QTest::mousePress(&w, c.button, Qt::NoModifier, c.at);
    QTest::mouseRelease(&w, c.button, Qt::NoModifier, c.at);
    settle();
    // A voice still being edited means that the draft was not kept; both sides are checked, as
    // keeping the name must also close the field.
    EXPECT_EQ(model->namingField().editingVoice.get().has_value(), !c.kept);
    if (c.kept) {
      EXPECT_EQ(model->naming().label(fixtures::voice(2)), "Ada " + c.where);
    }
    // Ends the naming that the first four cases leave open, so that the next round begins from
    // none.
    model->namingField().cancelNaming();
  }
}

}  // namespace
}  // namespace tallowmere::app::testing

namespace tallowmere::app::testing {
namespace {

// View on the Web: the File menu's item while the account can open the web application, the
// row menu's item and the facts pane's link for a record that reached the service, the words
// "Not synced" for one that has not, and the alert for a handover that did not open.
TEST_F(LibraryWindowActsTest, TheWebOpensOnlyForAnAccountThatCanAndARecordOnTheServiceAndTellsAFailedHandover) {
  struct Case {
    const char* shows;
    bool canOpen;
    bool syncOn;
    bool synced;
    bool menuEnabled;
    const char* factsRow;  // "", "notSynced" or "link"
    bool rowMenuOffers;
  };
  const std::vector<Case> cases{
      {"no account that opens the web", false, true, true, false, "", false},
      {"sync off", true, false, true, true, "", false},
      {"a record not yet on the service", true, true, false, true, "notSynced", false},
      {"a record on the service", true, true, true, true, "link", true},
  };
  // The closures below read this variable when they are called, so assigning it in the loop
  // changes the account and the record under the open window.
  Case now = cases.front();
  std::vector<std::pair<std::optional<base::UUID>, WebOpenSource>> asked;
  WebOpenOutcome answer{WebOpenOutcome::Case::unreachable, ""};
  LibraryActions actions;
  actions.web.canOpen = [&] { return now.canOpen; };
  actions.web.available = [&](const base::UUID&) { return now.canOpen && now.syncOn && now.synced; };
  // Three answers: no value for no row at all, false for "Not synced", true for the link.
  actions.web.row = [&](const base::UUID&) -> std::optional<bool> {
    if (!now.canOpen || !now.syncOn) return std::nullopt;
    return now.synced;
  };
  actions.web.view = [&](std::optional<base::UUID> record, WebOpenSource from,
                         std::function<void(WebOpenOutcome)> told) {
    asked.emplace_back(record, from);
    // The outcome is told within the call itself, so a failed handover is known before the click
    // returns.
    told(answer);
  };
  // The actions are passed as a copy, because the row menus further down are built from the same
  // ones.
  auto& w = openWithMenu(actions);
  click(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shows);
    now = c;
    // Record 2 is let go and chosen again, so the facts pane is filled anew with the case's
    // answers.
    model->openRecord().select(std::nullopt);
    settle();
    click(2);
    settle();
    EXPECT_EQ(command("viewOnWeb")->isEnabled(), c.menuEnabled);
    auto* row = w.findChild<QWidget*>("facts.onTheWeb");
    // The row may exist and be hidden, or not exist at all; both count as not shown.
    const bool rowShown = row && row->isVisibleTo(&w);
    EXPECT_EQ(rowShown, std::string(c.factsRow) != "");
    EXPECT_EQ(rowShown && w.findChild<QWidget*>("facts.notSynced"), std::string(c.factsRow) == "notSynced");
    EXPECT_EQ(rowShown && w.findChild<QPushButton*>("facts.viewOnWeb"), std::string(c.factsRow) == "link");
    // Index 1 is record 2, as the rows are in order of date with the newest first. The item has to
    // be present and enabled to count as offered.
    const auto items = RecordRowMenu::items(model->records().rows()[1], {}, actions, partsOf(w).list().rowActs);
    const bool offered = std::ranges::any_of(items, [](const RecordRowMenu::Item& item) {
      return item.words.literal == L10n::accountViewOnWeb.literal && item.enabled();
    });
    EXPECT_EQ(offered, c.rowMenuOffers);
    if (std::string(c.factsRow) == "notSynced")
      writeScreenshot(w.findChild<QWidget*>("library.facts")->grab().toImage(), "library-facts-not-synced");
  }
  writeScreenshot(w.grab().toImage(), "library-facts-on-the-web");

  // The facts pane's link opens the open record; a handover that could not be made is told.
  w.findChild<QPushButton*>("facts.viewOnWeb")->click();
  settle();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.back(),
            (std::pair<std::optional<base::UUID>, WebOpenSource>{recordID(2), WebOpenSource::recordView}));
  auto* alert = qobject_cast<QMessageBox*>(partsOf(w).webAlert());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->text().toStdString(), english().words(L10n::alertViewOnWebTitle));
  EXPECT_EQ(alert->informativeText().toStdString(), english().words(L10n::alertViewOnWebBody));
  writeScreenshot(alert->grab().toImage(), "library-view-on-web-alert");
  // The alert is closed before the next part, which has to find none.
  alert->done(0);
  settle();

  // The menu's item opens the web application on the library; one that opened shows no alert.
  answer = WebOpenOutcome{WebOpenOutcome::Case::opened, ""};
  // The alert took the keyboard away from the window, so the window is made active again before
  // the menu is used.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  settle();
  ASSERT_TRUE(command("viewOnWeb")->isEnabled());
  command("viewOnWeb")->trigger();
  settle();
  ASSERT_EQ(asked.size(), 2u);
  // No record is passed along: from the menu the web application opens on the library, even though
  // record 2 is open.
  EXPECT_EQ(asked.back(), (std::pair<std::optional<base::UUID>, WebOpenSource>{std::nullopt, WebOpenSource::menu}));
  EXPECT_EQ(partsOf(w).webAlert(), nullptr);
  // The row menu's item opens the row's record.
  const auto items = RecordRowMenu::items(model->records().rows()[0], {}, actions, partsOf(w).list().rowActs);
  const auto web = std::ranges::find_if(
      items, [](const RecordRowMenu::Item& item) { return item.words.literal == L10n::accountViewOnWeb.literal; });
  ASSERT_NE(web, items.end());
  web->act();
  ASSERT_EQ(asked.size(), 3u);
  // Record 2 is still the open one, so record 1 here shows that the row's own record was handed
  // over.
  EXPECT_EQ(asked.back(),
            (std::pair<std::optional<base::UUID>, WebOpenSource>{recordID(1), WebOpenSource::recordMenu}));
}

// A build without a service: the item stays disabled and says why.
TEST_F(LibraryWindowActsTest, WithoutAServiceTheWebItemSaysWhyItIsUnavailable) {
  // Two actions are bound: one says that the web cannot be opened, the other gives the reason as a
  // key for the words to show.
  LibraryActions actions;
  actions.web.canOpen = [] { return false; };
  actions.web.unavailableWhy = []() -> std::optional<L10n::Key> { return L10n::accountNoService; };
  openWithMenu(actions);
  settle();
  EXPECT_FALSE(command("viewOnWeb")->isEnabled());
  // The status tip must hold the reason itself, while the tool tip is only required to say
  // something.
  EXPECT_EQ(command("viewOnWeb")->statusTip().toStdString(), english().words(L10n::accountNoService));
  EXPECT_FALSE(command("viewOnWeb")->toolTip().isEmpty());
}

}  // namespace
}  // namespace tallowmere::app::testing
