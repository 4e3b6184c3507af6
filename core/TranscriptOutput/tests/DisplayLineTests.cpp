/*
 * Checks the display lines by turning them into short strings and comparing whole lists, so a
 * wrong order, a missing line and an extra line all show up. Fixture helpers build the inputs,
 * describeAll also verifies the indexes, and describeRuns adds the run marks. The later tests look
 * at fields the strings leave out, at speaker labels, at image placement and at when a turn's time
 * shows.
 */
#include <gtest/gtest.h>

#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::fixtures;
namespace R = tallowmere::TranscriptRenderer;

// Each line as a short text: "turn 10 Speaker 1: hi", "silence 0+25", "pause 100", "gap 30", "join 40", "image 60".
std::string describe(const DisplayLine& line) {
  struct Describe {
    std::string operator()(const DisplayLine::Turn& t) const {
      // The cast drops the fraction, so a turn at 19.9 reads "turn 19" and a cut at 9.4 reads
      // "pause 9".
      return "turn " + std::to_string(int(t.start)) + " " + R::text(t.speaker) + ": " + t.text;
    }
    std::string operator()(const RecordingDetails::Cut& c) const { return "pause " + std::to_string(int(c.at.value)); }
    std::string operator()(const DisplayLine::Silence& s) const {
      return "silence " + std::to_string(int(s.start)) + "+" + std::to_string(int(s.length));
    }
    std::string operator()(const Transcript::Gap& g) const { return "gap " + std::to_string(int(g.start.value)); }
    std::string operator()(const RecordingDetails::Join& j) const { return "join " + std::to_string(int(j.at.value)); }
    std::string operator()(const RecordingDetails::Image& i) const {
      return "image " + std::to_string(int(i.time ? i.time->value : -1));
    }
  };
  return std::visit(Describe{}, line.content);
}

// Checks the numbering as well as the text, so any test that goes through here fails if a step
// that inserts lines leaves stale indexes behind.
std::vector<std::string> describeAll(const std::vector<DisplayLine>& lines) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].index, static_cast<std::int64_t>(i)) << "indexes follow positions";
    out.push_back(describe(lines[i]));
  }
  return out;
}

using Lines = std::vector<std::string>;

