/*
 * Drives the lines part of the open record: choosing turns by mouse and keys, stepping between
 * them, following the playhead and deciding whether a player is offered. The open record is set
 * straight on the model with made-up lines, and a fixture player holds position and state, so no
 * transcript file is read. Selections are sets of line indices, and gaps take up indices too,
 * which is why the expected sets skip numbers. In the tests with a list of steps, each step starts
 * from what the one before left.
 */
#include <gtest/gtest.h>

#include "core/Events/LibraryEvents.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/LibraryFixture.hpp"

namespace tallowmere::library {
namespace {

using Body = OpenRecord::Body;
using State = LibraryRowState;
using Turns = std::set<std::int64_t>;

// Derived from a name, so it is the same on every run. The player is opened with this ID too, and
// currentTurn() answers just while the two match.
const base::UUID openRecordID = base::UUID::nameBased(base::UUID{}, "open record");

DisplayLine turnLine(std::int64_t index, double start, int voice) {
  DisplayLine::Turn turn;
  turn.start = start;
  turn.voiceIDs = {base::UUID::nameBased(base::UUID{}, "voice " + std::to_string(voice))};
  DisplayLine::Segment segment;
  segment.index = index * 10;
  segment.start = start;
  turn.segments = {segment};
  return {index, turn};
}

DisplayLine gapLine(std::int64_t index, double start, double end) {
  Transcript::Gap gap;
  gap.start = Seconds(start);
  gap.end = Seconds(end);
  return {index, gap};
}

// An open record whose transcript has turns at 0, 10, 20 and 30 s with a stretch that was not
// transcribed at 12 to 15 s; line 2 is that gap, so the turns are lines 0, 1, 3 and 4.
class LibraryTurnsTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    openWith({turnLine(0, 0, 1), turnLine(1, 10, 2), gapLine(2, 12, 15), turnLine(3, 20, 1), turnLine(4, 30, 3)});
    app->fixturePlayer.open(openRecordID, root, 100, 0, std::nullopt);
  }

  // Replaces the open record as a whole but leaves the selection to the lines part, which the
  // tests of rebuilt lines depend on. The length of 100 is where stepping on from the last turn
  // ends.
  void openWith(std::vector<DisplayLine> lines, State state = State{State::None{}}, bool audioHere = false) {
    OpenRecord record;
    record.id = openRecordID;
    record.length = 100;
    record.state = state;
    record.body = Body{Body::Lines{std::move(lines)}};
    record.audioHere = audioHere;
    model->setOpen(record);
  }
};

// The anchor is the fixed end of a range. With the anchor at 1, shift to 4 gives 1, 3 and 4
// without gap 2; shift to 0 then gives 0 and 1, as the range is drawn anew from the anchor and not
// added to.
TEST_F(LibraryTurnsTest, ChoosesTurnsByClickShiftClickAndCommandClick) {
  struct Step {
    std::string shows;
    std::int64_t turn;
    bool extending;
    bool toggling;
    Turns selected;
    std::optional<std::int64_t> anchor;
  };
  const std::vector<Step> steps = {
      {"a click", 1, false, false, {1}, 1},
      {"shift to a later turn: every turn between, the gap left out", 4, true, false, {1, 3, 4}, 1},
      {"shift to an earlier turn: from there to the anchor", 0, true, false, {0, 1}, 1},
      {"command adds a turn and anchors there", 4, false, true, {0, 1, 4}, 4},
      {"command on a selected turn takes it out and still anchors there", 4, false, true, {0, 1}, 4},
      {"a line that is no turn changes nothing", 2, false, false, {0, 1}, 4},
      {"a click ends the range", 3, false, false, {3}, 3},
  };
  for (const auto& step : steps) {
    model->lines().selectTurn(step.turn, step.extending, step.toggling);
    EXPECT_EQ(*model->lines().selectedTurns, step.selected) << step.shows;
    EXPECT_EQ(*model->lines().selectionAnchor, step.anchor) << step.shows;
  }
  EXPECT_EQ(model->lines().selectionEnd, 3);
  model->lines().selectAllTurns();
  EXPECT_EQ(*model->lines().selectedTurns, (Turns{0, 1, 3, 4}));
  EXPECT_EQ(*model->lines().selectionAnchor, 0);
  EXPECT_EQ(model->lines().selectionEnd, 4);
  EXPECT_EQ(model->lines().selectedVoices().size(), 3u);
}

