/*
 * Drives a record view over the library model and checks what a person would see, hear, copy or
 * find on disk. Tests write records to disk and publish them to the model, select one, build the
 * view, then act through the model, the fixture player or Qt events sent to the widgets. Changes
 * reach the widgets through the model's notices and posted events, so most tests call `settle()`
 * between an act and the checks that follow it. The model, the view and the application fixture
 * are shared by the helpers and live for one test. References to transcript lines point into the
 * open record, so tests that change its lines copy a line or look it up again.
 */
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "app/Library/DropOutline.hpp"
#include "app/Record/PlayerBar.hpp"
#include "app/Record/RecordHeading.hpp"
#include "app/Record/RecordTitleField.hpp"
#include "app/Record/Transcript/CaretMotion.hpp"
#include "app/Record/Transcript/MarkedWords.hpp"
#include "app/Record/Transcript/PinnedSpeakerLabel.hpp"
#include "app/Record/Transcript/TranscriptLinesModel.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Transcript/TranscriptPasteboard.hpp"
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"
#include "app/Record/Transcript/TurnMenu.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "app/UI/KillSwitchMessage.hpp"
#include "app/UI/tests/UIParts.hpp"
#include "base/Clock.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Events/tests/SeenEvent.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"

namespace tallowmere::app::testing {
namespace {

using Body = OpenRecord::Body;

// Adds lookups by spoken words, so that tests name a turn by what is said in it and need not know
// its index. The helpers read the model and the view anew at each call; `pointOf` needs a view
// already shown, while the line lookups need only an open record.
class RecordViewBehaviour : public RecordViewTest {
 protected:
  // Needs an open record whose body is lines, not a notice; neither condition is checked here. The
  // reference follows the open record and must not be kept once the lines are replaced.
  const std::vector<DisplayLine>& lines() const { return model->open()->body.as<Body::Lines>()->lines; }

  // Takes the first turn that holds the words, with case and punctuation counted. In the weekly
  // meeting "roadmap" finds the turn at 31 s, while "roadmap." with its full stop finds the one at
  // 81 s.
  const DisplayLine& lineWith(const std::string& words) const {
    for (const auto& line : lines())
      if (line.turn() && line.turn()->text.find(words) != std::string::npos) return line;
    // An exception ends the test here. GoogleTest's ASSERT macros return without a value, so they
    // can't be used in a function that returns a reference.
    throw std::runtime_error("no turn with " + words);
  }

  // Where the word begins on screen, in the transcript's viewport.
  QPoint pointOf(const std::string& word, const DisplayLine& line) const {
    // A line's index, its row in the list and its layout are three separate things: the index is
    // turned into a row first, and the layout is then asked for by row.
    auto& transcript = view->transcript();
    const int row = transcript.lines().rowOf(line.index);
    const auto* layout = transcript.rows().turnLayout(row);
    // Searched as QString so that the offset counts UTF-16 units, as Qt's text positions do; a
    // byte offset from std::string would drift after the first non-ASCII character. The first
    // occurrence is taken.
    const int offset = QString::fromStdString(line.turn()->text).indexOf(QString::fromStdString(word));
    // `wordsOffset` shifts the position from the turn's words to the layout's own text. The extra
    // 1 asks for the place after the word's first letter, so the point lies on the word and not on
    // the boundary with the space before it.
    const auto place = layout->place(layout->wordsOffset() + offset + 1);
    const QPointF inRow = transcript.rows().wordsOrigin(row) + place->center() + QPointF(0, place->height() / 2);
    // The place is relative to the origin of the words, that origin to the row, and the row to the
    // viewport; adding the three gives a point that mouse and drag events can carry.
    return (QPointF(transcript.rowRect(line.index).topLeft()) + inRow).toPoint();
  }

  // Toggles, so it starts playback only from a player at rest. The word-marking test goes through
  // the same three steps a second time to pause.
  void play() {
    model->lines().togglePlayback();
    app->fixturePlayer.tell();
    settle();
  }

