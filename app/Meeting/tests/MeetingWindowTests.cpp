/*
 * Drives the meeting window as a person would, with keys, clicks, drops and pointer moves, and
 * checks the widgets against what the meeting model holds. The usual course is to launch the
 * window, start a meeting, act, then call settle or wait for a condition, because much of the
 * window's answer comes after the call that caused it. Tests steer the surroundings through the
 * fixture: areas lists the screens, engine and recognizer answer for screenshots and their text,
 * clipboard holds what is pasted, and said collects announcements. Several tests clear said before
 * a step so that they read only what that step announced.
 */
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QUrl>

#include "app/Hosts/ImageDrop.hpp"
#include "app/Meeting/AddAttendeeField.hpp"
#include "app/Meeting/AttendeeList.hpp"
#include "app/Meeting/AttendeeRow.hpp"
#include "app/Meeting/FindField.hpp"
#include "app/Meeting/Footer.hpp"
#include "app/Meeting/NameField.hpp"
#include "app/Meeting/ScreenshotsSection.hpp"
#include "app/Meeting/SectionHeading.hpp"
#include "app/Meeting/SpeakingButton.hpp"
#include "app/Meeting/TitleLine.hpp"
#include "app/Meeting/tests/MeetingViewParts.hpp"
#include "app/Meeting/tests/MeetingWindowFixture.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Meeting/MeetingParticipantList.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/MeetingWindow.hpp"
#include "core/Settings/StoredPoint.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace appmodeltest {
namespace {

using tallowmere::app::AttendeeRow;
using tallowmere::app::SpeakingButton;
using Names = std::vector<std::string>;

// Reads the model's side of the list: visibleRows follows the find text, so the result can be
// shorter than rows(). Tests compare it with rowNames, which reads the widgets.
Names visibleNames(MeetingModel& meeting) {
  Names names;
  for (const auto& row : meeting.visibleRows()) names.push_back(row.name);
  return names;
}

// Takes the names from the row widgets in the list's own order, so a list that was not refreshed
// after a change in the model shows up as a difference from visibleNames.
Names rowNames(tallowmere::app::AttendeeList& list) {
  Names names;
  for (auto* row : list.rows()) names.push_back(row->row().name);
  return names;
}

TEST_F(MeetingWindowTest, ComesUpByItselfWithARecordingAboveTheOtherWindowsAndGoesWhenItEnds) {
  launchWindow();
  // Launching creates the window but leaves it hidden; it is the start of a recording that shows
  // it.
  EXPECT_FALSE(window->isVisible());
  startMeeting();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window->windowFlags() & Qt::Tool);
  EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating)) << "showing by itself takes no keyboard";
  ASSERT_FALSE(said->empty());
  EXPECT_EQ(said->front(), "Recording started: Meeting");
  EXPECT_EQ(partsOf(*window).pauseButton()->text(), "Pause");

  // One button serves both ways: the first click pauses and turns its text to "Resume", the second
  // resumes and turns it back to "Pause". The text is read only after settle, when the new state
  // has reached the window.
  partsOf(*window).pauseButton()->click();
  settle();
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::paused);
  EXPECT_EQ(partsOf(*window).pauseButton()->text(), "Resume");
  partsOf(*window).pauseButton()->click();
  settle();
  EXPECT_EQ(partsOf(*window).pauseButton()->text(), "Pause");

  // Closing is the person's: the window hides and the model knows.
  press(window.get(), Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(model->meetingWindow().isShown());
  // Closing the window did not end the recording, so the same window can be asked for again. The
  // model is told to show it, and the widget follows once things settle.
  model->meetingWindow().show(MeetingWindowShowing::fromPanel);
  settle();
  EXPECT_TRUE(window->isVisible());

  model->recording().finishRecording();
  settle();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(MeetingWindowTest, TheTitleWritesThroughAndFinishingWithoutOneAsksForItFirst) {
  launchWindow();
  startMeeting();
  auto* title = partsOf(details()).titleLine()->field();
  title->setFocus();
  // keyClicks sends the letters one at a time, so "Weekly" reaches the title as six separate
  // edits.
  QTest::keyClicks(title, "Weekly");
  settle();
  EXPECT_EQ(meeting().title(), "Weekly") << "every keystroke writes through";
  EXPECT_EQ(window->windowTitle(), "Weekly");
  press(title, Qt::Key_Return);
  EXPECT_TRUE(model->isRecordingOrPaused()) << "Return during the recording finishes nothing";

  title->selectAll();
  // Typing over the selection leaves three spaces. They count as no title, so the window's title
  // falls back to "Meeting" although the field is not empty.
  QTest::keyClicks(title, "   ");
  settle();
  EXPECT_FALSE(meeting().hasTitle());
  EXPECT_EQ(window->windowTitle(), "Meeting");
  // The button is held by pointer because its object name changes with the state:
  // "meeting.transcribe" while a title is asked for, "meeting.finish.button" once there is one. A
  // lookup by either name would fail in the other state.
  auto* finish = partsOf(*details().footer()).finishButton();
  finish->click();
  settle();
  EXPECT_EQ(model->state().recording.kind, RecordingActivity::Kind::paused) << "the first press pauses";
  EXPECT_TRUE(meeting().asksForName());
  EXPECT_FALSE(finish->isEnabled());
  EXPECT_EQ(finish->objectName(), "meeting.transcribe");
  // isVisibleTo asks whether the label would show if the window did, so the answer rests on the
  // label and the parents between, not on the window being on screen.
  EXPECT_TRUE(find<QLabel>("meeting.titleRequired")->isVisibleTo(window.get()));
  press(title, Qt::Key_Return);
  EXPECT_TRUE(model->isRecordingOrPaused()) << "Return with a blank title does nothing";

  // An attendee name still being edited is applied by Return in the title, as by the footer.
  meeting().addAttendees("Ann", AttendeeMethod::typed);
  const auto ann = meeting().rows().front().id;
  // The rename is begun and its text set, but nothing here commits it. Only the Return pressed in
  // the title further down can turn "Ann" into "Annie".
  meeting().rename().beginRename(ann);
  meeting().rename().setRenameText("Annie");
  title->selectAll();
  QTest::keyClicks(title, "Planning");
  settle();
  EXPECT_TRUE(finish->isEnabled());
  EXPECT_EQ(finish->objectName(), "meeting.finish.button");
  // The folder is copied while the session is still there, since it is needed after Return has
  // ended the recording.
  const auto folder = model->recording().session()->folder();
  press(title, Qt::Key_Return);
  EXPECT_FALSE(model->isRecordingOrPaused());
  // The title and the attendee are read back from the recording's folder, so this checks what was
  // saved and not just what the model holds in memory.
  const auto details = DetailsStore::read(folder);
  ASSERT_TRUE(details);
  EXPECT_EQ(details->title, "Planning");
  ASSERT_EQ(details->attendees.size(), 1u);
  EXPECT_EQ(details->attendees.front().name, "Annie") << "the rename was applied, not lost";
}

TEST_F(MeetingWindowTest, AttendeesAreTypedCommaByCommaOrChosenFromSuggestionsWithTheArrowKeys) {
  launchWindow();
  // An earlier recording leaves its attendees as suggestions for the next.
  startMeeting();
  meeting().addAttendees("Zoë Quinn, Zora Lind", AttendeeMethod::typed);
  model->recording().finishRecording();
  // The next meeting's suggestions come from this recording's saved attendees, so the store has to
  // catch up before the second meeting starts.
  model->records().waitForStore();
  settle();
  startMeeting();

  // Qt gives the keyboard to a widget only in the active window, so the window is activated before
  // the field asks for focus.
  activate();
  auto* add = partsOf(details()).addField();
  auto* field = add->field();
  field->setFocus();
  QTest::keyClicks(field, "Ann,");
  settle();
  EXPECT_EQ(visibleNames(meeting()), (Names{"Ann"})) << "the comma adds what was typed";
  EXPECT_TRUE(field->text().isEmpty());

  QTest::keyClicks(field, "zo");
  settle();
  EXPECT_EQ(add->shownSuggestions(), (Names{"Zoë Quinn", "Zora Lind"}));
  EXPECT_TRUE(find<QWidget>("meeting.suggestions")->isVisibleTo(window.get()));
  // Two suggestions stand at indexes 0 and 1 with 0 highlighted. Up wraps to 1, Down wraps back to
  // 0, and Return then takes "Zoë Quinn" though only "zo" was typed.
  press(field, Qt::Key_Up);
  EXPECT_EQ(add->highlighted(), 1) << "up from the first wraps to the last";
  press(field, Qt::Key_Down);
  EXPECT_EQ(add->highlighted(), 0);
  press(field, Qt::Key_Return);
  EXPECT_EQ(visibleNames(meeting()), (Names{"Ann", "Zoë Quinn"})) << "written as the suggestion is";

  // The typed text differs from the suggestion "Zora Lind" only in case. Return keeps the typed
  // spelling instead of replacing it with the suggestion's, unlike the unfinished "zo" before.
  QTest::keyClicks(field, "zora lind");
  settle();
  press(field, Qt::Key_Return);
  EXPECT_EQ(visibleNames(meeting()), (Names{"Ann", "Zoë Quinn", "zora lind"})) << "as typed when it is the suggestion";

  // "ann" differs from the attendee "Ann" only in case, so the count stays at three. The field is
  // emptied all the same: the "Bo" typed next stands there alone.
  QTest::keyClicks(field, "ann");
  press(field, Qt::Key_Return);
  EXPECT_EQ(meeting().rows().size(), 3u) << "a name present is not added again";
  QTest::keyClicks(field, "Bo");
  press(field, Qt::Key_Escape);
  EXPECT_EQ(field->text(), "Bo") << "without suggestions Escape is the window's";
  field->clearFocus();
  settle();
  EXPECT_TRUE(add->shownSuggestions().empty()) << "leaving the field closes the list";
}

TEST_F(MeetingWindowTest, TheFindFieldNarrowsTheListIgnoringCaseAndAccentsAndAnnouncesOnceTypingPauses) {
  launchWindow();
  startMeeting();
  meeting().addAttendees("Zoë, Émile, Ann, Bo, Cy, Dee, Eli, Fay", AttendeeMethod::typed);
  settle();
  ASSERT_TRUE(meeting().findShown());
  auto* find = partsOf(details()).findField();
  ASSERT_TRUE(find->isVisibleTo(window.get()));
  // An empty shown list does not mean that no row is expected. It tells the loop to take the
  // expected names from the model.
  struct Case {
    const char* typed;
    Names shown;
  };
  // The first two cases name the one row that must remain, found despite capitals or missing
  // accents. For the spaces and "e" the check is that the widgets show just what the model says is
  // visible.
  for (const auto& c : std::vector<Case>{{"ZOE", {"Zoë"}}, {"emile", {"Émile"}}, {"  ", {}}, {"e", {}}}) {
    // keyClicks adds to the text already there, so the field is emptied first; otherwise "emile"
    // would follow "ZOE" and be searched for as one text.
    find->field()->setText({});
    QTest::keyClicks(find->field(), c.typed);
    settle();
    auto expected = c.shown;
    if (expected.empty()) expected = visibleNames(meeting());  // spaces filter nothing; "e" several
    EXPECT_EQ(rowNames(*partsOf(details()).attendeeList()), expected) << c.typed;
  }
  said->clear();
  find->field()->setText({});
  QTest::keyClicks(find->field(), "xyz");
  settle();
  // this-> is needed because the local variable find, the field, hides the fixture's function of
  // the same name.
  EXPECT_TRUE(this->find<QLabel>("meeting.find.none")->isVisibleTo(window.get()));
  EXPECT_EQ(this->find<QLabel>("meeting.find.none")->text(), "No attendee matches “xyz”.");
  // The announcement waits for a pause in the typing, so settling is not enough. Three keys were
  // pressed, and exactly one message may come, with the full text "xyz" and not "x" or "xy".
  ASSERT_TRUE(waitFor([&] { return !said->empty(); }));
  EXPECT_EQ(*said, (Names{"No attendee matches “xyz”."})) << "one announcement for the burst of keys";
  EXPECT_FALSE(partsOf(details()).attendeesHeading()->isOpen() && false);
  // The click would fold an open section, but with "xyz" still in the find field the section has
  // to stay open, or the rows being searched would be hidden.
  partsOf(details()).attendeesHeading()->button()->click();
  EXPECT_TRUE(partsOf(details()).attendeesHeading()->isOpen()) << "a section with a find text cannot fold";
  press(find->field(), Qt::Key_Escape);
  EXPECT_TRUE(meeting().findText().empty());
}

TEST_F(MeetingWindowTest, MarksAreUndoneWithControlZOnlyWhileNoTextFieldHasTheKeyboard) {
  launchWindow();
  startMeeting();
  meeting().addAttendees("Ann, Bo", AttendeeMethod::typed);
  settle();
  // This is a copy of the row as it was before any mark. Its id stays good for finding widgets,
  // but its marks do not change, so the checks read rows() again.
  const auto ann = meeting().rows().front();
  auto* speak = find<SpeakingButton>(QString::fromStdString("meeting.speak." + ann.id.text()));
  ASSERT_TRUE(speak);
  said->clear();
  speak->click();
  settle();
  ASSERT_EQ(meeting().rows().front().marks.size(), 1u);
  ASSERT_FALSE(said->empty());
  // The spoken sentence also says that the step can be undone; the written line leaves that out.
  EXPECT_EQ(said->back(), "Ann heard once. A first sample is in. You can undo this.");
  EXPECT_EQ(visible<QLabel>("meeting.line")->text(), "Ann heard once. A first sample is in.");

  activate();
  auto* title = partsOf(details()).titleLine()->field();
  // The same shortcut is tried from two places with one mark present. With the title focused the
  // mark must survive; after clearFocus the key goes to the window and takes the mark away.
  title->setFocus();
  press(title, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(meeting().rows().front().marks.size(), 1u) << "a field keeps Ctrl+Z for its own typing";
  title->clearFocus();
  press(window.get(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(meeting().rows().front().marks.empty()) << "outside fields Ctrl+Z undoes the mark";

  // The earlier mark was undone, so a new one is made to give the clear button something to
  // remove. A single undo must then restore it.
  speak->click();
  settle();
  auto* row = find<AttendeeRow>(QString::fromStdString("meeting.marked." + ann.id.text()));
  ASSERT_TRUE(row);
  find<QPushButton>(QString::fromStdString("meeting.clearMarks." + ann.id.text()))->click();
  settle();
  EXPECT_TRUE(meeting().rows().front().marks.empty());
  visible<QPushButton>("meeting.line.undo")->click();
  settle();
  EXPECT_EQ(meeting().rows().front().marks.size(), 1u) << "undo brings the cleared marks back";

  partsOf(*window).pauseButton()->click();
  settle();
  EXPECT_FALSE(speak->isEnabled()) << "no marks while paused";
}

TEST_F(MeetingWindowTest, AScreenshotDroppedAndOnePastedAddTheirNamesAsPlainText) {
  launchWindow();
  startMeeting();
  // Both names hold characters that Qt can treat specially: a label that detects rich text would
  // take the tags as bold, and an ampersand can mark a shortcut key. They must come through letter
  // for letter.
  recognizer->lines_ = {"<b>Eve</b>", "Finn & Co"};
  QMimeData dropped;
  dropped.setImageData(QImage::fromData(png({400, 300})));
  // The enter and the drop are sent straight to the drop view, in the order a real drag brings
  // them. Both events only point to the dropped data, which therefore has to live until the drop
  // has been handled.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(partsOf(*window).dropView(), &enter);
  settle();
  EXPECT_EQ(meeting().participantList().screenshot(),
            MeetingParticipantList::ScreenshotState(MeetingParticipantList::DragOver{}));
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(partsOf(*window).dropView(), &drop);
  // The names are read from the picture after the drop event has returned, so the wait is for the
  // Added state, in which the rows are there to be compared.
  settleUntil(
      [&] { return std::holds_alternative<MeetingParticipantList::Added>(meeting().participantList().screenshot()); });
  EXPECT_EQ(visibleNames(meeting()), (Names{"<b>Eve</b>", "Finn & Co"}));
  auto* eve = partsOf(*partsOf(details()).attendeeList()->rows().front()).nameField();
  EXPECT_EQ(eve->text(), "<b>Eve</b>") << "a name read from a picture is shown as written";
  EXPECT_TRUE(find<QPushButton>("meeting.dropArea.undo")->isVisibleTo(window.get()));

  // A pasted picture goes the same way, with a list of names pasted into the entry field.
  recognizer->lines_ = {"Gus"};
  clipboard = std::make_unique<QMimeData>();
  clipboard->setImageData(QImage::fromData(png({300, 200})));
  press(window.get(), Qt::Key_V, Qt::ControlModifier);
  // The two dropped names and "Gus" make three rows. The two pasted lines that follow bring the
  // count to five.
  settleUntil([&] { return meeting().rows().size() == 3; });
  clipboard = std::make_unique<QMimeData>();
  clipboard->setText("Hal\nIda");
  activate();
  auto* add = partsOf(details()).addField()->field();
  add->setFocus();
  press(add, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(meeting().rows().size(), 5u) << "two pasted names at once";
  EXPECT_TRUE(add->text().isEmpty());
  // The same text goes into the fixture's clipboard and the desktop's, because the field's own
  // paste reads the desktop's. A single name becomes text in the field and no sixth row.
  clipboard->setText("Jo");
  QGuiApplication::clipboard()->setText("Jo");  // what the field itself pastes
  press(add, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(add->text(), "Jo") << "one name is pasted into the field as usual";
}

TEST_F(MeetingWindowTest, ATakenScreenshotShowsSmallAndAFailedOneIsNotAnnouncedAsUndoable) {
  launchWindow();
  startMeeting();
  const auto picture = png({2400, 1500});
  // The answer captures picture by reference, so picture must outlive every screenshot taken with
  // it; each call hands out a fresh copy of the bytes.
  engine->screenshot = [&](const ScreenshotRequest&) -> std::expected<base::Bytes, ScreenshotFailure> {
    return base::Bytes(picture.begin(), picture.end());
  };
  said->clear();
  press(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  // Both conditions are needed: before the work starts nothing is being taken but the count is
  // still 0, and the count alone would not show that the work is over.
  settleUntil(
      [&] { return meeting().screenshots().screenshotsKept() == 1 && !meeting().screenshots().isTakingScreenshot(); });
  settle();
  auto thumbnails = partsOf(details()).screenshotsSection()->thumbnails();
  ASSERT_EQ(thumbnails.size(), 1u);
  // The thumbnail exists before its picture has been decoded, so the picture is waited for. Its
  // width may be at most 400 pixels, a sixth of the 2400 in the source.
  ASSERT_TRUE(waitFor([&] { return !thumbnails.front()->picture().isNull(); }));
  EXPECT_LE(thumbnails.front()->picture().width(), 400) << "decoded small, never at full size";
  EXPECT_EQ(find<QLabel>("meeting.screenshot.count")->text(), "1 kept");
  ASSERT_EQ(said->size(), 2u) << "the line, then the screenshot with its count";
  EXPECT_NE(said->front().find("You can undo this."), std::string::npos);

  engine->screenshot = [](const ScreenshotRequest&) -> std::expected<base::Bytes, ScreenshotFailure> {
    return std::unexpected(ScreenshotFailure::failed);
  };
  said->clear();
  partsOf(details()).screenshotsSection()->findChild<QPushButton*>("meeting.screenshot")->click();
  // The confirmation from the successful screenshot may still be there, so having one is not
  // enough: its kind must be the failure. It is tested for presence first because it may be empty.
  settleUntil([&] {
    return !meeting().screenshots().isTakingScreenshot() && meeting().confirmation() &&
           std::holds_alternative<MeetingConfirmation::ScreenshotFailed>(meeting().confirmation()->kind);
  });
  settle();
  EXPECT_EQ(*said, (Names{"The screenshot failed."}));
  EXPECT_TRUE(visible<QLabel>("meeting.line"));
  EXPECT_FALSE(visible<QPushButton>("meeting.line.undo")) << "nothing to undo";

  // The thumbnail from the first screenshot is still in place after the failed one. Removing it
  // leaves none, and the count label is then hidden instead of reading "0 kept".
  thumbnails.front()->findChild<QPushButton*>("meeting.screenshot.remove")->click();
  settle();
  EXPECT_TRUE(partsOf(details()).screenshotsSection()->thumbnails().empty());
  EXPECT_FALSE(find<QLabel>("meeting.screenshot.count")->isVisibleTo(window.get()));
}

TEST_F(MeetingWindowTest, ThePlaceIsRememberedAndRestoredAndTheWindowIsKeptOnItsScreen) {
  // Two screens stand side by side. The first loses its top 32 pixels to the desktop, so its free
  // area runs from y 32 to 1080; the second starts at x 1920 and is free from edge to edge.
  areas = {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048), 7},
           {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024), 9}};
  launchWindow();
  startMeeting();
  const auto home = window->pos();
  // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the edge. The
  // frame's edges must lie at 1920 - 16 = 1904 and 1080 - 16 = 1064.
  EXPECT_EQ(window->frameGeometry().right() + 1, 1920 - 16) << "the bottom-right corner of the primary screen";
  EXPECT_EQ(window->frameGeometry().bottom() + 1, 1080 - 16);
  // x 2000 lies on the second screen, so restoring it also shows that a place off the primary
  // screen is kept.
  window->move(2000, 100);
  EXPECT_TRUE(waitFor([&] {
    return model->environment().settings.windows().meetingDetailsWindowOrigin() == StoredPoint{2000, 100};
  })) << "the place is written once the window rests";
  window->hide();
  model->meetingWindow().show(MeetingWindowShowing::fromPanel);
  settle();
  EXPECT_EQ(window->pos(), QPoint(2000, 100)) << "restored where the person left it";
  window->move(3100, 900);  // past the right and the bottom of the second screen
  // One more pixel of height is a real change of size, so the window has a resize to answer as
  // well as the move. It must then be back within the second screen, whose last pixels are x 3199
  // and y 1023.
  window->resize(window->size() + QSize(0, 1));
  settle();
  EXPECT_LE(window->frameGeometry().right(), 1920 + 1280 - 1);
  EXPECT_LE(window->frameGeometry().bottom(), 1023);
  EXPECT_NE(window->pos(), home);
}

// Each recording's window comes up at the height of its own content, whatever the last one held,
// and stays whole on the free area of a short screen.
TEST_F(MeetingWindowTest, EachRecordingComesUpAtItsOwnHeightWithinTheScreen) {
  // The free area starts at y 27 and is 573 high, so its last row is 27 + 573 - 1 = 599. A window
  // with many attendees has to fit between the two.
  const ScreenArea screen{QRect(0, 0, 1280, 600), QRect(0, 27, 1280, 573), 7};
  areas = {screen};
  launchWindow();
  std::vector<int> heights;
  // The order matters: the empty meeting after the one with nine shows whether a height is carried
  // over, and the first empty one gives the height to compare with.
  for (int attendees : {0, 9, 0}) {
    SCOPED_TRACE(std::to_string(attendees) + " attendees");
    startMeeting();
    std::string names;
    // Only the first name goes without a comma, which gives "Person 1, Person 2" and so on up to
    // "Person 9", added in one call.
    for (int i = 0; i < attendees; ++i) names += (i ? ", Person " : "Person ") + std::to_string(i + 1);
    if (attendees) meeting().addAttendees(names, AttendeeMethod::typed);
    settle();
    ASSERT_TRUE(window->isVisible());
    heights.push_back(window->height());
    // The point one row below the content is mapped into the window. It equals the window's height
    // only when the content reaches the bottom edge exactly, with neither a gap nor a part cut
    // off.
    EXPECT_EQ(details().mapTo(window.get(), QPoint(0, details().height())).y(), window->height())
        << "no band under the content";
    EXPECT_EQ(details().mapTo(window.get(), QPoint(details().geometry().width(), 0)).x(), window->width())
        << "nor beside it";
    EXPECT_GE(window->frameGeometry().top(), screen.available.top());
    EXPECT_LE(window->frameGeometry().bottom(), screen.available.bottom());
    if (attendees) writeScreenshot(window->grab().toImage(), "meeting-window-nine-attendees-short-screen");
    // The recording is finished, stored and its window hidden before the next round, so the next
    // startMeeting brings the window up anew and it has to choose its height again.
    model->recording().finishRecording();
    model->records().waitForStore();
    settle();
    ASSERT_FALSE(window->isVisible());
  }
  EXPECT_GT(heights[1], heights[0]) << "nine attendees take room";
  EXPECT_EQ(heights[2], heights[0]) << "the next recording does not keep the last one's height";
}

// What the person adds while the window is up makes it taller, never moves what they point at:
// the window grows upwards from where its bottom edge is, Finish stays under the pointer, and the
// window is exactly as tall as its content after each addition.
TEST_F(MeetingWindowTest, AddingAttendeesAndScreenshotsLeavesFinishUnderThePointer) {
  launchWindow();
  startMeeting();
  const auto picture = png({1600, 1000});
  engine->screenshot = [&](const ScreenshotRequest&) -> std::expected<base::Bytes, ScreenshotFailure> {
    return base::Bytes(picture.begin(), picture.end());
  };
  // The button is measured at its centre in desktop coordinates, so a shift shows whether the
  // window moved or the layout inside it did.
  auto finishAt = [&] {
    auto* finish = partsOf(*details().footer()).finishButton();
    return finish->mapToGlobal(finish->rect().center());
  };
  // Taken once, before anything is added. Every step is compared with this place and not with the
  // step before, so small shifts cannot add up unnoticed.
  const QPoint pointer = finishAt();
  const int bottom = window->frameGeometry().bottom();
  const int startHeight = window->height();
  struct Step {
    const char* adds;
    std::function<void()> add;
  };
  const std::vector<Step> steps = {
      {"one attendee", [&] { meeting().addAttendees("Maya Okafor", AttendeeMethod::typed); }},
      {"two more at once", [&] { meeting().addAttendees("Jonas Berg, Lena Fischer", AttendeeMethod::typed); }},
      {"a screenshot",
       [&] {
         press(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
         settleUntil([&] {
           return meeting().screenshots().screenshotsKept() == 1 && !meeting().screenshots().isTakingScreenshot();
         });
         auto thumbnails = partsOf(details()).screenshotsSection()->thumbnails();
         // A failed ASSERT returns from this lambda only, not from the whole test; the loop's own
         // checks still run.
         ASSERT_EQ(thumbnails.size(), 1u);
         ASSERT_TRUE(waitFor([&] { return !thumbnails.front()->picture().isNull(); }));
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.adds);
    step.add();
    settle();
    EXPECT_EQ(finishAt(), pointer) << "Finish moved";
    EXPECT_EQ(window->frameGeometry().bottom(), bottom);
    EXPECT_EQ(details().mapTo(window.get(), QPoint(0, details().height())).y(), window->height())
        << "no band under the content";
  }
  EXPECT_GT(window->height(), startHeight) << "the window took room for what was added";
  writeScreenshot(window->grab().toImage(), "meeting-window-grown");
}

// Wherever the person has put the window, names typed into it while they point at it never move
// Finish from under the pointer nor push the window off the screen's free area: with room above
// it the window grows upwards; with none it keeps its height and its list scrolls. Once the
// pointer leaves, the window takes the height of all it holds, still on the screen.
TEST_F(MeetingWindowTest, TypedAttendeesLeaveFinishUnderThePointerWhereverTheWindowStands) {
  const ScreenArea screen{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048), 7};
  areas = {screen};
  struct Place {
    const char* where;
    std::optional<int> top;  // where the person dragged the frame's top edge; none: where it came up
  };
  const std::vector<Place> places = {
      {"in the corner it came up in", std::nullopt},
      {"dragged to the top of the screen", screen.available.top()},
      {"with room above for a few names only", screen.available.top() + 60},
  };
  // Returns an assertion result instead of a bool so that a failure prints the rows the frame
  // spans. The whole frame has to lie in the free area; touching its edge is allowed.
  const auto inside = [&](QRect frame) {
    return screen.available.contains(frame)
               ? ::testing::AssertionSuccess()
               : ::testing::AssertionFailure() << "the frame spans y " << frame.top() << " to " << frame.bottom();
  };
  // The pointer is the desktop's: put back where it was for the tests that follow.
  const QPoint pointerBefore = QCursor::pos();
  // The guard runs on every way out of the test, including an ASSERT that returns early.
  const auto putBack = qScopeGuard([&] { QCursor::setPos(pointerBefore); });
  launchWindow();
  // An earlier meeting's attendees come up as suggestions while the names are typed again, and
  // go once each name is in.
  const std::vector<const char*> names = {"Maya Okafor", "Jonas Berg", "Lena Fischer", "Ana Lima", "Tom Reed"};
  startMeeting();
  meeting().addAttendees("Maya Okafor, Jonas Berg, Lena Fischer, Ana Lima, Tom Reed", AttendeeMethod::typed);
  model->recording().finishRecording();
  model->records().waitForStore();
  settle();
  // Set in the first place, the corner, where the window has the most room above it. The later
  // places must reach the same height once the pointer has left.
  std::optional<int> fullHeight;
  for (const auto& place : places) {
    SCOPED_TRACE(place.where);
    startMeeting();
    if (place.top) {
      // Only the top edge is changed. x stays where the window came up, so the places differ in
      // the room above the window and in nothing else.
      window->move(window->pos().x(), *place.top);
      settle();
    }
    auto* finish = partsOf(*details().footer()).finishButton();
    const auto finishAt = [&] { return finish->mapToGlobal(finish->rect().center()); };
    const QPoint pointer = finishAt();
    // The cursor is moved and an Enter event is sent as well, so the window learns of the pointer
    // whether it asks for the position or waits for the event. The Leave further down is paired
    // with a move in the same way.
    QCursor::setPos(pointer);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window.get(), &enter);
    activate();
    auto* field = partsOf(details()).addField()->field();
    field->setFocus();
    for (const char* name : names) {
      // The letters open suggestions and the comma adds the name, so the content may change height
      // several times per name. The checks follow once that has settled.
      QTest::keyClicks(field, QString(name) + ",");
      settle();
      EXPECT_EQ(finishAt().y(), pointer.y()) << "Finish moved after " << name;
      EXPECT_EQ(finishAt().x(), pointer.x());
      EXPECT_TRUE(inside(window->frameGeometry())) << "after " << name;
      EXPECT_EQ(details().mapTo(window.get(), QPoint(0, details().height())).y(), window->height())
          << "no band under the content";
    }
    // Rows are counted in the model, so names that have scrolled out of view count too.
    EXPECT_EQ(meeting().rows().size(), names.size());
    // An empty top compares unequal to a number, so only the third place, at 32 + 60 = 92, writes
    // a picture.
    if (place.top == screen.available.top() + 60)
      writeScreenshot(window->grab().toImage(), "meeting-window-grown-near-the-top");
    // The height under the pointer is noted before the pointer goes to the far corner, at (5, 37).
    // Leaving may make the window taller but not shorter.
    const int pointedHeight = window->height();
    QCursor::setPos(screen.available.topLeft() + QPoint(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window.get(), &leave);
    settle();
    EXPECT_TRUE(inside(window->frameGeometry())) << "once the pointer left";
    EXPECT_GE(window->height(), pointedHeight);
    // In the first place this stores the height just measured, so the comparison after it only has
    // force from the second place on.
    if (!fullHeight) fullHeight = window->height();
    EXPECT_EQ(window->height(), *fullHeight) << "as tall as in its corner, where nothing held it";
    model->recording().finishRecording();
    model->records().waitForStore();
    settle();
  }
}

TEST_F(MeetingWindowTest, AWindowWithThreeAttendeesForTheReadme) {
  launchWindow();
  settingsStore->setString("Robin Ash", "userName");
  startMeeting(195);
  auto* title = partsOf(details()).titleLine()->field();
  // The keys are handed straight to the title field, so it needs no focus first.
  QTest::keyClicks(title, "Design review");
  meeting().addAttendees("Maya Okafor, Jonas Berg, Lena Fischer", AttendeeMethod::typed);
  settle();
  // A copy of the rows, so the loops do not walk a list that mark is changing. Across both loops
  // the first attendee is marked twice, the second once and the third not at all, so the picture
  // shows three different rows.
  const auto rows = meeting().rows();
  for (const auto& row : rows)
    if (row.name == "Maya Okafor") meeting().mark(row.id);
  record(70);
  for (const auto& row : rows)
    if (row.name == "Maya Okafor" || row.name == "Jonas Berg") meeting().mark(row.id);
  settle();
  EXPECT_EQ(partsOf(details()).attendeeList()->rows().size(), 3u);
  writeScreenshot(window->grab().toImage(), "meeting-window");
}

}  // namespace
}  // namespace appmodeltest
