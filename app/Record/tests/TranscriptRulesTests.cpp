/*
 * Checks the rules behind the transcript on hand-made turns and rectangles: which word splits the
 * playing turn, how rows are marked and dimmed, how much room a silence takes, what lies under a
 * point and which run's label is pinned. TurnHits is the shared piece: the tests fill its rows and
 * labels with frames, the pointer queries read them, and pinnedRun reads the same rows together
 * with the transcript's lines.
 */
#include <gtest/gtest.h>

#include <map>

#include "app/Record/Transcript/MarkedWords.hpp"
#include "app/Record/Transcript/PinnedRun.hpp"
#include "app/Record/Transcript/QuietRowWords.hpp"
#include "app/Record/Transcript/TranscriptRowState.hpp"
#include "app/Record/Transcript/TurnHits.hpp"

namespace tallowmere::app {
namespace {

// Builds a turn from its text and from parts given as start, end and words, numbered from 0 in the
// order given. The text and the parts' words are independent, so a case can make them disagree.
// Without parts the turn keeps its default start.
DisplayLine::Turn turnOf(std::string text, std::vector<std::tuple<double, double, std::string>> segments) {
  DisplayLine::Turn turn;
  turn.text = std::move(text);
  std::int64_t index = 0;
  for (auto& [start, end, words] : segments) turn.segments.push_back({index++, {}, start, end, words});
  if (!turn.segments.empty()) turn.start = turn.segments.front().start;
  return turn;
}

TEST(MarkedWords, SplitsThePlayingTurnAtTheStartOfTheWordHeard) {
  const auto twoParts = turnOf("alpha beta gamma delta", {{0, 2, "alpha beta"}, {3, 5, "gamma delta"}});
  struct Case {
    const char* name;
    DisplayLine::Turn turn;
    double position;
    int split;
  };
  // The split is the offset in the text where the heard word starts: alpha 0, beta 6, gamma 11,
  // delta 17. A part's time is shared among its words, so 1 s into the two words of 0 to 2 s is
  // the second, at 6. If the parts have more words than the text, the place is held at the text's
  // last word. The emoji is two UTF-16 units, so the word after it and the space starts at 3.
  const Case cases[] = {
      {"before the first part: the first word", twoParts, -4, 0},
      {"at the start", twoParts, 0, 0},
      {"halfway through the first part: its second word", twoParts, 1, 6},
      {"in the pause between parts: the later part's first word", twoParts, 2.5, 11},
      {"after the last part: its last word", twoParts, 10, 17},
      {"no segments: the first word", turnOf("one two", {}), 3, 0},
      {"more timed words than the text has: its last word", turnOf("one two", {{0, 4, "a b c d"}}), 3.9, 4},
      {"only spaces: the start", turnOf("   ", {{0, 4, "a b"}}), 2, 0},
      {"an empty text", turnOf("", {{0, 4, "a b"}}), 2, 0},
      {"counted in UTF-16 units, not bytes", turnOf("h\xC3\xA9llo w\xC3\xB6rld", {{0, 2, "x y"}}), 1.5, 6},
      {"characters beyond the basic plane count twice", turnOf("\xF0\x9F\x98\x80 ok", {{0, 2, "x y"}}), 1.5, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(MarkedWords::split(c.turn, c.position), c.split) << c.name;
}

TEST(TranscriptRowState, MarksThePlayingTurnAndDimsTheOthersWhilePlaying) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> current;
    bool playing;
    bool hasPlayed;
    TranscriptRowState::Mark markOfThree;
    bool dimsOne;
  };
  using Mark = TranscriptRowState::Mark;
  const Case cases[] = {
      {"playing: marked, the others dimmed", 3, true, true, Mark::playing, true},
      {"paused after playing: the paused mark, nothing dimmed", 3, false, true, Mark::paused, false},
      {"loaded but never played: no mark", 3, false, false, Mark::none, false},
      {"another turn current", 5, true, true, Mark::none, true},
      {"no current turn", std::nullopt, false, true, Mark::none, false},
  };
  for (const auto& c : cases) {
    TranscriptRowState state;
    state.current = c.current;
    state.playing = c.playing;
    state.hasPlayed = c.hasPlayed;
    EXPECT_EQ(state.mark(3), c.markOfThree) << c.name;
    EXPECT_EQ(state.dimmed(1), c.dimsOne) << c.name;
  }
}

TEST(QuietRowWords, LongerSilencesTakeMoreRoom) {
  const std::pair<double, double> cases[] = {{0, 4}, {59.9, 4}, {60, 8}, {299.9, 8}, {300, 14}, {7200, 14}};
  for (auto [length, space] : cases) EXPECT_EQ(QuietRowWords::silenceSpace(length), space) << length;
}

// Three rows fill y 100 to 200 of a transcript that reaches down to 400, so from 200 on it is
// empty. Row 1's label covers x 60 to 140 and y 100 to 120. Each row's action writes its own
// number into clicked.
class TurnHitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hits.transcriptFrame = QRectF(0, 100, 400, 300);
    hits.rows[1] = {QRectF(0, 100, 400, 40), [this] { clicked = 1; }, turnOf("a b", {{0, 1, "a b"}}), ownerA};
    hits.rows[2] = {QRectF(0, 140, 400, 20), [this] { clicked = 2; }, std::nullopt, ownerA};  // a silence
    hits.rows[3] = {QRectF(0, 160, 400, 40), [this] { clicked = 3; }, turnOf("c", {}), ownerA};
    hits.labels[1] = QRectF(60, 100, 80, 20);
  }
  // Runs the action found at the point, if there is one, and returns the number of its row.
  // clicked is cleared first, or a miss would return the row of the click before.
  std::optional<int> click(QPointF point) {
    clicked.reset();
    if (auto action = hits.turn(point)) action();
    return clicked;
  }