TEST_F(LibraryTurnsTest, ArrowKeysMoveTheSelectionAndAPlainMoveTakesThePlayerAlong) {
  struct Step {
    std::string shows;
    std::int64_t by;
    bool extending;
    Turns selected;
    double playhead;
  };
  // Switched off first, so that the check after the loop shows that moving turned it on again.
  model->lines().following.set(false);
  const std::vector<Step> steps = {
      {"down with nothing chosen: the first turn", 1, false, {0}, 0},
      {"down: the next turn, the player there", 1, false, {1}, 10},
      {"shift-down extends and leaves the player", 1, true, {1, 3}, 10},
      {"shift-down again", 1, true, {1, 3, 4}, 10},
      {"down on the last turn stays there and seeks to it", 1, false, {4}, 30},
      {"up", -1, false, {3}, 20},
  };
  for (const auto& step : steps) {
    model->lines().moveSelection(step.by, step.extending);
    EXPECT_EQ(*model->lines().selectedTurns, step.selected) << step.shows;
    EXPECT_EQ(app->fixturePlayer.at, step.playhead) << step.shows;
  }
  EXPECT_TRUE(*model->lines().following);

  // With nothing chosen there is no range to extend, so shift is ignored and the player moves
  // along as in a plain move.
  model->lines().clearTurnSelection();
  model->lines().moveSelection(-1, true);
  EXPECT_EQ(*model->lines().selectedTurns, Turns{4}) << "up with nothing chosen takes the last turn, shift or not";
  EXPECT_EQ(app->fixturePlayer.at, 30);
}

// The toggles leave 1, 3 and 4 selected with the anchor at 1, the very line that is about to
// vanish.
TEST_F(LibraryTurnsTest, KeepsOnlyTurnsThatRemainWhenTheLinesAreRebuilt) {
  model->lines().selectTurn(3, false, false);
  model->lines().selectTurn(4, false, true);
  model->lines().selectTurn(1, false, true);
  ASSERT_EQ(*model->lines().selectionAnchor, 1);
  // Line 1 was merged away: the lines after it moved up.
  openWith({turnLine(0, 0, 1), gapLine(1, 12, 15), turnLine(2, 20, 1), turnLine(3, 30, 3)});
  model->lines().keepTurnSelection();
  EXPECT_EQ(*model->lines().selectedTurns, Turns{3});
  EXPECT_EQ(*model->lines().selectionAnchor, 3) << "a vanished anchor moves to the smallest turn left";

  // Nothing selected remains, and then the anchor and the end must be cleared as well, or a later
  // range would start from a line that is gone.
  openWith({turnLine(0, 0, 1)});
  model->lines().keepTurnSelection();
  EXPECT_TRUE(model->lines().selectedTurns->empty());
  EXPECT_EQ(*model->lines().selectionAnchor, std::nullopt);
  EXPECT_EQ(model->lines().selectionEnd, std::nullopt);
}

// The first call comes with no turn selected and must send nothing. Comparing the whole list
// afterwards also checks the order: the selection event first, then the copy with its count of 4.
TEST_F(LibraryTurnsTest, RecordsACopyOfSelectedTurnsOnly) {
  model->lines().recordTurnsCopied(CopyScope::selection);
  EXPECT_TRUE(events().empty());
  model->lines().selectAllTurns();
  model->lines().recordTurnsCopied(CopyScope::turns);
  EXPECT_EQ(events(), (std::vector<SeenEvent>{seen(events::turnsSelected(4)),
                                              seen(events::transcriptCopied(usage::CopyScope::turns, 4))}));
}

TEST_F(LibraryTurnsTest, StepsFromTurnToTurnAroundThePlayhead) {
  openWith({turnLine(0, 0, 1), turnLine(1, 10, 2), turnLine(2, 20, 1)});
  // Going back shortly after a turn's start leads to the turn before: 10.3 gives 0, while 10.6
  // goes to the start of the same turn at 10. Before the first turn's end there is nothing
  // earlier, so 0.2 gives 0.
  const std::vector<std::pair<double, double>> back = {{10.3, 0}, {10.6, 10}, {0.2, 0}};
  for (const auto& [from, to] : back) EXPECT_EQ(model->lines().previousTurnStart(from), to) << from;
  // A position within a hair of a start counts as being there: 9.9995 goes on to 20, while 9.998
  // still goes to 10. After the last turn the answer is the record's length.
  const std::vector<std::pair<double, double>> on = {{9.998, 10}, {9.9995, 20}, {20, 100}};
  for (const auto& [from, to] : on) EXPECT_EQ(model->lines().nextTurnStart(from), to) << from;
}

