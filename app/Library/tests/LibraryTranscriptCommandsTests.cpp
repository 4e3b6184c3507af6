/*
 * Checks the menu and keyboard commands that belong to the open record's transcript, and the
 * recording commands beside them. The fixture puts two records on disk and gives a transcript to
 * the first; tests choose records through the model with show(), set the keyboard focus, then
 * trigger a menu command or send a key. What follows is read from three places: the model's
 * selection, the system clipboard and the usage events. Tests run tables of cases in one window,
 * so selection, focus and clipboard are set anew in a round wherever the outcome depends on them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>

#include <stdexcept>

#include "app/Library/LibraryWindowKeys.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Record/RecordView.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TranscriptPasteboard.hpp"
#include "app/Record/Transcript/TurnHits.hpp"
#include "app/Shell/MainMenu.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

// The commands of the open record's transcript: the menu's Copy Transcript, Ctrl+A and Ctrl+C on
// its turns, and the recording commands that follow the recording under way.
namespace tallowmere::app::testing {
namespace {

// Two records on disk; the first has a transcript of four turns, the second none yet.
class LibraryTranscriptCommandsTest : public LibraryWindowTest {
 protected:
  void SetUp() override {
    LibraryWindowTest::SetUp();
    // Record 1 is dated a day after record 2 and so is the newest, which the last test relies on
    // when it expects record 1 to open by itself.
    for (int n = 1; n <= 2; ++n) {
      auto row = fixtureRecord(n, n == 1 ? "2026-12-16T10:00:00.000+01:00" : "2026-12-15T10:00:00.000+01:00",
                               n == 1 ? "Design review" : "Stand-up");
      const auto folder = root / "Recordings" / ("Record " + std::to_string(n));
      row.folderPath = folder.string();
      std::filesystem::create_directories(folder);
      RecordingDetails details;
      details.id = row.id;
      details.title = row.title;
      details.startedAt = row.startedAt;
      details.length = Seconds(row.length);
      EXPECT_TRUE(DetailsStore::write(details, folder, app->env.identifiers.userID));
      records.push_back(row);
    }
    using fixtures::turn;
    Transcript transcript;
    // Voice 1 is the person's own and is written as "Me" in the copied text; voice 2 has no name
    // and becomes "Speaker 2".
    transcript.voices = {fixtures::voiceRecord(1, true), fixtures::voiceRecord(2)};
    transcript.turns = {turn(2, 0, 6, "Good morning."), turn(1, 7, 12, "Morning."), turn(2, 13, 20, "Shall we start?"),
                        turn(1, 21, 30, "Yes, the release first.")};
    // The transcript is found by the record's folder path, so the key must be the same text as the
    // row's folderPath set above.
    app->transcripts[records[0].folderPath] = transcript;
    records[0].detailsUpdatedAt = *Timestamp::fromText("2026-12-17T10:00:00.000+01:00");
    records[0].transcriptUpdatedAt = records[0].detailsUpdatedAt;
  }

  // Hides the base fixture's function of the same name to pass the records of SetUp(). Changes to
  // a row must be made before this call or published afterwards.
  LibraryWindow& openWithMenu(LibraryActions actions = {}) {
    return LibraryWindowTest::openWithMenu(records, std::move(actions));
  }

  // Selects through the model, not by clicks in the list, so the keyboard focus is not part of it.
  // An empty set leaves nothing open, and two numbers select both records and open neither.
  void show(std::set<int> shown) {
    std::set<base::UUID> ids;
    for (int n : shown) ids.insert(recordID(n));
    model->openRecord().selectRecords(ids);
    settle();
  }
  // The assertion returns from this helper alone: a test whose focus did not arrive is marked
  // failed but goes on to its next line.
  void focus(QWidget& widget) {
    widget.setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == &widget; }));
  }
  static std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
  // Reads the Markdown that a transcript copy lays beside the plain text. It gives an empty string
  // when the clipboard holds no data or none of that type.
  static std::string clipboardMarkdown() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(TranscriptPasteboard::markdownType).toStdString() : std::string();
  }
  TranscriptLinesView& transcriptView() const {
    auto* view = window->findChild<TranscriptLinesView*>();
    // A missing view fails this test alone, not the whole shard.
    if (!view) throw std::runtime_error("the library window shows no transcript");
    return *view;
  }

  std::vector<RecordRow> records;
};

// The window asks canStart and activity through closures over local variables, so a case is set up
// by assigning the variables and refreshing. While a recording is under way or paused, Start is
// off even though canStart says true.
TEST_F(LibraryTranscriptCommandsTest, StartAndFinishRecordingFollowTheRecordingUnderWay) {
  RecordingActivity activity;
  bool canStart = true;
  std::vector<std::string> asked;
  LibraryActions actions;
  actions.recording.start = [&] { asked.push_back("start"); };
  actions.recording.canStart = [&] { return canStart; };
  actions.recording.finish = [&] { asked.push_back("finish"); };
  actions.recording.activity = [&] { return activity; };
  auto& w = openWithMenu(std::move(actions));
  auto* start = command("startRecording");
  auto* finish = command("finishRecording");

  struct Case {
    std::string when;
    RecordingActivity activity;
    bool canStart;
    bool startOffered, finishOffered;
  };
  const std::vector<Case> cases = {
      {"nothing recorded", RecordingActivity::none(), true, true, false},
      {"nothing recorded, but no recording may start", RecordingActivity::none(), false, false, false},
      {"recording", RecordingActivity::recording(65), true, false, true},
      {"paused", RecordingActivity::paused(65), true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    activity = c.activity;
    canStart = c.canStart;
    // Assigning the variables sends no notice, so the window has to be told to ask its actions
    // again.
    w.refresh();
    EXPECT_EQ(start->isEnabled(), c.startOffered);
    EXPECT_EQ(finish->isEnabled(), c.finishOffered);
    asked.clear();
    // Both commands are triggered in every case, the disabled ones too, to show that the enabled
    // state holds back the act and not just the look of the item.
    start->trigger();
    finish->trigger();
    settle();
    // Built in the order of the two triggers above. In no case are both offered, so at most one
    // word is expected.
    std::vector<std::string> expected;
    if (c.startOffered) expected.push_back("start");
    if (c.finishOffered) expected.push_back("finish");
    EXPECT_EQ(asked, expected) << "a disabled command does nothing when it is triggered anyway";
  }
}

// The text is compared in full, so a change to the heading, the time format or the blank lines
// between turns shows up here.
TEST_F(LibraryTranscriptCommandsTest, CopyTranscriptPutsTheOpenRecordsWholeTranscriptOnTheClipboard) {
  openWithMenu();
  auto* copyTranscript = command("copyTranscript");
  struct Case {
    std::string shown;
    std::set<int> records;
    bool offered;
  };
  // The offered case must stay last: the checks after the loop read the clipboard and the event
  // that it leaves behind.
  const std::vector<Case> cases = {
      {"nothing open", {}, false},
      {"a record without a transcript", {2}, false},
      {"both records selected", {1, 2}, false},
      {"a record with its transcript", {1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    show(c.records);
    EXPECT_EQ(copyTranscript->isEnabled(), c.offered);
    // A known text goes in first, so a command that is off can be seen to have left the clipboard
    // as it was.
    QGuiApplication::clipboard()->setText("before");
    copyTranscript->trigger();
    settle();
    if (!c.offered) {
      EXPECT_EQ(clipboardText(), "before");
    }
  }
  // The last line tells the silence after the last turn: that turn ends at second 30 of a record
  // of 12 min, and the rest is given as 11 min.
  EXPECT_EQ(clipboardText(),
            "2026-12-16 1000 Design review\n"
            "\n"
            "Date/time: 2026-12-16 10:00 UTC+01:00\n"
            "Length: 12 min\n"
            "Attendees: Me\n"
            "Topic: Design review\n"
            "\n"
            "00:00:00 Speaker 2: Good morning.\n"
            "\n"
            "00:00:07 Me: Morning.\n"
            "\n"
            "00:00:13 Speaker 2: Shall we start?\n"
            "\n"
            "00:00:21 Me: Yes, the release first.\n"
            "\n"
            "00:00:30 \u2014 no one spoke for 11 min\n");
  // The same copy also carries Markdown, where the time and speaker are in bold; one turn is
  // enough to tell the two forms apart.
  EXPECT_NE(clipboardMarkdown().find("**[00:00:13] Speaker 2:** Shall we start?"), std::string::npos);
  // The usage event names the scope and the number of turns, here the whole transcript with its
  // four.
  EXPECT_EQ(events().back(), seen(LibraryUsageEvents::transcriptCopied(CopyScope::whole, 4)));
}

// The same two keys mean different things depending on which widget has the keyboard. The cases
// set the focus and a turn selection, press the key or trigger the menu's command, and compare the
// turns selected, the clipboard and the records selected.
TEST_F(LibraryTranscriptCommandsTest, CtrlASelectsEveryTurnAndCtrlCCopiesThemWhileTheTranscriptHasTheKeyboard) {
  auto& w = openWithMenu();
  show({1});
  const auto turns = model->lines().turnIDs();
  // The cases below index into the turns, so a wrong count has to end the test here.
  ASSERT_EQ(turns.size(), 4u);
  using Turns = std::set<std::int64_t>;
  const Turns all(turns.begin(), turns.end());
  // A read-only text lying over the transcript, showing a selection of its own.
  auto* note = new QLineEdit("Ada Lovelace", &w);
  note->setReadOnly(true);
  note->setGeometry(QRect(transcriptView().mapTo(&w, QPoint(0, 0)), QSize(200, 24)));
  note->show();

  // What copying turns 1 and 2, counted from zero, must give: no heading, one blank line between
  // the turns and a line end after the last.
  const std::string secondAndThird = "00:00:07 Me: Morning.\n\n00:00:13 Speaker 2: Shall we start?\n";
  // The widgets are named by an enum and looked up in the loop, so the transcript view is found
  // afresh in each round that needs it.
  enum class Focus { window, transcript, list, search, selectedNote };
  struct Case {
    std::string pressed;
    Focus focus;
    Turns before;
    Qt::Key key;
    bool fromMenu;
    Turns after;
    std::string copied;  // what the clipboard holds after, "before" when it was left alone
  };
  const std::vector<Case> cases = {
      {"Ctrl+A on the transcript view selects every turn", Focus::transcript, {}, Qt::Key_A, false, all, "before"},
      {"Ctrl+A with the window's own keyboard, the same", Focus::window, {turns[1]}, Qt::Key_A, false, all, "before"},
      {"Ctrl+A in the search field is the field's", Focus::search, {}, Qt::Key_A, false, {}, "before"},
      {"Ctrl+A in the records list is the list's: every record, no turn",
       Focus::list,
       {},
       Qt::Key_A,
       false,
       {},
       "before"},
      {"Ctrl+C copies the selected turns",
       Focus::transcript,
       {turns[1], turns[2]},
       Qt::Key_C,
       false,
       {turns[1], turns[2]},
       secondAndThird},
      {"Edit > Copy, the same",
       Focus::window,
       {turns[1], turns[2]},
       Qt::Key_C,
       true,
       {turns[1], turns[2]},
       secondAndThird},
      {"Ctrl+C with no turn selected leaves the clipboard", Focus::transcript, {}, Qt::Key_C, false, {}, "before"},
      {"Ctrl+C while the list has the keyboard is not the turns'",
       Focus::list,
       {turns[1]},
       Qt::Key_C,
       false,
       {turns[1]},
       "before"},
      {"Ctrl+C on a text showing a selection copies that text",
       Focus::selectedNote,
       {turns[1]},
       Qt::Key_C,
       false,
       {turns[1]},
       "Lovelace"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressed);
    QWidget* focused = nullptr;
    switch (c.focus) {
      case Focus::window:
        focused = &w;
        break;
      case Focus::transcript:
        focused = &transcriptView();
        break;
      case Focus::list:
        focused = &partsOf(w).list();
        break;
      case Focus::search:
        focused = &partsOf(w).searchField();
        break;
      case Focus::selectedNote:
        focused = note;
        break;
    }
    // The record is shown before the focus is set and the turns are chosen last, so neither step
    // can disturb the selection the case starts from.
    show({1});
    focus(*focused);
    // Eight characters from position 4 of "Ada Lovelace" are "Lovelace", the text that case
    // expects on the clipboard.
    if (c.focus == Focus::selectedNote) note->setSelection(4, 8);
    model->lines().clearTurnSelection();
    // The second argument adds the turn to those selected; with it false, a case of two turns
    // would start with the last one alone.
    for (auto index : c.before) model->lines().selectTurn(index, true, false);
    QGuiApplication::clipboard()->setText("before");
    // The starting selection is checked too, since a case expecting no change would prove nothing
    // if the turns had not been selected.
    ASSERT_EQ(model->lines().selectedTurns.get(), c.before);
    // The menu's cases trigger the action itself and send no key, so they test the command and not
    // its shortcut.
    if (c.fromMenu)
      command(c.key == Qt::Key_C ? "copy" : "selectAll")->trigger();
    else
      QTest::keyClick(focused, c.key, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model->lines().selectedTurns.get(), c.after);
    EXPECT_EQ(clipboardText(), c.copied);
    // Ctrl+A in the list is the one case that changes which records are selected; in all the
    // others record 1 must stay the only one.
    if (c.focus != Focus::list || c.key != Qt::Key_A)
      EXPECT_EQ(model->openRecord().selectedRecords.get(), std::set{recordID(1)}) << "the records stay as they were";
    else
      EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(1), recordID(2)}));
  }
  // The last event is still the copy of two turns, although three Ctrl+C cases follow it: pressing
  // it with no turn selected, in the list or on the note reports no transcript copy.
  EXPECT_EQ(events().back(), seen(LibraryUsageEvents::transcriptCopied(CopyScope::selection, 2)));
}

// The window tells where a click landed from the frames in the record view's TurnHits. The test
// writes those frames by hand, so the result does not hang on fonts or layout.
TEST_F(LibraryTranscriptCommandsTest, AClickOnTheTranscriptsEmptySpaceEndsTheTurnSelection) {
  auto& w = openWithMenu();
  show({1});
  const auto turns = model->lines().turnIDs();
  // Turns 0, 1 and 2 are used below, so the count is checked before indexing.
  ASSERT_EQ(turns.size(), 4u);
  auto* view = qobject_cast<RecordView*>(partsOf(w).middlePage());
  ASSERT_NE(view, nullptr);
  TurnHits& hits = view->hits();
  struct Case {
    std::string where;
    Qt::MouseButton button;
    QPoint at;
    bool ended;
  };
  // The transcript lies at (400, 100) 500 wide and 400 high; one row takes its top 40 points.
  const std::vector<Case> cases = {
      {"below the rows", Qt::LeftButton, {600, 400}, true},
      {"on a row", Qt::LeftButton, {600, 120}, false},
      {"on the naming field", Qt::LeftButton, {450, 300}, false},
      {"a right click below the rows", Qt::RightButton, {600, 400}, false},
      {"outside the transcript", Qt::LeftButton, {200, 400}, false},
  };
  // The row covers y 100 to 140, so (600, 120) is on it, while (600, 400) is inside the transcript
  // and below the row. (450, 300) is in the field, which spans x 420 to 620 and y 290 to 314, and
  // (200, 400) lies left of the transcript.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    model->lines().clearTurnSelection();
    model->lines().selectTurn(turns[1], false, false);
    model->lines().selectTurn(turns[2], true, false);
    // The frames are written right before the click, with no event loop in between, so that the
    // window's own layout does not replace them first.
    hits.transcriptFrame = QRectF(400, 100, 500, 400);
    hits.rows.clear();
    hits.labels.clear();
    TurnHits::Row row;
    row.frame = QRectF(400, 100, 500, 40);
    hits.rows[turns[0]] = row;
    hits.fieldFrame = QRectF(420, 290, 200, 24);
    // Press and release are sent to the window itself in its own coordinates, the ones the frames
    // above are given in.
    QTest::mousePress(&w, c.button, Qt::NoModifier, c.at);
    QTest::mouseRelease(&w, c.button, Qt::NoModifier, c.at);
    EXPECT_EQ(model->lines().selectedTurns.get().empty(), c.ended);
    hits.fieldFrame.reset();
    settle();
  }
}

// Paste depends on two things at once: what the clipboard holds and where it could go. An image
// needs exactly one open record, while words need a text field with the keyboard.
TEST_F(LibraryTranscriptCommandsTest, PasteIsOfferedForAnImageTheOpenRecordMayKeepOrToATextFieldBeingTyped) {
  auto& w = openWithMenu();
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The cases keep plain pointers to these two, so they are declared before the table and live to
  // the end of the test.
  QMimeData image, words;
  image.setImageData(picture);
  words.setText("Agenda");
  struct Case {
    std::string when;
    std::set<int> shown;
    const QMimeData* clipboard;
    bool typing;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"an image, a record open", {1}, &image, false, true},
      {"words, a record open", {1}, &words, false, false},
      {"an image, nothing open", {}, &image, false, false},
      {"an image, two records selected", {1, 2}, &image, false, false},
      {"words, into the search field", {1}, &words, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    show(c.shown);
    // The search field and the window have different types, and the conditional operator needs one
    // common type, hence both casts.
    focus(c.typing ? static_cast<QWidget&>(partsOf(w).searchField()) : static_cast<QWidget&>(w));
    // The keys object asks this function for the clipboard, so each case decides what is on it
    // without touching the desktop's.
    partsOf(w).keys().clipboard = [&] { return c.clipboard; };
    w.refresh();
    EXPECT_EQ(command("paste")->isEnabled(), c.offered);
  }
}

// The choice is made when the window is shown, so each case prepares the model, closes the window
// and presents it again. The cases build on one another: the first publishes the records the next
// two choose from.
TEST_F(LibraryTranscriptCommandsTest, ShowingTheWindowWithNothingChosenOpensTheNewestRecord) {
  auto& w = open();
  settle();
  EXPECT_FALSE(model->openRecord().selection.get()) << "an empty library opens nothing";
  struct Case {
    std::string shown;
    std::function<void()> before;
    std::optional<int> opened;
  };
  const std::vector<Case> cases = {
      {"records came while it was closed: the newest opens", [&] { publish(records); }, 1},
      {"a record chosen before: it stays", [&] { show({2}); }, 2},
      {"several chosen before: they stay",
       [&] {
         show({1, 2});
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    c.before();
    w.close();
    settle();
    w.present(false);
    settle();
    // No number stands for a case where no single record is open.
    if (c.opened) {
      ASSERT_TRUE(model->open());
      EXPECT_EQ(model->open()->id, recordID(*c.opened));
    } else {
      EXPECT_FALSE(model->open());
    }
  }
  // No open record could also mean that nothing is selected; this tells the two apart by asking
  // for both records.
  EXPECT_EQ(model->openRecord().selectedRecords.get(), (std::set{recordID(1), recordID(2)}));
}

}  // namespace
}  // namespace tallowmere::app::testing