TEST(DisplayLines, SilencesPausesGapsAndJoinsInterleaveWithTurns) {
  struct Case {
    const char* name;
    TranscriptInput input;
    Lines expected;
  };
  // The helpers take the input by value and give it back, so they can be nested to combine cuts,
  // gaps and joins in one case.
  auto withCuts = [](TranscriptInput in, std::vector<RecordingDetails::Cut> cuts) {
    in.cuts = std::move(cuts);
    return in;
  };
  auto withGaps = [](TranscriptInput in, std::vector<Transcript::Gap> gaps) {
    in.gaps = std::move(gaps);
    return in;
  };
  auto withJoins = [](TranscriptInput in, std::vector<RecordingDetails::Join> joins) {
    in.joins = std::move(joins);
    return in;
  };
  // The numbers sit on the edges of the rules. From 10 to 30 is exactly 20 s and counts as a
  // silence, while 19.9 does not. A cut at 100 precedes the turn from 90 to 120, whose midpoint is
  // 105, but follows the one from 95 to 100, whose midpoint is 97.5. The gap from 5 to 12 only
  // touches the quiet stretch from 10 to 60, yet that is enough to replace the silence.
  const Case cases[] = {
      {"a first turn at 25 s follows a silence from 0",
       input({turn(1, 25, 30, "hi")}, 40),
       {"silence 0+25", "turn 25 Speaker 1: hi"}},
      {"19.9 s before the first turn is no silence", input({turn(1, 19.9, 30, "hi")}, 40), {"turn 19 Speaker 1: hi"}},
      {"exactly 20 s between turns is a silence",
       input({turn(1, 0, 10, "a"), turn(2, 30, 35, "b")}, 40),
       {"turn 0 Speaker 1: a", "silence 10+20", "turn 30 Speaker 2: b"}},
      {"a long tail after the last turn is a silence",
       input({turn(1, 0, 10, "a")}, 100),
       {"turn 0 Speaker 1: a", "silence 10+90"}},
      {"a cut inside a quiet stretch replaces the silence",
       withCuts(input({turn(1, 0, 10, "a"), turn(2, 60, 65, "b")}, 70), {cut(30)}),
       {"turn 0 Speaker 1: a", "pause 30", "turn 60 Speaker 2: b"}},
      {"a gap overlapping a quiet stretch, even partly, replaces the silence",
       withGaps(input({turn(1, 0, 10, "a"), turn(2, 60, 65, "b")}, 70), {gap(5, 12)}),
       {"turn 0 Speaker 1: a", "gap 5", "turn 60 Speaker 2: b"}},
      {"a cut in the first half of a turn comes before it",
       withCuts(input({turn(1, 90, 120, "long")}, 200), {cut(100)}),
       {"silence 0+90", "pause 100", "turn 90 Speaker 1: long", "silence 120+80"}},
      {"a cut at the end of a turn comes after it",
       withCuts(input({turn(1, 95, 100, "a"), turn(2, 105, 110, "b")}, 120), {cut(100)}),
       {"silence 0+95", "turn 95 Speaker 1: a", "pause 100", "turn 105 Speaker 2: b"}},
      {"a cut within half a second of the end makes no pause",
       withCuts(input({turn(1, 0, 5, "a")}, 10), {cut(9.5), cut(9.4)}),
       {"turn 0 Speaker 1: a", "pause 9"}},
      {"without any spoken turn only pauses, gaps and joins remain",
       withJoins(withGaps(withCuts(input({turn(1, 5, 6, "")}, 600), {cut(300), cut(100)}), {gap(200, 210)}),
                 {join(250, "Other")}),
       {"pause 100", "gap 200", "join 250", "pause 300"}},
      {"a join before a turn at the same time comes first",
       withJoins(input({turn(1, 0, 5, "a"), turn(1, 10, 15, "b")}, 20), {join(10, "Other")}),
       {"turn 0 Speaker 1: a", "join 10", "turn 10 Speaker 1: b"}},
  };
  // Not joined, so each turn with text keeps its own line.
  for (const auto& c : cases) EXPECT_EQ(describeAll(R::wordLines(c.input, false)), c.expected) << c.name;
}

TEST(DisplayLines, JoiningMakesOneLinePerRunOfOneSpeaker) {
  auto in = input({turn(1, 0, 5, "one"), turn(1, 5, 9, "two"), turn(2, 10, 12, "three")}, 15);
  auto joinedLines = R::wordLines(in, true);
  ASSERT_EQ(describeAll(joinedLines), (Lines{"turn 0 Speaker 1: one two", "turn 10 Speaker 2: three"}));
  const auto& first = *joinedLines[0].turn();
  EXPECT_EQ(first.segments.size(), 2u);
  // The index is the position in the input's turns, not in the display lines.
  EXPECT_EQ(first.segments[1].index, 1);
  // Both turns have the same voice, which is listed once.
  EXPECT_EQ(first.voiceIDs, std::vector<base::UUID>{voice(1)});
  EXPECT_TRUE(joinedLines[1].turn()->opensRun);

  // Without joining, the runs are the same but show only in opensRun: the second turn goes on the
  // first one's run, and the third changes speaker.
  auto separate = R::wordLines(in, false);
  ASSERT_EQ(separate.size(), 3u);
  EXPECT_TRUE(separate[0].turn()->opensRun);
  EXPECT_FALSE(separate[1].turn()->opensRun);
  EXPECT_TRUE(separate[2].turn()->opensRun);

  // A gap starting between the two turns keeps them apart, each opening a run.
  in.gaps = {gap(3, 4)};
  // The gap lies inside the first turn, but its start at 3 is after 0 and not after 5, so it
  // separates the turns. It also sorts between them, because 3 is at or before the second turn's
  // start.
  auto apart = R::wordLines(in, true);
  ASSERT_EQ(describeAll(apart),
            (Lines{"turn 0 Speaker 1: one", "gap 3", "turn 5 Speaker 1: two", "turn 10 Speaker 2: three"}));
  EXPECT_TRUE(apart[2].turn()->opensRun);

  // Two voices with one chosen name are one speaker.
  auto sameName = input({turn(1, 0, 5, "a"), turn(2, 5, 9, "b")}, 10);
  sameName.names = {{voice(1), "Ana"}, {voice(2), "Ana"}};
  // The labels are equal although the voice IDs differ, so the line joins both turns and lists
  // both voices in order of appearance.
  auto merged = R::wordLines(sameName, true);
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_EQ(merged[0].turn()->voiceIDs, (std::vector<base::UUID>{voice(1), voice(2)}));
}

