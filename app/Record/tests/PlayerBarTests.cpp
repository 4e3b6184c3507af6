/*
 * Checks the bar that plays a record: its message, buttons, download bar and lanes toggle, and
 * what it announces to screen readers. A test changes the model, the fixture's player or the
 * stored file rows, settles, and reads the bar's parts. Downloads go through a gated fetch that
 * stops after its first quarter until the test answers it, so the states in between can be looked
 * at. Most tables run their cases in order on one bar, and in several each case starts from the
 * state the one before it left.
 */
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/Library/LibraryLayout.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/PlayerBar.hpp"
#include "app/Record/PlayerMessage.hpp"
#include "app/Record/RecordingDownloadBar.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/Record/tests/RecordViewFixture.hpp"
#include "app/Record/tests/RecordViewParts.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/GatedRecordingFetch.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::app::testing {
namespace {

// The player bar over the weekly meeting: Speaker 2 opens it, the person's own voice (Me) answers.
class PlayerBarBehaviour : public RecordViewTest {
 protected:
  void SetUp() override {
    RecordViewTest::SetUp();
    showWeeklySync(1000, 720);
  }
  PlayerBar& bar() { return partsOf(*view).playerBar(); }
  // Playback is a toggle, so it is switched only when the player is not already playing; a second
  // toggle would pause it. The beat then carries the position.
  void playAt(double position) {
    if (!app->fixturePlayer.isPlaying()) model->lines().togglePlayback();
    app->fixturePlayer.beat(position);
    settle();
  }
  // The record's audio as the store lists it: one file in the given state.
  void audioIs(RecordingFileState state) {
    // Replaces whatever rows were there, so the record has exactly one file. It neither settles
    // nor notifies; the caller does that.
    RecordingFileRow row;
    // Derived from the record's ID, so it comes out the same each time; the fetching fixture
    // computes the same ID to find this file's download.
    row.id = base::UUID::nameBased(recordID(1), "audio");
    row.recordID = recordID(1);
    row.kind = SyncObjectKind::audio;
    row.fileName = "microphone.caf";
    row.objectSize = 1000;
    row.state = state;
    row.source =
        state == RecordingFileState::downloaded ? std::optional(RecordingFileSource::downloaded) : std::nullopt;
    app->fileRows = {row};
    // The version goes up with each change of the rows, here and wherever a test clears them, so
    // that the new rows can be told from the old.
    ++app->fileRowsVersion;
  }
};

TEST_F(PlayerBarBehaviour, TheMessageSaysWhoIsShownOrWhoSpeaks) {
  // Voice 3 is set aside for the whole table, which is why selecting it gives "Showing voices set
  // aside" and not a speaker's name.
  model->naming().setNotParticipant(fixtures::voice(3), true);
  settle();
  struct Case {
    const char* name;
    std::optional<base::UUID> selected;
    bool playing;
    double position;
    std::optional<std::string> words;
    bool showEveryone;
  };
  // The position matters only when nobody is selected: 3 falls in Speaker 2's turn, 15 in the
  // person's own, and 65 in a pause that still counts for the turn before it. A selection takes
  // over the message even while playing, and brings "Show Everyone" with it. A voice with no
  // speaker line gives neither, although it is selected.
  const Case cases[] = {
      {"paused, nobody selected: nothing", std::nullopt, false, 3, std::nullopt, false},
      {"playing in Speaker 2's turn", std::nullopt, true, 3, "Speaker 2 speaking", false},
      {"playing in the person's own turn", std::nullopt, true, 15, "Me speaking", false},
      {"playing in a pause: the turn before it is still current", std::nullopt, true, 65, "Speaker 2 speaking", false},
      {"a selected speaker wins over who speaks", fixtures::voice(1), true, 3, "Showing Me", true},
      {"a selected speaker while paused", fixtures::voice(2), false, 3, "Showing Speaker 2", true},
      {"a voice set aside", fixtures::voice(3), false, 3, "Showing voices set aside", true},
      {"a voice of no speaker line", base::UUID::nameBased(base::UUID{}, "stranger"), false, 3, std::nullopt, false},
  };
  for (const auto& c : cases) {
    model->naming().selectedVoice.set(c.selected);
    if (c.playing) {
      playAt(c.position);
    } else {
      // The case before may have left the player running, so it is paused first. The position is
      // then set by a seek, as there are no beats while paused.
      if (app->fixturePlayer.isPlaying()) model->lines().togglePlayback();
      app->fixturePlayer.seek(c.position);
      app->fixturePlayer.tell();
      settle();
    }
    // When no words are expected only the visibility is checked; the text of a hidden message does
    // not matter.
    EXPECT_EQ(bar().message().isVisible(), c.words.has_value()) << c.name;
    if (c.words) {
      EXPECT_EQ(bar().message().text().toStdString(), *c.words) << c.name;
    }
    EXPECT_EQ(partsOf(bar()).showEveryone().isVisible(), c.showEveryone) << c.name;
  }
}

TEST_F(PlayerBarBehaviour, ShowEveryoneClearsTheSelection) {
  model->naming().selectedVoice.set(fixtures::voice(2));
  settle();
  ASSERT_TRUE(partsOf(bar()).showEveryone().isVisible());
  QTest::mouseClick(&partsOf(bar()).showEveryone(), Qt::LeftButton);
  settle();
  // Clicking the link must clear the selection in the model and not just hide the message.
  EXPECT_EQ(model->naming().selectedVoice.get(), std::nullopt);
  EXPECT_FALSE(partsOf(bar()).showEveryone().isVisible());
}

TEST_F(PlayerBarBehaviour, WhereTheAudioLiesDecidesWhetherItCanBePlayed) {
  struct Case {
    const char* name;
    std::optional<RecordingFileState> audio;  // none: recorded on this computer
    bool failed;
    bool failureLine;
    bool playable;
    std::optional<std::string> words;
  };
  // A playback failure counts only when the audio is on this computer, made here or fetched: then
  // the failure line shows and the button is disabled. With the audio on the service the same
  // failed player leaves the button enabled. Audio still on its maker's computer cannot be played
  // even though nothing failed, and there the message says where it is.
  const Case cases[] = {
      {"made here, playing works", std::nullopt, false, false, true, std::nullopt},
      {"made here, playback failed", std::nullopt, true, true, false, std::nullopt},
      {"fetched here, playback failed", RecordingFileState::downloaded, true, true, false, std::nullopt},
      {"on the service, playback failed: not this computer's failure", RecordingFileState::onService, true, false, true,
       std::nullopt},
      {"still on the computer that made it", RecordingFileState::stillOnMaker, false, false, false,
       "The recording is on the computer that made it."},
  };
  for (const auto& c : cases) {
    if (c.audio) {
      audioIs(*c.audio);
    } else {
      // No row at all stands for a recording made here. Clearing the rows keeps such a case
      // independent of the cases before it.
      app->fileRows.clear();
      ++app->fileRowsVersion;
    }
    // Two things change and each has its own notice: tell() for the player's state and
    // notifyChanged() for the stored rows. Settling afterwards lets both reach the bar.
    app->fixturePlayer.playerState = c.failed ? LibraryPlayer::State::failed : LibraryPlayer::State::paused;
    app->fixturePlayer.tell();
    model->changeNotifier().notifyChanged();
    settle();
    EXPECT_EQ(partsOf(bar()).failedLine().isVisible(), c.failureLine) << c.name;
    EXPECT_EQ(partsOf(bar()).playButton().isEnabled(), c.playable) << c.name;
    EXPECT_EQ(bar().message().isVisible(), c.words.has_value()) << c.name;
    if (c.words) {
      EXPECT_EQ(bar().message().text().toStdString(), *c.words) << c.name;
    }
  }
}

// The record's audio lies on the service and the program can fetch it; each fetch tells of its
// first quarter and then waits for the test.
class PlayerBarFetching : public PlayerBarBehaviour {
 protected:
  void SetUp() override {
    PlayerBarBehaviour::SetUp();
    fetch = std::make_shared<library::GatedRecordingFetch>();
    // The fetch is in place before the row says that the audio lies on the service, so the record
    // never appears there without a means to get it.
    app->fetch = fetch;
    audioIs(RecordingFileState::onService);
    settle();
  }
  void TearDown() override {
    // Every fetch still waiting ends, so that no thread outlives the fixture's main queue.
    for (const auto& call : fetch->calls()) fetch->answer(call.fileID, RecordingFetchOutcome::failed);
    // A fetch ends in its own time after it is answered, so this polls, settling at each try,
    // until the model lists no download.
    EXPECT_TRUE(testsupport::eventually([&] {
      settle();
      return model->openRecord().recordingFetches->empty();
    }));
    PlayerBarBehaviour::TearDown();
  }
  const base::UUID audioFile = base::UUID::nameBased(recordID(1), "audio");
  std::shared_ptr<library::GatedRecordingFetch> fetch;
};

TEST_F(PlayerBarFetching, TheLineSaysHowMuchAudioIsHereOnlyWhileAPlayWaitsForIt) {
  struct Case {
    const char* name;
    std::function<void()> act;
    bool waitsToPlay;
    std::optional<std::string> words;  // with the download bar beside them
  };
  // The three cases share one download. It starts for a clip and shows no line; pressing play
  // attaches a wait to it, and pressing again removes the wait. The download stays at 0.25
  // throughout, and a quarter of the 1000 bytes set in audioIs() gives "250 bytes of 1 kB".
  const Case cases[] = {
      {"fetched for a clip: nobody waits to play it",
       [&] { model->openRecord().fetchRecording(audioFile, DownloadReason::clip); }, false, std::nullopt},
      {"play pressed while it comes", [&] { QTest::mouseClick(&partsOf(bar()).playButton(), Qt::LeftButton); }, true,
       "Fetching the recording: 250 bytes of 1 kB"},
      {"pressed again: the wait to play is cancelled, the download goes on",
       [&] { QTest::mouseClick(&partsOf(bar()).playButton(), Qt::LeftButton); }, false, std::nullopt},
  };
  for (const auto& c : cases) {
    c.act();
    ASSERT_TRUE(testsupport::eventually([&] {
      settle();
      const auto& fetches = *model->openRecord().recordingFetches;
      // The file is looked for before at() is called, which would throw without it. 0.25 has an
      // exact binary form, so comparing with == is sound.
      return fetches.contains(audioFile) && fetches.at(audioFile) == 0.25;
    })) << c.name;
    EXPECT_EQ(model->openRecord().playWhenFetched.get(), c.waitsToPlay) << c.name;
    // The button already reads "Pause" while the play waits for its audio, so that a second press
    // means giving up the wait.
    EXPECT_EQ(partsOf(bar()).playButton().accessibleName().toStdString(), c.waitsToPlay ? "Pause" : "Play") << c.name;
    EXPECT_EQ(bar().message().isVisible(), c.words.has_value()) << c.name;
    EXPECT_EQ(partsOf(bar()).fetchBar().isVisible(), c.words.has_value()) << c.name;
    if (!c.words) continue;
    EXPECT_EQ(bar().message().text().toStdString(), *c.words) << c.name;
    // The object name tells which kind of message is shown, apart from its words.
    EXPECT_EQ(bar().message().objectName().toStdString(), "library.player.fetching") << c.name;
    EXPECT_EQ(partsOf(bar()).fetchBar().share(), 0.25) << c.name;
    EXPECT_EQ(partsOf(bar()).fetchBar().width(), 90) << c.name;
    writeScreenshot(bar().grab().toImage(), "player-bar-fetching");
  }
  // Counted over the whole table: pressing play during the clip's download must join it and not
  // start another.
  EXPECT_EQ(fetch->calls().size(), 1u) << "one download of the one track";
}

// A download a play waits for that stops short (a stalled answer cut at the transport's idle time)
// is said to have stopped, with Try Again beside it, never a line of bytes left standing or a
// silent bar; Try Again fetches once more and plays when the audio is here.
TEST_F(PlayerBarFetching, ADownloadThatStoppedSaysSoAndOffersToTryAgain) {
  struct Step {
    const char* name;
    std::function<void()> act;
    std::optional<RecordingFetchOutcome> ends;  // how the fetch under way ends; none: it goes on
    std::optional<std::string> words;
    bool tryAgain;
    bool waitsToPlay;
  };
  // The steps build on each other: the download begins, fails, and is begun again by Try Again.
  // When it fails the wait to play ends too, so playWhenFetched is false in the middle step and
  // true on both sides of it.
  const Step steps[] = {
      {"play pressed, the download begins", [&] { QTest::mouseClick(&partsOf(bar()).playButton(), Qt::LeftButton); },
       std::nullopt, "Fetching the recording: 250 bytes of 1 kB", false, true},
      {"the download stalls and is cut", [] {}, RecordingFetchOutcome::failed, "The download of the recording stopped.",
       true, false},
      {"Try Again pressed", [&] { QTest::mouseClick(&partsOf(bar()).tryAgain(), Qt::LeftButton); }, std::nullopt,
       "Fetching the recording: 250 bytes of 1 kB", false, true},
  };
  // The number of downloads that should have begun so far; it rises only in steps that leave one
  // under way, to 1 and then 2.
  std::size_t calls = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    if (step.ends) {
      fetch->answer(audioFile, *step.ends);
      ASSERT_TRUE(testsupport::eventually([&] {
        settle();
        return model->openRecord().recordingFetches->empty();
      }));
    } else {
      ++calls;
      ASSERT_TRUE(testsupport::eventually([&] {
        settle();
        const auto& fetches = *model->openRecord().recordingFetches;
        // The count is checked together with the share, so the quarter seen is that of the new
        // download, and Try Again is known to have started exactly one.
        return fetch->calls().size() == calls && fetches.contains(audioFile) && fetches.at(audioFile) == 0.25;
      }));
    }
    // The bar is brought up to date directly, so the checks below read its state now and not as it
    // was at an earlier notice.
    bar().refresh();
    EXPECT_EQ(model->openRecord().playWhenFetched.get(), step.waitsToPlay);
    EXPECT_EQ(bar().message().isVisible(), step.words.has_value());
    if (step.words) {
      EXPECT_EQ(bar().message().text().toStdString(), *step.words);
    }
    EXPECT_EQ(partsOf(bar()).tryAgain().isVisible(), step.tryAgain);
    if (step.tryAgain) writeScreenshot(bar().grab().toImage(), "player-bar-download-stopped");
  }
  EXPECT_EQ(fetch->calls().size(), 2u);
  // The second download must be asked for as a play, so that the recording starts once it has
  // arrived.
  EXPECT_EQ(fetch->calls()[1].reason, DownloadReason::play);
}