  TurnHits hits;
  base::UUID ownerA = base::UUID::random();
  std::optional<int> clicked;
};

TEST_F(TurnHitsTest, AnswersWhatLiesUnderAPoint) {
  struct Case {
    const char* name;
    QPointF point;
    std::optional<int> click;
    std::optional<std::int64_t> turnIndex;
    bool emptyTranscript;
    std::optional<std::int64_t> menuRow;
  };
  // A label hides its row from turn and turnIndex but not from menuTarget. A menu needs a turn
  // with at least one segment, which rules out rows 2 and 3.
  const Case cases[] = {
      {"a turn", {10, 120}, 1, 1, false, 1},
      {"a label over a turn: no click, the menu finds the turn", {70, 110}, std::nullopt, std::nullopt, false, 1},
      {"a silence: its click, but no turn and no menu", {10, 150}, 2, std::nullopt, false, std::nullopt},
      {"a turn without segments is no menu target", {10, 170}, 3, 3, false, std::nullopt},
      {"the bottom edge of a row belongs to the next", {10, 140}, 2, std::nullopt, false, std::nullopt},
      {"the right edge of a row is outside it", {400, 120}, std::nullopt, std::nullopt, false, std::nullopt},
      {"below every row, inside the transcript", {10, 300}, std::nullopt, std::nullopt, true, std::nullopt},
      {"outside the transcript", {10, 50}, std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(click(c.point), c.click) << c.name;
    EXPECT_EQ(hits.turnIndex(c.point), c.turnIndex) << c.name;
    EXPECT_EQ(hits.isOnEmptyTranscript(c.point), c.emptyTranscript) << c.name;
    const auto target = hits.menuTarget(c.point);
    EXPECT_EQ(target ? std::optional(target->index) : std::nullopt, c.menuRow) << c.name;
  }
}

TEST_F(TurnHitsTest, BeforeTheFirstLayoutNoPointIsOutsideTheTranscriptButNoneIsOnItsEmptyPart) {
  // An empty frame stands for a transcript not laid out yet and must not be used to reject points:
  // row 1 still answers at y 120, while y 50 misses because no row is there.
  hits.transcriptFrame = QRectF();
  EXPECT_EQ(click({10, 50}), std::nullopt);
  EXPECT_EQ(click({10, 120}), 1);
  EXPECT_FALSE(hits.isOnEmptyTranscript({10, 300}));
}

TEST_F(TurnHitsTest, TheMenuActsOnTheSegmentUnderThePointer) {
  hits.rows[1].turn = turnOf("a b", {{0, 1, "a"}, {1, 2, "b"}});
  EXPECT_EQ(hits.menuTarget({10, 120})->segment.index, 0) << "without the transcript's word places: the first";
  // The hook gets the row's index and the point; here x below 200 means the first segment. Its
  // answer replaces the default of the first segment.
  hits.segmentAt = [this](std::int64_t, QPointF point) { return hits.rows[1].turn->segments[point.x() < 200 ? 0 : 1]; };
  EXPECT_EQ(hits.menuTarget({10, 120})->segment.index, 0);
  EXPECT_EQ(hits.menuTarget({300, 120})->segment.index, 1);
}

TEST_F(TurnHitsTest, ARowIsForgottenOnlyByTheViewThatRegisteredIt) {
  // A random id differs from ownerA, so nothing goes. A late removal by a replaced view therefore
  // cannot drop the row that its successor registered.
  hits.remove(1, base::UUID::random());
  EXPECT_TRUE(hits.rows.contains(1));
  EXPECT_TRUE(hits.labels.contains(1));
  hits.remove(1, ownerA);
  EXPECT_FALSE(hits.rows.contains(1));
  EXPECT_FALSE(hits.labels.contains(1)) << "its label goes with it";
}

TEST_F(TurnHitsTest, RowsBelowAHeightComeTopMostFirst) {
  std::vector<std::int64_t> below;
  // A row counts when its bottom is strictly greater than y + 0.5: 140 > 139.9 keeps row 1, while
  // 140 > 140 does not.
  for (auto& [index, frame] : hits.rowsBelow(139.4)) below.push_back(index);
  EXPECT_EQ(below, (std::vector<std::int64_t>{1, 2, 3})) << "row 1 ends at 140, more than half a point below";
  below.clear();
  for (auto& [index, frame] : hits.rowsBelow(139.5)) below.push_back(index);
  EXPECT_EQ(below, (std::vector<std::int64_t>{2, 3})) << "a bottom at y + 0.5 is left out";
}

// A silence, then two runs of two turns each; every row is 30 points high.
TEST(PinnedRun, PinsTheRunWhoseHeadHasScrolledAboveTheTop) {
  std::vector<DisplayLine> lines{{0, DisplayLine::Silence{0, 40}}};
  for (std::int64_t index = 1; index <= 4; ++index) {
    DisplayLine::Turn turn = turnOf("words", {{index * 10.0, index * 10.0 + 5, "words"}});
    turn.opensRun = index % 2 == 1;
    lines.push_back({index, turn});
  }
  struct Case {
    const char* name;
    double height;                        // of the transcript
    std::map<std::int64_t, double> tops;  // registered rows, by line index
    // The index of the run's first line, even when a later line is at the top: row 2 at 85 gives
    // 1.
    std::optional<std::int64_t> pinned;
    // How far the label is moved, negative being up. The label ends at 100 + 20 = 120, so the next
    // head at 110 gives 110 - 120 = -10, and one at 120 gives 0.
    double push;
  };
  // The transcript's top is at 100; the pinned label is 20 points high.
  const Case cases[] = {
      {"no height: nothing", 0, {{1, 99}, {2, 129}}, std::nullopt, 0},
      {"no rows: nothing", 400, {}, std::nullopt, 0},
      {"a head exactly at the top is in view", 400, {{1, 100}, {2, 130}}, std::nullopt, 0},
      {"a head half a point up still is", 400, {{1, 99.5}, {2, 129.5}}, std::nullopt, 0},
      {"one point further: its run is pinned", 400, {{1, 99}, {2, 129}, {3, 159}}, 1, 0},
      {"a later turn at the top pins its run", 400, {{1, 60}, {2, 90}, {3, 120}}, 1, 0},
      {"the next head within the label's height pushes it up", 400, {{2, 85}, {3, 110}}, 1, -10},
      {"the next head not laid out pushes nothing", 400, {{2, 85}}, 1, 0},
      {"the second run pinned once its head passes the top", 400, {{3, 95}, {4, 125}}, 3, 0},
      {"a silence before any run pins nothing", 400, {{0, 95}, {1, 125}}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    TurnHits hits;
    hits.transcriptFrame = QRectF(0, 100, 500, c.height);
    hits.pinnedHeight = 20;
    for (const auto& [index, top] : c.tops)
      hits.rows[index] = TurnHits::Row{
          QRectF(0, top, 500, 30),
          [] {},
          lines[std::size_t(index)].turn() ? std::optional(*lines[std::size_t(index)].turn()) : std::nullopt,
          {}};
    const auto run = pinnedRun(hits, lines);
    EXPECT_EQ(run ? std::optional(run->index) : std::nullopt, c.pinned) << c.name;
    if (run) {
      EXPECT_EQ(run->push, c.push) << c.name;
      // The turn has to come from the lines and not from the hits: with only rows 2 and 3
      // registered, the head of the pinned run has no row.
      EXPECT_EQ(run->turn, *lines[std::size_t(run->index)].turn()) << c.name;
    }
  }
}

}  // namespace
}  // namespace tallowmere::app