  // Read from the details file and not from the model, so it proves that a rename was written. An
  // unreadable file gives the title of default details, which makes the comparison fail without
  // throwing.
  std::string titleOnDisk(int n) const { return DetailsStore::read(folder(n)).value_or(RecordingDetails{}).title; }
};

// The meeting from the fixture has nine turns, one cut at 60 s and one gap from 150 to 170 s. Each
// line of the model must have its own row, pauses and gaps included.
TEST_F(RecordViewBehaviour, OpensARecordWithEveryLineOfItsTranscript) {
  showWeeklySync();
  auto& transcript = view->transcript();
  ASSERT_TRUE(transcript.isVisible());
  EXPECT_FALSE(view->notice().has_value());
  EXPECT_EQ(transcript.lines().rowCount(), static_cast<int>(lines().size()));
  int pauses = 0, gaps = 0;
  for (const auto& line : lines()) {
    // A bool adds 0 or 1, so the sums count the lines of each kind.
    pauses += std::holds_alternative<RecordingDetails::Cut>(line.content);
    gaps += std::holds_alternative<Transcript::Gap>(line.content);
  }
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(gaps, 1);
  EXPECT_EQ(view->titleField().text(), "Weekly sync");
  EXPECT_TRUE(partsOf(*view).playerBar().isVisible());
  // The fixture's default length is 300 seconds, shown as five minutes.
  EXPECT_EQ(partsOf(*view).playerBar().length().text(), "/ 00:05:00")
      << "the length stands after the position, set apart";
  writeScreenshot(view->grab().toImage(), "record-view");
  // `show` replaces the view with a new one, so `transcript` and the other references taken from
  // the first view must not be used after this line.
  show(900, 720, Appearance{true, false});
  writeScreenshot(view->grab().toImage(), "record-view-dark");
}

// The words the library's search found are marked in the open record's lines: on a tint behind
// each whole word searched, in every turn that holds it, and nowhere once the search is cleared.
TEST_F(RecordViewBehaviour, TheSearchedWordsAreMarkedInTheOpenTranscript) {
  // Measures the picture itself: the share of a word's box drawn in the tint is taken before the
  // search, during it and after it is cleared.
  showWeeklySync();
  auto& transcript = view->transcript();
  const QColor tint(0xB7, 0xC5, 0xD6);  // the chosen-row tint of the light look
  // How much of the word's box is drawn in the tint.
  auto tinted = [&](const std::string& words, const std::string& word) {
    const DisplayLine& line = lineWith(words);
    const int row = transcript.lines().rowOf(line.index);
    const auto* layout = transcript.rows().turnLayout(row);
    const int offset = QString::fromStdString(line.turn()->text).indexOf(QString::fromStdString(word));
    // The places before the first letter and after the last one bound the word. Their difference
    // is its width only while the word stands on one visual line, and the byte count equals the
    // letter count because the words used here are ASCII.
    const auto first = layout->place(layout->wordsOffset() + offset);
    const auto after = layout->place(layout->wordsOffset() + offset + static_cast<int>(word.size()));
    const QRectF box =
        QRectF(first->x(), first->y(), after->x() - first->x(), first->height())
            .translated(transcript.rows().wordsOrigin(row) + QPointF(transcript.rowRect(line.index).topLeft()));
    // The box is in the viewport's coordinates, so the viewport is grabbed and not the whole view.
    // Coordinates and pixels agree at a device pixel ratio of 1.
    const QImage picture = transcript.viewport()->grab().toImage();
    int inTint = 0, all = 0;
    // One pixel is left out on each side, so that blended edge pixels don't count.
    for (int y = int(box.top()) + 1; y < int(box.bottom()) - 1; ++y)
      for (int x = int(box.left()) + 1; x < int(box.right()) - 1; ++x) {
        const QColor seen = picture.pixelColor(x, y);
        ++all;
        // Each channel may differ by up to 5 steps, which allows for rounding in the drawing but
        // not for another colour.
        inTint += std::abs(seen.red() - tint.red()) < 6 && std::abs(seen.green() - tint.green()) < 6 &&
                  std::abs(seen.blue() - tint.blue()) < 6;
      }
    // A box with no pixels counts as 0, which avoids a division by zero.
    return all ? double(inTint) / all : 0.0;
  };
  EXPECT_LT(tinted("Then we move on to the roadmap", "roadmap"), 0.05) << "nothing is marked before a search";

  // Searched in capitals while the transcript has it in small letters, so this also proves that
  // the case of letters is ignored.
  model->records().searchText.set("ROADMAP");
  settle();
  // The letters are drawn over the tint and take up part of the box, so a marked word needs only
  // 30 percent of it. An unmarked word may have up to 5 percent of pixels that happen to come
  // close.
  EXPECT_GT(tinted("Then we move on to the roadmap", "roadmap"), 0.3);
  EXPECT_GT(tinted("The roadmap. I would", "roadmap"), 0.3) << "every turn that holds it";
  EXPECT_LT(tinted("Then we move on to the roadmap", "spring"), 0.05) << "only the words searched";
  EXPECT_LT(tinted("The roadmap. I would", "search"), 0.05);
  writeScreenshot(view->grab().toImage(), "record-view-search-marked");

  model->records().searchText.set("");
  settle();
  EXPECT_LT(tinted("The roadmap. I would", "roadmap"), 0.05) << "a cleared search marks nothing";
}

// Reads the text the list model offers for accessibility, kind by kind, first at rest and then
// while one turn plays.
TEST_F(RecordViewBehaviour, ScreenReadersHearEveryLineAndWhichTurnPlays) {
  showWeeklySync();
  const auto& items = view->transcript().lines();
  // Asks the model for the role directly, so the words are checked without a screen reader or a
  // row on screen.
  auto said = [&](const DisplayLine& line) {
    return items.data(items.index(items.rowOf(line.index)), Qt::AccessibleTextRole).toString().toStdString();
  };
  // The written return type keeps the result a reference into the open record; a deduced one would
  // copy the line.
  auto first = [&](auto holds) -> const DisplayLine& {
    for (const auto& line : lines())
      if (holds(line)) return line;
    throw std::runtime_error("no such line");
  };
  const auto& opening = lineWith("Good morning");
  const auto& answer = lineWith("Thanks. I checked");
  struct Case {
    const char* name;
    const DisplayLine& line;
    std::string words;
  };
  // Expected words at rest. The gap starts at 150 s, told as 00:02:30, and lasts until 170 s,
  // hence 20 seconds.
  const Case paused[] = {
      {"a turn: its time, speaker and words", opening,
       "00:00:00, Speaker 2: Good morning, shall we start with the release?"},
      {"a pause", first([](const DisplayLine& l) { return std::holds_alternative<RecordingDetails::Cut>(l.content); }),
       "Paused for 45 seconds"},
      {"a stretch not transcribed: where it starts, then what is missing",
       first([](const DisplayLine& l) { return std::holds_alternative<Transcript::Gap>(l.content); }),
       "00:02:30: Computer audio missing for 20 seconds"},
      {"a silence", first([](const DisplayLine& l) { return std::holds_alternative<DisplayLine::Silence>(l.content); }),
       "Silence, 1 minute"},
  };
  for (const auto& c : paused) EXPECT_EQ(said(c.line), c.words) << c.name;

  play();
  // 14 s falls in the turn from 13 to 20 s. The sentence heard still gives 00:00:13, the start of
  // the turn and not the playhead's position.
  app->fixturePlayer.beat(14);
  settle();
  EXPECT_EQ(said(answer), "Playing, 00:00:13, Me: Thanks. I checked the crash reports and they look quiet so far.")
      << "the turn playing says so";
  EXPECT_EQ(said(opening), "00:00:00, Speaker 2: Good morning, shall we start with the release?")
      << "the others do not";
}

// The pane is only 420 pixels high, so that the short meeting is long enough to scroll.
TEST_F(RecordViewBehaviour, TheHeadingCastsAShadowWhileLinesAreScrolledUnderIt) {
  showWeeklySync(900, 420);
  auto* shadow = view->findChild<QWidget*>("library.record.headingShadow");
  ASSERT_NE(shadow, nullptr);
  auto& scroll = *view->transcript().verticalScrollBar();
  // Above 2, the offsets below are reached as given and not clamped, and the end of the scroll
  // range is a case of its own.
  ASSERT_GT(scroll.maximum(), 2) << "the transcript must be longer than the pane";
  struct Case {
    int offset;
    bool shadow;
  };
  // One pixel of scrolling doesn't count yet, two do. The last case returns to the top, so a
  // shadow that stayed on would be caught.
  const Case cases[] = {{0, false}, {1, false}, {2, true}, {scroll.maximum(), true}, {0, false}};
  for (const auto& c : cases) {
    scroll.setValue(c.offset);
    settle();
    EXPECT_EQ(view->scrolledUnder(), c.shadow) << c.offset;
    EXPECT_EQ(shadow->isVisible(), c.shadow) << c.offset;
  }
  scroll.setValue(10);
  settle();
  const QRect heading = view->heading().geometry();
  // `QRect::bottom()` is the last row inside the rectangle, so the first row below the heading is
  // one further.
  EXPECT_EQ(shadow->geometry().top(), heading.bottom() + 1) << "just under the heading";
  EXPECT_EQ(shadow->width(), heading.width());
  const QImage picture = view->grab().toImage();
  // Compares two pixels in the same column: the first row under the heading and a row just inside
  // its lower edge.
  const QColor under = picture.pixelColor(heading.center().x(), heading.bottom() + 1);
  const QColor canvas = picture.pixelColor(heading.center().x(), heading.bottom() - 2);
  EXPECT_LT(under.lightness(), canvas.lightness()) << "the shadow darkens what lies under the heading";
}

// Both engines are switched off at once, so only the chosen engine can decide which of the two
// messages appears.
TEST_F(RecordViewBehaviour, AWaitingRecordSaysWhichSwitchedOffEngineItWaitsFor) {
  app->killSwitches = {{TallowmereFeature::openAITranscription, "Back within the hour.", std::nullopt},
                       {TallowmereFeature::localTranscription, "A fix is on its way.", std::nullopt}};
  addRecord(1, "Weekly sync", meeting(), 300, RecordRow::State::waiting);
  model->openRecord().select(recordID(1));
  struct Case {
    const char* name;
    TranscriptionEngine engine;
    const char* lead;
    const char* message;
  };
  const Case cases[] = {
      {"the service's engine", TranscriptionEngine::openAI, "Transcription by OpenAI is paused.",
       "Back within the hour."},
      {"the engine on this computer", TranscriptionEngine::onThisComputer, "Transcription on this computer is paused.",
       "A fix is on its way."},
  };
  for (const auto& c : cases) {
    // Chosen before `show`, which builds a new view for each case. The notice is fetched from that
    // new view, since the former one is gone.
    app->chosenEngine = c.engine;
    show();
    KillSwitchMessage* notice = partsOf(*view).killSwitchNotice();
    ASSERT_NE(notice, nullptr) << c.name;
    EXPECT_TRUE(notice->isVisible()) << c.name;
    EXPECT_EQ(notice->headline().text().toStdString(), "The recording waits until it is back.") << c.name;
    // The text must hold both the sentence naming the engine and the message that came with the
    // switch; their order isn't checked.
    const std::string message = notice->message().text().toStdString();
    EXPECT_NE(message.find(c.lead), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    // The closing line is a pointer that may be null, so it is asserted before its text is read.
    ASSERT_NE(partsOf(*notice).closingLine(), nullptr) << c.name;
    EXPECT_EQ(partsOf(*notice).closingLine()->text().toStdString(), "Nothing is lost meanwhile.") << c.name;
    EXPECT_EQ(view->findChildren<QWidget*>("killSwitch.message").size(), 1) << c.name << ": one notice at a time";
    auto* settings = view->findChild<QPushButton*>("killSwitch.openSettings");
    ASSERT_NE(settings, nullptr) << c.name;
    EXPECT_TRUE(settings->isVisible()) << c.name;
  }
  writeScreenshot(view->grab().toImage(), "record-view-engine-off");
}

// A record another computer of the account recorded, untranscribed there so far: this computer
// has not its recording and never transcribes it, so it says who does and what to do there.
TEST_F(RecordViewBehaviour, ARecordFromAnotherComputerSaysThatComputerTranscribesItAndWhatToDoThere) {
  // The row is only waiting here; what makes it another computer's record is the file row below
  // together with the missing audio.
  addRecord(1, "Weekly sync", meeting(), 300, RecordRow::State::waiting);
  RecordingFileRow file;
  file.id = base::UUID::random();
  file.recordID = recordID(1);
  file.source = RecordingFileSource::downloaded;
  file.state = RecordingFileState::stillOnMaker;
  app->fileRows = {file};
  auto snapshot = app->snapshot;
  // `addRecord` sets the audio as available and appends its row last, so the last row is corrected
  // in a copy of the snapshot. It is published before the record is selected, so that the record
  // opens with the right state.
  snapshot.records.back().audioAvailable = false;  // its tracks are on the computer that recorded it
  app->publish(snapshot);
  model->openRecord().select(recordID(1));
  show();
  auto* title = view->findChild<QLabel*>("library.state");
  auto* detail = view->findChild<QLabel*>("library.state.detail");
  ASSERT_NE(title, nullptr);
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(title->text().toStdString(), "Not transcribed yet on the computer that recorded it");
  EXPECT_EQ(detail->text().toStdString(),
            "Its recording is not on this computer, so the computer that recorded it makes the transcript, and it "
            "comes here when ready. If the transcription failed there, choose Transcribe Again on that computer.");
  // The list must agree with the notice, so the state the records list derives for the same row is
  // compared as well.
  EXPECT_EQ(model->records().state(*model->records().listedRecord(recordID(1))),
            LibraryRowState{LibraryRowState::Waiting{true}});
  writeScreenshot(view->grab().toImage(), "record-view-waiting-on-another-computer");
}

// A record held by the used-up allowance asks for the allowance once; until the answer it says the
// maker's usual 20 hours renewing from today, then the amount and renewal day of the answer.
TEST_F(RecordViewBehaviour, ARecordHeldByTheAllowanceSaysItsAmountAndRenewalDayOnceAsked) {
  // The sentence shown before the answer depends on today's date, so the clock is set by hand.
  // Noon UTC on March 14 is the same date in each time zone less than twelve hours away.
  auto clock = std::make_shared<base::ManualClock>();
  clock->setNow(std::chrono::sys_days(std::chrono::year(2026) / 3 / 14) + std::chrono::hours(12));
  // Replaced before the record is selected and shown, so that the first sentence is already built
  // on this date.
  app->env.clock = std::make_shared<SystemClock>(clock);
  app->allowance = true;
  addRecord(1, "Weekly sync", meeting(), 300, RecordRow::State::waiting);
  model->openRecord().select(recordID(1));
  show();
  // Showing the record is enough to ask. The count is checked again after the refresh, which must
  // not ask a second time.
  EXPECT_EQ(app->allowanceAsked, 1);
  auto* detail = view->findChild<QLabel*>("library.state.detail");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->text().toStdString(),
            "The 20 hours of this month are used up. They renew on March 14.\nYou can still play the recording.")
      << "before the answer";
  writeScreenshot(view->grab().toImage(), "record-view-allowance-not-known");

  // The answer reaches the window as a notice of the application model, which redraws the record.
  app->allowanceTold = UsedAllowance{72'000, std::chrono::sys_days(std::chrono::year(2027) / 1 / 1)};
  // The answer's 72'000 seconds are 20 hours, the same amount as before, so only the renewal day
  // changes, from March 14 to January 1.
  view->refresh();
  settle();
  // Read through the pointer found before the refresh, so the refresh has to rewrite this label in
  // place and not make a new one.
  EXPECT_EQ(detail->text().toStdString(),
            "The 20 hours of this month are used up. They renew on January 1.\nYou can still play the recording.");
  EXPECT_EQ(app->allowanceAsked, 1) << "asked once for the record";
  writeScreenshot(view->grab().toImage(), "record-view-allowance-used");
}

// Moves the playhead through three turns and checks at each stop that the current line, the marked
// word, the drawn caret and the clock in the player bar agree.
TEST_F(RecordViewBehaviour, TheWordHeardIsMarkedAsThePlayheadMoves) {
  showWeeklySync();
  play();
  ASSERT_TRUE(app->fixturePlayer.isPlaying());
  struct Case {
    double position;
    const char* turnWords;
    const char* wordHeard;
  };
  // The stops lie near the start, the middle and the end of turns. For example, 3.1 s is just past
  // the middle of the turn from 0 to 6 s, and "start" stands at characters 23 to 27 of its 46.
  const Case cases[] = {
      {0.2, "Good morning", "Good"},  {3.1, "Good morning", "start"},      {5.9, "Good morning", "release?"},
      {14, "Thanks. I checked", "I"}, {19.5, "Thanks. I checked", "far."}, {82, "The roadmap. I would", "The"},
  };
  for (const auto& c : cases) {
    app->fixturePlayer.beat(c.position);
    settle();
    const DisplayLine& line = lineWith(c.turnWords);
    const auto& state = view->transcript().state();
    EXPECT_EQ(state.current, line.index) << c.position;
    EXPECT_EQ(state.mark(line.index), TranscriptRowState::Mark::playing) << c.position;
    const QString text = QString::fromStdString(line.turn()->text);
    // `split` gives the offset at which the heard word begins. Cutting the text there must leave
    // the word at the very front, so an offset in the middle of a word fails.
    EXPECT_TRUE(text.mid(MarkedWords::split(*line.turn(), state.position)).startsWith(c.wordHeard)) << c.position;
    const auto caret = view->transcript().rows().caret(view->transcript().lines().rowOf(line.index));
    ASSERT_TRUE(caret) << c.position;
    // `pointOf` aims behind the word's first letter while the caret marks the word's place, so 12
    // pixels of difference are allowed.
    EXPECT_NEAR(caret->center().x(), pointOf(c.wordHeard, line).x(), 12) << "the caret stands at " << c.wordHeard;
    // The clock follows the playhead itself, not the start of the turn.
    EXPECT_EQ(partsOf(*view).playerBar().position().text().toStdString(), ElapsedClock::panel(c.position));
  }
  app->fixturePlayer.beat(3.1);
  settle();
  writeScreenshot(view->grab().toImage(), "record-view-playing");

  // Toggling again pauses. The line stays current, but its mark changes from playing to paused.
  model->lines().togglePlayback();
  app->fixturePlayer.tell();
  settle();
  const auto& paused = view->transcript().state();
  EXPECT_EQ(paused.mark(*paused.current), TranscriptRowState::Mark::paused) << "paused after playing";
  // The playhead is at 3.1 s and this turn starts at 81 s, so a turn not yet reached is checked:
  // it must not be dimmed while playback is paused.
  EXPECT_FALSE(paused.dimmed(lineWith("roadmap.").index));
}

// Sets the glide's time by hand and compares the drawn caret with a point on the straight line
// between its former place and the new one.
TEST_F(RecordViewBehaviour, TheCaretGlidesToTheNextWordUnlessMotionIsReduced) {
  showWeeklySync();
  play();
  auto& transcript = view->transcript();
  // Both playhead positions used below, 0.2 and 3.1 s, lie in this turn, so one row serves all the
  // cases.
  const int row = transcript.lines().rowOf(lineWith("Good morning").index);
  struct Case {
    const char* name;
    bool reduced;
    int elapsedMs;
    double share;  // of the way from the former place to the new one
  };
  // Ease-in-out: slow at both ends, half way at half the time.
  const Case cases[] = {
      {"just set off", false, 0, 0},
      {"a quarter of the time", false, 25, 0.125},
      {"half the time", false, 50, 0.5},
      {"three quarters of the time", false, 75, 0.875},
      {"arrived", false, CaretMotion::durationMs, 1},
      {"reduced motion, at once", true, 0, 1},
  };
  // The glide lasts 100 ms, and the shares follow a quadratic ease. A quarter of the time gives 2
  // × 0.25² = 0.125 of the way, three quarters give 1 − 2 × 0.25² = 0.875.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case ends with the caret at 3.1 s. With motion reduced it jumps back to 0.2 s, so
    // `from` is a resting place and not a point on the way back.
    partsOf(transcript).readReduceMotion([] { return true; });  // the caret starts out standing still
    app->fixturePlayer.beat(0.2);
    settle();
    const auto from = transcript.rows().drawnCaret(row);
    partsOf(transcript).readReduceMotion([&c] { return c.reduced; });
    app->fixturePlayer.beat(3.1);
    settle();
    // `caret` is where the caret belongs, `drawnCaret` where it is drawn now; during a glide the
    // two differ.
    const auto to = transcript.rows().caret(row);
    ASSERT_TRUE(from && to);
    // Were both places the same, each share would give the same point and the checks below would
    // prove nothing.
    ASSERT_NE(from->topLeft(), to->topLeft()) << "the playhead moved the caret";
    // Called for its effect, with the result dropped: the glide to the new place must have been
    // set up before its time can be set.
    transcript.rows().drawnCaret(row);
    // The glide's time is set by hand; a glide that already ran on this busy machine is set back.
    auto& glide = partsOf(transcript.rows().caretMotion()).animation();
    // Paused, so that real time can't move it on between setting its time and reading the caret.
    // The state is checked first because Qt warns when a stopped animation is paused.
    if (glide.state() == QAbstractAnimation::Running) glide.pause();
    glide.setCurrentTime(c.elapsedMs);
    const auto drawn = transcript.rows().drawnCaret(row);
    ASSERT_TRUE(drawn);
    const QPointF expected = from->topLeft() + (to->topLeft() - from->topLeft()) * c.share;
    EXPECT_NEAR(drawn->x(), expected.x(), 0.01);
    EXPECT_NEAR(drawn->y(), expected.y(), 0.01);
    // Only the position glides; the caret has the size of the new place from the start.
    EXPECT_EQ(drawn->size(), to->size());
    // Stopped here, so the next case doesn't begin with this glide still under way.
    glide.stop();
  }
}

// Follows a long talk to a far turn, then scrolls by hand and moves the playhead again.
TEST_F(RecordViewBehaviour, FollowsThePlayheadUntilThePersonScrolls) {
  std::vector<Transcript::Turn> many;
  // Turn n lasts from 10n to 10n + 9 s, with the voices 1, 2 and 3 taking turns. The last one ends
  // at 3999 s, inside the record's 4000 s.
  for (int n = 0; n < 400; ++n)
    many.push_back(
        fixtures::turn(1 + n % 3, n * 10, n * 10 + 9, "Turn number " + std::to_string(n) + " of a long talk."));
  addRecord(1, "Long", many, 4000);
  model->openRecord().select(recordID(1));
  show(900, 600);
  play();
  auto& transcript = view->transcript();
  // 2505 s lies in turn 250, far below the first screen. The line is then read from `current`,
  // because pauses and gaps are lines too and shift the indices away from the turn numbers.
  app->fixturePlayer.beat(2505);
  settle();
  const QRect shown = transcript.rowRect(*transcript.state().current);
  // Only the centre of the row has to be in view; where on the screen the turn stands is left
  // open.
  EXPECT_TRUE(transcript.viewport()->rect().contains(shown.center())) << "scrolled to the playing turn";

  // Qt counts 120 units for one notch of a wheel, so 240 is two notches, and a positive value
  // scrolls up.
  QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), {}, QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(transcript.viewport(), &wheel);
  EXPECT_FALSE(model->lines().following.get()) << "the person's scroll stops following";
  const int scrolled = transcript.verticalScrollBar()->value();
  // Turn 350 is a hundred turns further on, so a view that still followed would have to scroll.
  app->fixturePlayer.beat(3505);
  settle();
  EXPECT_EQ(transcript.verticalScrollBar()->value(), scrolled) << "no longer follows";
}

TEST_F(RecordViewBehaviour, AClickOnAWordMovesThePlayheadToItsTurnAndSelectsIt) {
  showWeeklySync();
  auto& viewport = *view->transcript().viewport();
  const DisplayLine& roadmap = lineWith("The roadmap. I would");
  // "search" stands in the middle of the turn, yet the playhead goes to the turn's start at 81 s
  // and not to the moment of the word.
  QTest::mouseClick(&viewport, Qt::LeftButton, {}, pointOf("search", roadmap));
  EXPECT_EQ(app->fixturePlayer.position(), roadmap.turn()->start);
  EXPECT_EQ(model->lines().selectedTurns.get(), std::set<std::int64_t>{roadmap.index});

  const DisplayLine& release = lineWith("Good morning");
  const QPoint from = pointOf("morning", release);
  QTest::mousePress(&viewport, Qt::LeftButton, {}, from);
  // Pressed and released 40 pixels apart on the turn that starts at 0 s. Taken as a click, this
  // would move the playhead from 81 s to 0.
  QTest::mouseRelease(&viewport, Qt::LeftButton, {}, from + QPoint(40, 0));
  EXPECT_EQ(app->fixturePlayer.position(), roadmap.turn()->start) << "a drag is no click";
}

TEST_F(RecordViewBehaviour, OnlyAPlainClickPlaysFromATurnAndTheKeysHeldDecideTheSelection) {
  showWeeklySync();
  auto& viewport = *view->transcript().viewport();
  const DisplayLine& thanks = lineWith("Thanks. I checked");
  const DisplayLine& customer = lineWith("One customer wrote");
  const DisplayLine& roadmap = lineWith("Then we move on");
  // Collects turns only: other lines between the two, such as pauses, have an index but can't be
  // selected. From "Thanks" to "Then we move on" it gives the three turns at 13, 21 and 31 s.
  auto turnsFrom = [&](const DisplayLine& first, const DisplayLine& last) {
    std::set<std::int64_t> turns;
    for (const auto& line : lines())
      if (line.turn() && line.index >= first.index && line.index <= last.index) turns.insert(line.index);
    return turns;
  };
  struct Click {
    const DisplayLine* on;
    Qt::KeyboardModifiers keys;
  };
  struct Case {
    std::string shows;
    std::vector<Click> clicks;
    double playingFrom;
    std::set<std::int64_t> selected;
  };
  // `playingFrom` is the start of the last turn clicked without a key held. In the case with no
  // such click it stays at 0, where each case begins.
  const std::vector<Case> cases = {
      {"a plain click plays from the turn and selects it alone",
       {{&customer, {}}},
       customer.turn()->start,
       {customer.index}},
      {"Ctrl adds a turn without playing from it",
       {{&thanks, {}}, {&roadmap, Qt::ControlModifier}},
       thanks.turn()->start,
       {thanks.index, roadmap.index}},
      {"Ctrl on a selected turn takes it out",
       {{&thanks, {}}, {&thanks, Qt::ControlModifier}},
       thanks.turn()->start,
       {}},
      {"Shift extends from the anchor without playing",
       {{&thanks, {}}, {&roadmap, Qt::ShiftModifier}},
       thanks.turn()->start,
       turnsFrom(thanks, roadmap)},
      {"Shift without an anchor selects the turn alone", {{&customer, Qt::ShiftModifier}}, 0, {customer.index}},
      {"Ctrl with Shift leaves the turns alone",
       {{&thanks, {}}, {&roadmap, Qt::ControlModifier | Qt::ShiftModifier}},
       thanks.turn()->start,
       {thanks.index}},
      {"Alt leaves the turns alone",
       {{&thanks, {}}, {&roadmap, Qt::AltModifier}},
       thanks.turn()->start,
       {thanks.index}},
  };
  for (const auto& c : cases) {
    // Clearing has to drop the anchor too. The case of Shift without an anchor follows one that
    // left an anchor, and would otherwise select a range.
    model->lines().clearTurnSelection();
    app->fixturePlayer.beat(0);
    settle();
    for (const auto& click : c.clicks) {
      // Any point on the words will do, and each of these turns has an "e".
      QTest::mouseClick(&viewport, Qt::LeftButton, click.keys, pointOf("e", *click.on));
      settle();
    }
    EXPECT_EQ(app->fixturePlayer.position(), c.playingFrom) << c.shows;
    EXPECT_EQ(model->lines().selectedTurns.get(), c.selected) << c.shows;
    // What a screen reader hears of the transcript: how many turns are selected, nothing for none.
    const auto heard = QAccessible::queryAccessibleInterface(&view->transcript())->text(QAccessible::Description);
    // An empty selection must give an empty description, not a sentence about 0 turns.
    EXPECT_EQ(heard.toStdString(),
              c.selected.empty() ? std::string()
                                 : english().fill(L10n::turnsSelectedFormat,
                                                  {L10n::Argument::count("count", std::int64_t(c.selected.size()))}))
        << c.shows;
  }
}

// Sends the drag events to the viewport by hand in the order Qt delivers them: enter, moves, then
// drop or leave. The second part repeats the drag with a sound file beside the picture.
TEST_F(RecordViewBehaviour, AnImageDraggedOverATurnOutlinesThatTurnAloneAndLandsAtItsStart) {
  showWeeklySync();
  auto& transcript = view->transcript();
  auto& viewport = *transcript.viewport();
  const DisplayLine& customer = lineWith("One customer wrote");
  const DisplayLine& roadmap = lineWith("Then we move on");
  const auto picture = root / "whiteboard.png";
  {
    // A real picture is saved, as the drop has to take in an image file and not just a name.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
  }
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string()))});
  // Returns whether the view accepted the move, which is how Qt tells the source that a drop is
  // possible at this point.
  auto moveTo = [&](const DisplayLine& line) {
    QDragMoveEvent move(pointOf("e", line), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&viewport, &move);
    settle();
    return move.isAccepted();
  };
  QDragEnterEvent enter(pointOf("e", customer), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&viewport, &enter);
  settle();
  ASSERT_TRUE(moveTo(customer));
  EXPECT_TRUE(partsOf(transcript).dropOutline().isVisible());
  // Only the vertical centres are compared, so the outline may be larger or smaller than the row.
  EXPECT_EQ(partsOf(transcript).dropOutline().geometry().center().y(), transcript.rowRect(customer.index).center().y())
      << "over the turn under the pointer";
  // The time is the start of the turn under the pointer, 21 s here and 31 s after the next move.
  EXPECT_EQ(partsOf(transcript).dropOutline().sentence().toStdString(), "Place the image at 00:00:21");
  writeScreenshot(view->grab().toImage(), "record-view-image-drag");

  ASSERT_TRUE(moveTo(roadmap));
  EXPECT_EQ(partsOf(transcript).dropOutline().geometry().center().y(), transcript.rowRect(roadmap.index).center().y())
      << "the outline follows the drag to the next turn";
  EXPECT_EQ(partsOf(transcript).dropOutline().sentence().toStdString(), "Place the image at 00:00:31");

  // The image's line comes into the transcript: the lines looked at so far are read again after.
  const double roadmapStart = roadmap.turn()->start;
  QDropEvent drop(pointOf("e", roadmap), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&viewport, &drop);
  settle();
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_FALSE(partsOf(transcript).dropOutline().isVisible());
  ASSERT_EQ(model->open()->images.size(), 1u);
  ASSERT_TRUE(model->open()->images[0].time);
  EXPECT_EQ(model->open()->images[0].time->value, roadmapStart) << "placed at the turn's start";
  const DisplayLine& later = lineWith("One customer wrote");

  // Audio dragged with it belongs to the list: no turn takes it.
  const auto sound = root / "call.m4a";
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is dragged.
  std::ofstream(sound) << "sound";
  QMimeData mixed;
  mixed.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture.string())),
                 QUrl::fromLocalFile(QString::fromStdString(sound.string()))});
  QDragEnterEvent enterMixed(pointOf("e", later), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&viewport, &enterMixed);
  QDragMoveEvent moveMixed(pointOf("e", later), Qt::CopyAction, &mixed, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&viewport, &moveMixed);
  settle();
  // The drag is refused as a whole, although the picture in it was accepted when it came alone.
  EXPECT_FALSE(moveMixed.isAccepted());
  EXPECT_FALSE(partsOf(transcript).dropOutline().isVisible());
  // Ends the drag, so that no drag is left open when the view is taken down.
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(&viewport, &leave);
}