// In a bar too narrow for the row and the message both (the lanes folded into the row), the
// message goes on a line of its own under the controls, read whole; at full width it returns to
// the row.
TEST_F(PlayerBarFetching, ANarrowBarGivesTheMessageALineOfItsOwnUnderTheControls) {
  model->lines().setLanesExpanded(false);
  // The library window's middle pane may be as narrow as this, whatever its contents ask for.
  view->setMinimumWidth(LibraryLayout::middleMinimum);
  settle();
  QTest::mouseClick(&partsOf(bar()).playButton(), Qt::LeftButton);
  // Waits only for the start of the text: the layout is tested here, not how much has come.
  ASSERT_TRUE(testsupport::eventually([&] {
    settle();
    return bar().message().isVisible() && bar().message().text().startsWith("Fetching the recording");
  }));
  struct Case {
    const char* shows;
    int width;
    bool below;
  };
  const Case cases[] = {
      {"the record view at the middle pane's narrowest", LibraryLayout::middleMinimum, true},
      {"a wide view", 1100, false},
  };
  for (const auto& c : cases) {
    view->resize(c.width, 720);
    settle();
    const auto& message = bar().message();
    // The message's place is taken twice, in the bar's coordinates to compare it with its
    // neighbours and in the view's to see that it does not stick out of the window.
    const QRect place(message.mapTo(&bar(), QPoint(0, 0)), message.size());
    const QRect seen(message.mapTo(view.get(), QPoint(0, 0)), message.size());
    EXPECT_TRUE(view->rect().contains(seen)) << c.shows << ": inside the view";
    // A label at least as wide as its text on one line has nothing cut off.
    EXPECT_GE(message.width(), message.fontMetrics().horizontalAdvance(message.text())) << c.shows << ": read whole";
    EXPECT_TRUE(bar().rect().contains(place)) << c.shows;
    const QRect play(partsOf(bar()).playButton().mapTo(&bar(), QPoint(0, 0)), partsOf(bar()).playButton().size());
    // One comparison serves both cases: in the narrow view the message must start under the play
    // button's bottom edge, and in the wide view it must not.
    EXPECT_EQ(place.top() > play.bottom(), c.below) << c.shows;
    const QRect fetched(partsOf(bar()).fetchBar().mapTo(&bar(), QPoint(0, 0)), partsOf(bar()).fetchBar().size());
    EXPECT_TRUE(bar().rect().contains(fetched)) << c.shows << ": the download bar beside it";
    for (const auto* button : {&bar().stillButton(), &partsOf(bar()).lanesToggle()}) {
      // A hidden button takes no room in the row, so its old rectangle says nothing about an
      // overlap.
      if (!button->isVisible()) continue;
      const QRect other(button->mapTo(&bar(), QPoint(0, 0)), button->size());
      EXPECT_FALSE(other.intersects(place)) << c.shows;
    }
    if (c.below) writeScreenshot(view->grab().toImage(), "player-bar-fetching-narrow");
  }
}