TEST_F(LibraryTurnsTest, TheCurrentTurnIsTheOneSpokenAtThePlayheadOfThisRecord) {
  // 9.99995 already counts as the turn at 10, so a seek that lands slightly short shows the right
  // turn. At 13 the gap from 12 to 15 gives no turn, and at 16 the turn that began at 10 is
  // current again.
  const std::vector<std::pair<double, std::optional<std::int64_t>>> cases = {
      {9.99995, 1}, {11, 1}, {13, std::nullopt}, {16, 1}, {25, 3}};
  for (const auto& [position, turn] : cases) {
    app->fixturePlayer.at = position;
    EXPECT_EQ(model->lines().currentTurn(), turn) << position;
  }
  app->fixturePlayer.playerState = LibraryPlayer::State::failed;
  EXPECT_EQ(model->lines().currentTurn(), std::nullopt) << "a failed player";
  // The position is still 25, which would give turn 3. Leaving the failed state first makes the
  // other record's ID the sole reason for no turn.
  app->fixturePlayer.playerState = LibraryPlayer::State::paused;
  app->fixturePlayer.loaded = base::UUID::random();
  EXPECT_EQ(model->lines().currentTurn(), std::nullopt) << "another record in the player";
}

// Scrolling ends the following while the player runs, and clicking a turn starts it again.
// clickTurn() and playFrom() take a time in seconds, not a line index.
TEST_F(LibraryTurnsTest, FollowsThePlayheadUntilThePersonScrollsWhilePlaying) {
  model->lines().userScrolled();
  EXPECT_TRUE(*model->lines().following) << "scrolling while paused";
  model->lines().togglePlayback();
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  model->lines().userScrolled();
  EXPECT_FALSE(*model->lines().following);
  model->lines().clickTurn(20);
  EXPECT_TRUE(*model->lines().following);
  EXPECT_EQ(app->fixturePlayer.at, 20);
  EXPECT_TRUE(app->fixturePlayer.isPlaying());

  model->lines().togglePlayback();
  // Set while the player is paused, as if playing had been asked for before the audio was there.
  // The next press must clear the wish and not start the player.
  model->openRecord().playWhenFetched.set(true);
  model->lines().togglePlayback();
  EXPECT_FALSE(*model->openRecord().playWhenFetched) << "a second press cancels the wish to play";
  EXPECT_FALSE(app->fixturePlayer.isPlaying());
  model->lines().playFrom(30);
  EXPECT_TRUE(app->fixturePlayer.isPlaying());
  EXPECT_EQ(app->fixturePlayer.at, 30);
}

// audioHere matters for a waiting record, where it decides the outcome. A record in state None
// offers the player without it, and a stopped or importing one does not offer it even with the
// audio there.
TEST_F(LibraryTurnsTest, OffersThePlayerByTheStateOfTheOpenRecord) {
  struct Case {
    std::string shows;
    State state;
    bool lines;
    bool audioHere;
    bool offered;
  };
  const std::vector<Case> cases = {
      {"transcribed", {State::None{}}, true, false, true},
      {"transcribed without speech", {State::None{}}, false, false, true},
      {"waiting, tracks found", {State::Waiting{}}, false, true, true},
      {"waiting, a track missing", {State::Waiting{}}, false, false, false},
      {"stopped", {State::Stopped{}}, false, true, false},
      {"importing", {State::Importing{0.5}}, false, true, false},
  };
  for (const auto& c : cases) {
    OpenRecord record;
    record.id = openRecordID;
    record.state = c.state;
    record.audioHere = c.audioHere;
    // Without lines, state None gets the body for no speech, and the other states keep an empty
    // body.
    record.body = c.lines ? Body{Body::Lines{}} : c.state.is<State::None>() ? Body{Body::NoSpeech{}} : Body{};
    model->setOpen(record);
    EXPECT_EQ(model->lines().showsPlayer(), c.offered) << c.shows;
  }
  model->setOpen(std::nullopt);
  EXPECT_FALSE(model->lines().showsPlayer());
}

}  // namespace
}  // namespace tallowmere::library