// Goes through three ways of ending an edit: Return, Escape and choosing another record.
TEST_F(RecordViewBehaviour, TheTitleIsRenamedInPlaceOnceAndADraftStaysWithItsRecord) {
  addRecord(1, "Weekly sync", meeting());
  addRecord(2, "Design review", meeting());
  model->openRecord().select(recordID(1));
  show();
  // A widget gets the keyboard focus only in an active window, and the field's editing depends on
  // that focus.
  view->activateWindow();
  auto& field = view->titleField();
  auto edit = [&](const QString& text) {
    field.setFocus(Qt::MouseFocusReason);
    settle();
    // Selects the old title, so that the typed text replaces it and isn't added to it.
    field.selectAll();
    QTest::keyClicks(&field, text);
  };

  edit("  Weekly planning ");
  // Return and the loss of focus each end an edit, so both are sent before the renames are
  // counted. The spaces typed around the title must be gone on disk.
  QTest::keyClick(&field, Qt::Key_Return);
  field.clearFocus();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");
  EXPECT_EQ(app->titles.size(), 1u) << "Return and the focus loss after it rename once";
  EXPECT_EQ(field.text(), "Weekly planning");

  edit("Dropped");
  QTest::keyClick(&field, Qt::Key_Escape);
  settle();
  EXPECT_FALSE(field.editing());
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");

  edit("Planning, week 11");
  ASSERT_TRUE(field.editing());
  // The draft is neither confirmed nor cancelled before the switch. It has to be written to record
  // 1, whose title was being edited, while the field already shows the title of record 2.
  model->openRecord().select(recordID(2));
  settle();
  EXPECT_EQ(titleOnDisk(1), "Planning, week 11") << "the draft is kept for the record it was begun on";
  EXPECT_EQ(titleOnDisk(2), "Design review");
  EXPECT_EQ(field.text(), "Design review");
}