// Whatever the width of the view, the message naming the speaker shown and its "Show Everyone"
// link are read whole, side by side, inside the bar: in the row or on the line under it.
TEST_F(PlayerBarBehaviour, TheSpeakerShownAndShowEveryoneNeverOverlapAtAnyWidth) {
  view->setMinimumWidth(LibraryLayout::middleMinimum);
  model->naming().selectedVoice.set(fixtures::voice(2));
  settle();
  ASSERT_TRUE(partsOf(bar()).showEveryone().isVisible());
  // Puts both parts in the bar's coordinates, without which their rectangles could not be
  // compared.
  auto placeIn = [&](const QWidget& part) { return QRect(part.mapTo(&bar(), QPoint(0, 0)), part.size()); };
  // What is checked is where the layouts put the parts: the view is not painted at each of the
  // widths, which was most of the sweep's time, only for its picture.
  view->setUpdatesEnabled(false);
  // The lanes change what the row has to hold, so each width is tried with them shown and folded.
  for (const bool lanes : {true, false}) {
    model->lines().setLanesExpanded(lanes);
    // Steps by single pixels, because the message moves between the row and the line below at some
    // width, and an overlap could last only a few pixels around it.
    for (int width = LibraryLayout::middleMinimum; width <= 760; ++width) {
      view->resize(width, 720);
      settle();
      const auto& message = bar().message();
      const QRect words = placeIn(message);
      const QRect link = placeIn(partsOf(bar()).showEveryone());
      const auto at = std::to_string(width) + " px, lanes " + (lanes ? "shown" : "folded");
      // Assertions end the sweep at the first bad width, rather than repeating much the same
      // failure for each width after it.
      ASSERT_FALSE(words.intersects(link)) << at << ": \"" << message.text().toStdString() << "\" under the link";
      ASSERT_GE(message.width(), message.fontMetrics().horizontalAdvance(message.text())) << at << ": read whole";
      ASSERT_TRUE(bar().rect().contains(words) && bar().rect().contains(link)) << at << ": inside the bar";
      if (width == 527 && lanes) {
        // Painting is turned on for this one picture and off again, so the rest of the sweep stays
        // fast.
        view->setUpdatesEnabled(true);
        settle();
        writeScreenshot(view->grab().toImage(), "player-bar-showing-527");
        view->setUpdatesEnabled(false);
      }
    }
  }
  view->setUpdatesEnabled(true);
}