// Turn lines that open a run are marked "> "; a line that goes on a run is not.
std::vector<std::string> describeRuns(const std::vector<DisplayLine>& lines) {
  auto out = describeAll(lines);
  // Only turn lines carry the flag; pauses, silences, gaps and joins stay unmarked.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (auto turn = lines[i].turn(); turn && turn->opensRun) out[i] = "> " + out[i];
  return out;
}

TEST(DisplayLines, ARunOfOneSpeakerEndsAtASilencePauseGapOrJoin) {
  struct Case {
    const char* name;
    TranscriptInput input;
    bool joined;
    Lines expected;
  };
  auto with = [](TranscriptInput in, std::vector<RecordingDetails::Cut> cuts,
                 std::vector<RecordingDetails::Join> joins) {
    in.cuts = std::move(cuts);
    in.joins = std::move(joins);
    return in;
  };
  // The cut at 7 gives the turns different pause counts: midpoint 2.5 counts 0 and 12.5 counts 1.
  // The join at 7 breaks the run by its time instead. In the last case "short" has midpoint 97 and
  // would count 0, but it keeps the 1 of "long" and so joins it. Speech still ends at 120, which
  // leaves 80 s of silence up to 200.
  const Case cases[] = {
      {"the same voice again goes on the run",
       input({turn(1, 0, 5, "a"), turn(1, 6, 9, "b")}, 10),
       false,
       {"> turn 0 Speaker 1: a", "turn 6 Speaker 1: b"}},
      {"a silence between turns of one voice opens a new run",
       input({turn(1, 0, 5, "a"), turn(1, 30, 35, "b")}, 40),
       false,
       {"> turn 0 Speaker 1: a", "silence 5+25", "> turn 30 Speaker 1: b"}},
      {"a pause between turns of one voice keeps them apart when joining",
       with(input({turn(1, 0, 5, "a"), turn(1, 10, 15, "b")}, 20), {cut(7)}, {}),
       true,
       {"> turn 0 Speaker 1: a", "pause 7", "> turn 10 Speaker 1: b"}},
      {"a join between turns of one voice keeps them apart when joining",
       with(input({turn(1, 0, 5, "a"), turn(1, 10, 15, "b")}, 20), {}, {join(7, "Other")}),
       true,
       {"> turn 0 Speaker 1: a", "join 7", "> turn 10 Speaker 1: b"}},
      {"a join inside a quiet stretch replaces the silence",
       with(input({turn(1, 0, 5, "a"), turn(2, 60, 65, "b")}, 70), {}, {join(30, "Other")}),
       false,
       {"> turn 0 Speaker 1: a", "join 30", "> turn 60 Speaker 2: b"}},
      {"a turn ending early still counts the pause its predecessor showed before it",
       with(input({turn(1, 90, 120, "long"), turn(1, 95, 99, "short")}, 200), {cut(100)}, {}),
       true,
       {"silence 0+90", "pause 100", "> turn 90 Speaker 1: long short", "silence 120+80"}},
  };
  for (const auto& c : cases) EXPECT_EQ(describeRuns(R::wordLines(c.input, c.joined)), c.expected) << c.name;
}