// Builds a line of two segments and checks which segment a point belongs to, then the items,
// copying and playing for that turn, for the person's own turn and for a selection.
TEST_F(RecordViewBehaviour, TheTurnMenuActsOnTheTurnAndSegmentUnderThePointer) {
  showWeeklySync();
  // The opening turn as a joined line: both of its speaker's first segments in one row.
  OpenRecord record = *model->open();
  auto& shown = std::get<Body::Lines>(record.body.value).lines;
  auto& first = std::get<DisplayLine::Turn>(shown[0].content);
  const auto& second = *shown[1].turn();
  first.text += " " + second.text;
  // The first line now has the segments of both turns, while the second line stays as it was.
  // Lookups by "Good morning" find the joined line.
  first.segments.push_back(second.segments.front());
  model->setOpen(record);
  // Raised after `setOpen`, so that whatever reads the lines on this notice finds the joined one.
  model->lines().linesVersion.set(model->lines().linesVersion.get() + 1);
  settle();
  auto& transcript = view->transcript();
  const DisplayLine& opening = lineWith("Good morning");
  ASSERT_EQ(opening.turn()->segments.size(), 2u);
  auto inWindow = [&](const std::string& word, const DisplayLine& line) {
    // `menuTarget` takes points of the whole view, so the point is mapped out of the transcript's
    // viewport.
    return QPointF(transcript.viewport()->mapTo(view.get(), pointOf(word, line)));
  };
  EXPECT_EQ(view->hits().menuTarget(inWindow("morning", opening))->segment.index, 0);
  EXPECT_EQ(view->hits().menuTarget(inWindow("build", opening))->segment.index, 1)
      << "a right click on the second segment's words acts on that segment";

  // Writes separators as "-" and disabled items with " (off)", so that one comparison checks
  // names, order and which items are enabled.
  auto titles = [](QMenu& menu) {
    std::vector<std::string> names;
    for (QAction* action : menu.actions())
      names.push_back(
          action->isSeparator() ? "-" : action->objectName().toStdString() + (action->isEnabled() ? "" : " (off)"));
    return names;
  };
  auto menu = TurnMenu::make(model, english(), opening.index, *opening.turn(), opening.turn()->segments[1]);
  EXPECT_EQ(titles(*menu),
            (std::vector<std::string>{"library.turn.playFromHere", "library.turn.copy", "menu.copyTranscript", "-",
                                      "library.turn.moveTo", "-", "naming.notParticipant"}));
  // Other text is put on the clipboard first, so the check below can't pass on what was there
  // before.
  QGuiApplication::clipboard()->setText("something else");
  menu->findChild<QAction*>("library.turn.copy")->trigger();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  EXPECT_EQ(copied->text().toStdString(),
            "Good morning, shall we start with the release? The build went out last night without trouble.");
  EXPECT_FALSE(copied->hasFormat(TranscriptPasteboard::markdownType)) << "one turn is copied as plain text only";
  menu->findChild<QAction*>("library.turn.playFromHere")->trigger();
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  // The menu was made for the second segment, which was spoken from 6 s on, yet playing begins at
  // the start of the turn, at 0.
  EXPECT_EQ(app->fixturePlayer.position(), 0);

  const DisplayLine& own = lineWith("Thanks. I checked");
  EXPECT_EQ(titles(*TurnMenu::make(model, english(), own.index, *own.turn(), own.turn()->segments[0])).back(),
            "library.turn.moveTo")
      << "the person's own voice is never set aside";

  const DisplayLine& next = lineWith("One customer wrote");
  model->lines().selectTurn(own.index, false, false);
  // The second argument extends the selection from the anchor. The two turns, at 13 and 21 s, are
  // neighbours, so exactly two are selected.
  model->lines().selectTurn(next.index, true, false);
  auto selection = TurnMenu::make(model, english(), own.index, *own.turn(), own.turn()->segments[0]);
  EXPECT_EQ(selection->actions().front()->text().toStdString(), "Copy 2 Turns");
  const DisplayLine& outside = opening;
  // The selection is still there, but this turn isn't in it, so the menu offers the actions of a
  // single turn.
  EXPECT_EQ(TurnMenu::make(model, english(), outside.index, *outside.turn(), outside.turn()->segments[0])
                ->actions()
                .front()
                ->objectName(),
            "library.turn.playFromHere")
      << "a turn outside the selection gets its own menu";
}