TEST_F(PlayerBarBehaviour, TheLanesToggleFoldsAndUnfoldsTheFullStrip) {
  ASSERT_TRUE(model->lines().lanesExpanded.get());
  ASSERT_TRUE(partsOf(bar()).lanesToggle().isVisible());
  EXPECT_TRUE(partsOf(bar()).lanesToggle().isChecked());
  EXPECT_EQ(partsOf(bar()).lanesToggle().toolTip().toStdString(), "Hide speaker lanes");
  QTest::mouseClick(&partsOf(bar()).lanesToggle(), Qt::LeftButton);
  settle();
  EXPECT_FALSE(model->lines().lanesExpanded.get());
  // The full strip and the row's one-line strip take turns: folding the lanes hides one and brings
  // the other back. The toggle's check mark and tooltip follow the same setting, the tooltip
  // naming what the next click will do.
  EXPECT_FALSE(view->strip().isVisible());
  EXPECT_TRUE(partsOf(*view).rowStrip().isVisible()) << "the row's one-line strip comes back";
  EXPECT_FALSE(partsOf(bar()).lanesToggle().isChecked());
  EXPECT_EQ(partsOf(bar()).lanesToggle().toolTip().toStdString(), "Show speaker lanes");
  QTest::mouseClick(&partsOf(bar()).lanesToggle(), Qt::LeftButton);
  settle();
  EXPECT_TRUE(model->lines().lanesExpanded.get());
  EXPECT_TRUE(view->strip().isVisible());
  EXPECT_FALSE(bar().stillButton().isVisible()) << "a record without a screen video offers no still";
}