TEST(DisplayLines, SegmentsKeepSourcePositionsAndNeverRunBackwards) {
  // The empty turn makes no line but keeps its place in the positions; the turn ending before it
  // starts does not pull the end of speech back from 50 s, so 50 to 70 is a silence.
  auto in = input({turn(1, 0, 50, "a"), turn(1, 60, 65, ""), turn(2, 10, 5, "b")}, 70);
  auto built = R::wordLines(in, false);
  // The turn at 10 starts 40 s before the latest end of speech, so no silence precedes it. The
  // closing stretch is 70 - 50 = 20 s, just long enough to show.
  ASSERT_EQ(describeAll(built), (Lines{"turn 0 Speaker 1: a", "turn 10 Speaker 2: b", "silence 50+20"}));
  EXPECT_EQ(built[1].turn()->segments[0].index, 2);
  EXPECT_EQ(built[1].turn()->segments[0].end, 10) << "an end before the start is raised to the start";
}

TEST(DisplayLines, SpeakerLabelsFollowTheFirstRuleThatMatches) {
  auto in = input({});
  in.voices = {voiceRecord(1, true), voiceRecord(2), voiceRecord(3), voiceRecord(4)};
  in.userName = "Sam";
  // Voice 1 also has a chosen name, to show that being the user comes first. The empty name of
  // voice 3 must count as no name.
  in.names = {{voice(1), "Chosen for the user"}, {voice(2), "Ana"}, {voice(3), ""}};
  // Voice 2 has a name as well, and the name wins; voice 3 has none to show and falls to this
  // rule.
  in.notParticipants = {voice(2), voice(3)};
  struct Case {
    base::UUID voiceID;
    SpeakerLabel expected;
  };
  // Voice 4 matches no earlier rule and shows its own number. Voice 9 is not among the voices, so
  // its number is 0.
  const Case cases[] = {
      {voice(1), {SpeakerLabel::User{"Sam"}}},      {voice(2), {SpeakerLabel::Named{"Ana"}}},
      {voice(3), {SpeakerLabel::NotParticipant{}}}, {voice(4), {SpeakerLabel::Unnamed{4}}},
      {voice(9), {SpeakerLabel::Unnamed{0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(R::label(c.voiceID, in), c.expected);
}

TEST(DisplayLines, ImagesFollowTheLastTurnThatStartedBeforeThem) {
  auto in = input({turn(1, 10, 20, "a"), turn(2, 70, 80, "b")}, 90);
  in.cuts = {cut(50)};
  // The images are given out of time order, and the one without a time makes no line. The image at
  // 5 precedes both turns and goes first. The one at 10 belongs to the turn starting at that same
  // second. The one at 60 has the same anchor, since the next turn starts at 70, and therefore
  // comes before the pause at 50.
  auto placed = R::lines(in, false, {image(1, 60), image(2, 5), image(3, 10), image(4, std::nullopt)});
  EXPECT_EQ(describeAll(placed),
            (Lines{"image 5", "turn 10 Speaker 1: a", "image 10", "image 60", "pause 50", "turn 70 Speaker 2: b"}));
}

TEST(TranscriptTimes, ShowsTheTimeWhereARunOpensOrTheRowIsPickedOut) {
  using tallowmere::TranscriptTimes::time;
  // Hovering counts only when nothing else shows the time; the next check adds a selection and the
  // result becomes shown.
  EXPECT_EQ(time(false, false, false, false, true), TurnTime::hovered);
  EXPECT_EQ(time(false, false, false, true, true), TurnTime::shown);
  EXPECT_EQ(time(true, false, false, false, false), TurnTime::shown);
  EXPECT_EQ(time(false, false, true, false, false), TurnTime::shown);
  EXPECT_EQ(time(false, false, false, false, false), TurnTime::hidden);
}

}  // namespace