TEST_F(RecordViewBehaviour, TheTurnMenuCopiesTheSelectedTurnsOrTheWholeTranscriptToTheClipboard) {
  using fixtures::turn;
  // The times test the clock: 65 s is 00:01:05, and 3725.9 s is 01:02:05, with the fraction
  // dropped and not rounded up. The asterisks test the escaping in Markdown.
  addRecord(1, "Weekly sync", {turn(1, 65, 70, "Shall we start?"), turn(2, 3725.9, 3730, "Ready *now*.")}, 4000);
  model->openRecord().select(recordID(1));
  show();
  // Copies, not references: the open record is replaced further down, and the last menu is still
  // made from `first`.
  const DisplayLine first = lineWith("Shall we start");
  const DisplayLine second = lineWith("Ready");
  model->lines().selectTurn(first.index, false, false);
  // The third argument adds a single turn to the selection, where the second would extend it from
  // the anchor.
  model->lines().selectTurn(second.index, false, true);
  auto menu = TurnMenu::make(model, english(), first.index, *first.turn(), first.turn()->segments[0]);
  ASSERT_TRUE(menu->findChild<QAction*>("library.turn.copyCount")->isEnabled());
  ASSERT_TRUE(menu->findChild<QAction*>("menu.copyTranscript")->isEnabled());
  // Reads both forms of the copy, the plain text and the Markdown under its own type; a missing
  // type gives an empty string.
  const auto clipboard = [] {
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    return std::pair{copied->text().toStdString(), copied->data(TranscriptPasteboard::markdownType).toStdString()};
  };
  auto recorded = [&] { return app->env.events->queued(); };

  menu->findChild<QAction*>("library.turn.copyCount")->trigger();
  // Both forms come from the same turns. The asterisks stay as they are in plain text and are
  // escaped in Markdown, where they would otherwise set the word in italics.
  EXPECT_EQ(clipboard(), (std::pair<std::string, std::string>{
                             "00:01:05 Me: Shall we start?\n\n01:02:05 Speaker 2: Ready *now*.\n",
                             "**[00:01:05] Me:** Shall we start?\n\n**[01:02:05] Speaker 2:** Ready \\*now\\*.\n"}))
      << "the two turns only: no title, no header, no pause, gap or silence between them";
  // The last event queued must be the one for this copy, with its scope and the number of turns.
  EXPECT_EQ(seen(recorded().back()), seen(LibraryUsageEvents::transcriptCopied(CopyScope::turns, 2)));

  menu->findChild<QAction*>("menu.copyTranscript")->trigger();
  // Unlike the copied turns, the whole transcript has a header and the lines between turns. 4000 s
  // are 1 h 6 min in whole minutes, and the 270 s from the last word at 3730 s to the end are told
  // as 4 min.
  EXPECT_EQ(clipboard().first,
            "2026-03-04 0905 Weekly sync\n"
            "\n"
            "Date/time: 2026-03-04 09:05 UTC+01:00\n"
            "Length: 1 h 6 min\n"
            "Attendees: Me\n"
            "Topic: Weekly sync\n"
            "\n"
            "00:01:00 \u2014 recording paused for 45 sec\n"
            "\n"
            "00:01:05 Me: Shall we start?\n"
            "\n"
            "00:02:30 \u2014 20 sec of the system audio not transcribed\n"
            "\n"
            "01:02:05 Speaker 2: Ready *now*.\n"
            "\n"
            "01:02:10 \u2014 no one spoke for 4 min\n");
  // The first 31 characters are the heading and the blank line after it; the rest of the Markdown
  // isn't compared here.
  EXPECT_EQ(clipboard().second.substr(0, 31), "# 2026-03-04 0905 Weekly sync\n\n");
  EXPECT_EQ(seen(recorded().back()), seen(LibraryUsageEvents::transcriptCopied(CopyScope::whole, 2)));

  // Only the state is changed, while the lines stay in the body, so it is the state that switches
  // the item off and not an empty transcript.
  OpenRecord transcribing = *model->open();
  transcribing.state = LibraryRowState{LibraryRowState::Transcribing{}};
  model->setOpen(transcribing);
  auto later = TurnMenu::make(model, english(), first.index, *first.turn(), first.turn()->segments[0]);
  EXPECT_FALSE(later->findChild<QAction*>("menu.copyTranscript")->isEnabled()) << "nothing to copy while transcribing";
}