// What the bar said to screen-reader users, in order.
class RecordingAnnouncer final : public Announcer {
 public:
  // The bar takes ownership of the announcer, so the words go into a vector that the test keeps
  // and can read and clear between cases. The priority is not recorded.
  explicit RecordingAnnouncer(std::vector<std::string>& said) : said_(said) {}
  void announce(const std::string& words, Priority) override { said_.push_back(words); }

 private:
  std::vector<std::string>& said_;
};

TEST_F(PlayerBarBehaviour, ScreenReadersHearPlaybackStartAndStopAndTheSpeakerSelected) {
  std::vector<std::string> said;
  bar().setAnnouncer(std::make_unique<RecordingAnnouncer>(said));
  // Done before the first check, so that this change too is among the things that must not be
  // announced.
  model->naming().setNotParticipant(fixtures::voice(3), true);
  settle();
  EXPECT_EQ(said, std::vector<std::string>{}) << "values already there when the bar shows say nothing";
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> heard;
  };
  // The order matters: the first "play" starts from a paused player and "pause" ends it, so the
  // selections that follow are heard without playback. A beat, a voice of no speaker and clearing
  // the selection must say nothing at all.
  const Case cases[] = {
      {"play", [&] { model->lines().togglePlayback(); }, {"Playing"}},
      {"a beat of playback", [&] { app->fixturePlayer.beat(4); }, {}},
      {"pause", [&] { model->lines().togglePlayback(); }, {"Stopped"}},
      {"select a speaker", [&] { model->naming().selectedVoice.set(fixtures::voice(2)); }, {"Showing Speaker 2"}},
      {"select another voice of no speaker",
       [&] { model->naming().selectedVoice.set(base::UUID::nameBased({}, "nobody")); },
       {}},
      {"select a voice set aside",
       [&] { model->naming().selectedVoice.set(fixtures::voice(3)); },
       {"Showing voices set aside"}},
      {"clear the selection", [&] { model->naming().selectedVoice.set(std::nullopt); }, {}},
  };
  for (const auto& c : cases) {
    said.clear();
    c.act();
    // The player tells its state after every act, even one that only changes the selection, so
    // each case also shows that a notice without a change is not spoken again.
    app->fixturePlayer.tell();
    settle();
    EXPECT_EQ(said, c.heard) << c.name;
  }
}

TEST_F(PlayerBarBehaviour, ARecordWithoutSpeakersHasNoLanesToggle) {
  // The empty last argument gives the record no lines, and so no speakers; the assertion on
  // speakerLines() below confirms it before the toggle is looked at.
  addRecord(2, "Quiet room", {});
  model->openRecord().select(recordID(2));
  settle();
  ASSERT_TRUE(model->naming().speakerLines().empty());
  ASSERT_TRUE(bar().isVisible());
  // isVisibleTo() asks whether the toggle itself is hidden within the bar, so the answer does not
  // hang on whether the window is on screen.
  EXPECT_FALSE(partsOf(bar()).lanesToggle().isVisibleTo(&bar()));
  EXPECT_FALSE(view->strip().isVisible()) << "whatever the lanes setting says";
}

}  // namespace
}  // namespace tallowmere::app::testing