TEST_F(RecordViewBehaviour, ATranscriptionsProgressBarIsHeardAsItsShareDone) {
  addRecord(1, "Weekly sync", {}, 300, RecordRow::State::transcribing);
  model->openRecord().select(recordID(1));
  show();
  QProgressBar* bar = nullptr;
  // The view may hold more than one progress bar, so the one that isn't hidden is picked.
  for (auto* shown : view->findChildren<QProgressBar*>())
    if (shown->isVisibleTo(view.get())) bar = shown;
  ASSERT_NE(bar, nullptr) << "the notice shows the transcription's progress";
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->role(), QAccessible::ProgressBar);
  EXPECT_EQ(read->text(QAccessible::Name).toStdString(), "Transcribing… 0%") << "nothing done yet, in words";

  // As the transcription goes on, what is heard follows it, in words and as the bar's value.
  struct Case {
    TranscriptionProgress progress;
    std::string heard;
  };
  // In the cases given as parts, the first and third numbers together are taken over the second:
  // (1 + 1) / 4 is 50 percent and (4 + 0) / 4 is 100 percent.
  const Case cases[] = {
      {{TranscriptionProgress::Parts{1, 4, 1}}, "Transcribing… 50%"},
      {{TranscriptionProgress::Fraction{0.25}}, "Transcribing… 25%"},
      {{TranscriptionProgress::Parts{4, 4, 0}}, "Transcribing… 100%"},
  };
  // Names the record that the progress belongs to; it is set before the first refresh reads the
  // progress.
  app->transcribing = recordID(1);
  for (const auto& c : cases) {
    app->progress = c.progress;
    model->openRecord().refreshOpen();  // as the library does at each word of the transcription queue
    settle();
    EXPECT_EQ(read->text(QAccessible::Name).toStdString(), c.heard);
    ASSERT_NE(read->valueInterface(), nullptr);
    // Compared with the bar's own value, so the test doesn't depend on the range the bar uses.
    EXPECT_EQ(read->valueInterface()->currentValue().toInt(), bar->value()) << c.heard;
    EXPECT_GT(read->valueInterface()->currentValue().toInt(), 0) << c.heard;
  }
  writeScreenshot(view->grab().toImage(), "record-notice-progress");
}

// Setting aside acts on the voice and not on the turn: both turns of voice 3, at 21 and 81 s,
// change together.
TEST_F(RecordViewBehaviour, TheTurnMenuSetsAVoiceAsideAndUndoBringsItBack) {
  showWeeklySync();
  auto isSetAside = [&](const std::string& words) {
    return std::holds_alternative<SpeakerLabel::NotParticipant>(lineWith(words).turn()->speaker.value);
  };
  // Copied, because setting the voice aside changes the lines; the line is looked up again below
  // for the second menu.
  const DisplayLine customer = lineWith("One customer wrote");
  auto menu = TurnMenu::make(model, english(), customer.index, *customer.turn(), customer.turn()->segments[0]);
  menu->findChild<QAction*>("naming.notParticipant")->trigger();
  settle();
  EXPECT_TRUE(isSetAside("One customer wrote"));
  EXPECT_TRUE(isSetAside("The roadmap. I would")) << "every turn of that voice";
  EXPECT_FALSE(isSetAside("Good morning"));

  const DisplayLine aside = lineWith("One customer wrote");
  // Made from the changed line, since the menu's items depend on the speaker the turn has now.
  auto back = TurnMenu::make(model, english(), aside.index, *aside.turn(), aside.turn()->segments[0]);
  EXPECT_NE(back->findChild<QAction*>("library.pane.participant"), nullptr) << "a voice set aside can come back";
  model->undoManager().undo();
  settle();
  EXPECT_FALSE(isSetAside("One customer wrote"));
}

// The titles of a menu's items, or of the submenu under the item of that name.
std::vector<std::string> itemTitles(QMenu& menu, const char* submenu = nullptr) {
  // Without a submenu name the menu itself is read. A submenu that doesn't exist gives an empty
  // list, which shows up as a failed comparison.
  QMenu* shown = submenu ? menu.findChild<QMenu*>(submenu) : &menu;
  std::vector<std::string> titles;
  if (shown)
    for (QAction* action : shown->actions()) titles.push_back(action->text().toStdString());
  return titles;
}

QAction* itemTitled(QMenu& menu, const char* submenu, const std::string& title) {
  // The submenu must exist, as its pointer is used unchecked; only a missing title is reported, by
  // the exception below.
  for (QAction* action : menu.findChild<QMenu*>(submenu)->actions())
    if (action->text().toStdString() == title) return action;
  throw std::runtime_error("no item " + title);
}

TEST_F(RecordViewBehaviour, TheTurnMenuMovesATurnToAnotherSpeakerAndUndoMovesItBack) {
  // Set before the record is shown, because `addRecord` writes the attendees into the record's
  // details.
  attendees = {"Priya Raman"};
  showWeeklySync();
  auto speakerOf = [&](const std::string& words) {
    return model->naming().speakerWords(lineWith(words).turn()->speaker);
  };
  const DisplayLine customer = lineWith("One customer wrote");
  auto menu = TurnMenu::make(model, english(), customer.index, *customer.turn(), customer.turn()->segments[0]);
  EXPECT_TRUE(menu->findChild<QAction*>("library.turn.moveTo")->isEnabled());
  // The turn belongs to Speaker 3, who is therefore left out. The invited person has no voice yet
  // and is told apart by the note after the name.
  EXPECT_EQ(itemTitles(*menu, "library.turn.moveTo"),
            (std::vector<std::string>{"Me", "Priya Raman  attendee", "Speaker 2"}))
      << "everyone but the turn's own speaker; an invited person carries a note";

  itemTitled(*menu, "library.turn.moveTo", "Speaker 2")->trigger();
  settle();
  EXPECT_EQ(speakerOf("One customer wrote"), "Speaker 2");
  // The other turn of the same voice stays where it was, unlike when a voice is set aside.
  EXPECT_EQ(speakerOf("The roadmap. I would"), "Speaker 3") << "only the turn under the pointer moves";
  model->undoManager().undo();
  settle();
  EXPECT_EQ(speakerOf("One customer wrote"), "Speaker 3");

  const DisplayLine again = lineWith("One customer wrote");
  // Made again from the restored line, since the first menu was made before the move and its
  // undoing.
  menu = TurnMenu::make(model, english(), again.index, *again.turn(), again.turn()->segments[0]);
  itemTitled(*menu, "library.turn.moveTo", "Priya Raman  attendee")->trigger();
  settle();
  EXPECT_EQ(speakerOf("One customer wrote"), "Priya Raman") << "an invited person without a voice gets one";
  model->undoManager().undo();
  settle();
  EXPECT_EQ(speakerOf("One customer wrote"), "Speaker 3");
}

// Moves several turns at once, first offering the choices for two voices, then moving two turns of
// one voice.
TEST_F(RecordViewBehaviour, TheSelectionMenuMovesEverySelectedTurnToAnotherSpeaker) {
  showWeeklySync();
  auto speakerOf = [&](const std::string& words) {
    return model->naming().speakerWords(lineWith(words).turn()->speaker);
  };
  auto select = [&](std::vector<std::string> turns) {
    model->lines().clearTurnSelection();
    // Added one by one, so the turns between them stay unselected. In the second selection, turns
    // of other voices lie between 21 and 81 s and must not be moved.
    for (const auto& words : turns) model->lines().selectTurn(lineWith(words).index, false, true);
  };
  auto selectionMenu = [&](const std::string& words) {
    const DisplayLine& line = lineWith(words);
    return TurnMenu::make(model, english(), line.index, *line.turn(), line.turn()->segments[0]);
  };

  select({"Good morning", "Thanks. I checked"});
  auto twoVoices = selectionMenu("Good morning");
  EXPECT_EQ(itemTitles(*twoVoices, "library.turn.moveCount"),
            (std::vector<std::string>{"Speaker 2", "Speaker 3", "Me"}))
      << "a selection of two voices may go to any speaker";
  // One of the two voices is the person's own, and the item to set a voice aside is off for this
  // selection.
  EXPECT_FALSE(twoVoices->findChild<QAction*>("menu.notParticipant")->isEnabled());

  select({"One customer wrote", "The roadmap. I would"});
  auto oneVoice = selectionMenu("The roadmap. I would");
  EXPECT_EQ(itemTitles(*oneVoice, "library.turn.moveCount"), (std::vector<std::string>{"Speaker 2", "Me"}))
      << "not to its own speaker";
  itemTitled(*oneVoice, "library.turn.moveCount", "Speaker 2")->trigger();
  settle();
  EXPECT_EQ(speakerOf("One customer wrote"), "Speaker 2");
  EXPECT_EQ(speakerOf("The roadmap. I would"), "Speaker 2");
  // One undo brings both turns back, so moving a selection is a single step for the undo manager.
  model->undoManager().undo();
  settle();
  EXPECT_EQ(speakerOf("One customer wrote"), "Speaker 3");
  EXPECT_EQ(speakerOf("The roadmap. I would"), "Speaker 3");
}

TEST_F(RecordViewBehaviour, TheSpeakerOfARunScrolledPastStaysPinnedAtTheTop) {
  // Runs of four turns, each speaker in turn.
  std::vector<Transcript::Turn> runs;
  // n / 4 is a whole-number division, so four turns in a row share a voice. Turns 40 to 43 all
  // give 10, and 10 % 3 + 1 is voice 2.
  for (int n = 0; n < 120; ++n)
    runs.push_back(fixtures::turn(1 + (n / 4) % 3, n * 10, n * 10 + 9,
                                  "Turn number " + std::to_string(n) + " of a long talk about the spring plans."));
  addRecord(1, "Long", runs, 1200);
  addRecord(2, "Short", meeting());
  model->openRecord().select(recordID(1));
  show(900, 600);
  auto& transcript = view->transcript();
  EXPECT_FALSE(model->lines().pinnedRun.get()) << "at the start every head is in view";
  EXPECT_FALSE(partsOf(transcript).pinnedLabel().isVisible());

  const DisplayLine& laterTurn = lineWith("Turn number 42 of");  // the third turn of its run
  const DisplayLine& head = lineWith("Turn number 40 of");
  // Makes sure that the runs are cut as planned; were turn 42 the head of a run, nothing would
  // have to be pinned.
  ASSERT_TRUE(head.turn()->opensRun);
  ASSERT_FALSE(laterTurn.turn()->opensRun);
  transcript.scrollTo(transcript.lines().index(transcript.lines().rowOf(laterTurn.index)),
                      QAbstractItemView::PositionAtTop);
  settle();
  ASSERT_TRUE(model->lines().pinnedRun.get());
  // What is pinned is the line that opened the run, turn 40, and not the turn now at the top.
  EXPECT_EQ(model->lines().pinnedRun.get()->index, head.index);
  EXPECT_TRUE(partsOf(transcript).pinnedLabel().isVisible());
  EXPECT_EQ(partsOf(transcript).pinnedLabel().name().toStdString(), model->naming().speakerWords(head.turn()->speaker));
  // The row is measured inside the viewport and the label inside the transcript widget, so the
  // viewport's own offset is added before the two are compared.
  EXPECT_GT(transcript.rowRect(laterTurn.index).top() + transcript.viewport()->y(),
            partsOf(transcript).pinnedLabel().geometry().bottom())
      << "the turn brought to the top stands below the pinned label, not under it";
  writeScreenshot(view->grab().toImage(), "record-view-pinned");

  // The second record is opened in the same view, so a pinned run left over from the first would
  // still show.
  model->openRecord().select(recordID(2));
  settle();
  EXPECT_FALSE(model->lines().pinnedRun.get()) << "nothing of the former record stays pinned";
  EXPECT_FALSE(partsOf(transcript).pinnedLabel().isVisible());
}

// With no transcript to show, a notice takes its place and carries the button that asks for one.
TEST_F(RecordViewBehaviour, ARecordStoppedAtItsMaximumOffersToTranscribe) {
  addRecord(1, "Long day", {}, 7200, RecordRow::State::stopped);
  // Set to the record's own length of 7200 s, two hours, so that the record counts as stopped at
  // its maximum.
  app->maximums[recordID(1)] = 7200;
  model->openRecord().select(recordID(1));
  show();
  ASSERT_TRUE(view->notice().has_value());
  EXPECT_FALSE(view->transcript().isVisible());
  auto* transcribe = view->findChild<QPushButton*>("library.toolbar.transcribe");
  ASSERT_NE(transcribe, nullptr);
  writeScreenshot(view->grab().toImage(), "record-view-stopped");
  transcribe->click();
  // Compares the whole list, so a click that asked twice or for another record would fail.
  EXPECT_EQ(app->transcribeAsked, std::vector<base::UUID>{recordID(1)});
}

}  // namespace
}  // namespace tallowmere::app::testing
