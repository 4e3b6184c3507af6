/*
 * Tests how a readable transcript is derived from a transcription result. Gaps, turns and voices
 * are first checked each on its own, then make and makePartial, which combine them for a finished
 * and an unfinished run. Next, fill adds the speech of a newer result to the gaps of an older
 * transcript without touching what is already there. Last, remade rebuilds the turns from the
 * result stored in the folder, with or without the choices made so far.
 */
#include <gtest/gtest.h>

#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using State = Result::PartState;
using Gap = Transcript::Gap;
constexpr auto mic = RecordingSource::microphone;
constexpr auto sys = RecordingSource::system;

// A source on a gap names the track that is missing while another was transcribed. Without a
// source, no track was transcribed there.
Gap makingGap(double start, double end, std::optional<RecordingSource> source = std::nullopt) {
  return {Seconds(start), Seconds(end), source};
}

// Lays the parts end to end, each starting at its index times the length: three states with the
// default length cover 0 to 600, 600 to 1200 and 1200 to 1800.
std::vector<Result::Part> parts(std::initializer_list<State> states, double length = 600) {
  std::vector<Result::Part> out;
  std::int64_t i = 0;
  for (auto s : states) {
    out.push_back(part(i, static_cast<double>(i) * length, length, s));
    ++i;
  }
  return out;
}

TEST(TranscriptGaps, UntranscribedSpansBecomeGapsNamedByTheTrackWhereAnotherWasTranscribed) {
  struct Case {
    const char* name;
    std::vector<Result::Track> tracks;
    std::vector<Gap> gaps;
  };
  // Makes a single done part from 0 to the given second, to test how far it must reach into
  // another track's gap to cover it.
  auto reachingIn = [](double length) { return std::vector{part(0, 0, length, State::done)}; };
  auto nearlyTouching = parts({State::pending, State::done, State::pending});
  nearlyTouching[1].length = Seconds(0.3);  // a sliver of a done part between two waiting ones
  // The waiting spans are now 0 to 600 and 600.3 to 1200.3. They lie 0.3 s apart, less than half a
  // second, so they become one gap from 0 to 1200.3.
  nearlyTouching[2].startAt = Seconds(600.3);
  auto outOfOrder = parts({State::pending, State::pending, State::done});
  // Only the places in the list change; each part keeps its index and start. Taken by index, the
  // two pending parts are neighbours again and join into 0 to 1200.
  std::swap(outOfOrder[0], outOfOrder[2]);
  // Parts that are neither done nor skipped as silent leave a gap. The gap gets a source only if a
  // done part of another track overlaps it by enough: 0.4 s is too little, 0.6 s will do. Such an
  // overlap names the whole gap and does not split it, so 0.6 s of system speech turns 600 to 1200
  // into a microphone gap over its full length.
  const Case cases[] = {
      {"everything done", {track(mic, parts({State::done, State::done}))}, {}},
      {"silent parts are not gaps", {track(mic, parts({State::skippedSilent, State::done}))}, {}},
      {"a waiting part on a lone track", {track(mic, parts({State::done, State::sent}))}, {makingGap(600, 1200)}},
      {"waiting parts in a row join",
       {track(mic, parts({State::pending, State::sent, State::done}))},
       {makingGap(0, 1200)}},
      {"spans less than 0.5 s apart join", {track(mic, nearlyTouching)}, {makingGap(0, 1200.3)}},
      {"parts are taken by index", {track(mic, outOfOrder)}, {makingGap(0, 1200)}},
      {"the same silence of two tracks is one gap",
       {track(mic, parts({State::done, State::pending})), track(sys, parts({State::done, State::pending}))},
       {makingGap(600, 1200)}},
      {"one track transcribed where the other was not",
       {track(mic, parts({State::pending, State::done})), track(sys, parts({State::done, State::done}))},
       {makingGap(0, 600, mic)}},
      {"both named where each covers the other",
       {track(mic, parts({State::pending, State::done})), track(sys, parts({State::done, State::pending}))},
       {makingGap(0, 600, mic), makingGap(600, 1200, sys)}},
      {"a done part reaching in by only 0.4 s does not cover",
       {track(mic, parts({State::done, State::pending})), track(sys, reachingIn(600.4))},
       {makingGap(600, 1200)}},
      {"a done part reaching in by 0.6 s covers",
       {track(mic, parts({State::done, State::pending})), track(sys, reachingIn(600.6))},
       {makingGap(600, 1200, mic)}},
      {"equal starts are ordered by source text",
       {track(sys, parts({State::pending})), track(mic, parts({State::pending})),
        track(RecordingSource::file, parts({State::done}, 300))},
       {makingGap(0, 600, mic), makingGap(0, 600, sys)}},
  };
  for (const auto& c : cases) EXPECT_EQ(TranscriptStore::gaps(result(c.tracks)), c.gaps) << c.name;

  // A track whose span is covered on one part and not on another gives both kinds, sorted by start.
  auto mixed = result({track(mic, parts({State::pending, State::pending, State::pending})),
                       track(sys, parts({State::done, State::pending, State::skippedSilent}))});
  // The three microphone parts join into 0 to 1800, and the done system part at 0 to 600 is enough
  // to name that gap. The system's own gap at 600 to 1200 has no done microphone part over it and
  // stays unnamed. The silent part adds none.
  EXPECT_EQ(TranscriptStore::gaps(mixed), (std::vector{makingGap(0, 1800, mic), makingGap(600, 1200)}));
}

TEST(TranscriptMaking, TurnsAndVoicesComeFromTheResult) {
  auto me = voice(mic, {{0, "A"}});
  me.isUser = true;
  auto other = voice(sys, {{0, "A"}}, 2);
  auto first = voice(sys, {{0, "B"}}, 1);
  auto r =
      result({track(mic, {part(0, 0, 600, State::done, {segment(5, 3, "backwards", "A"), segment(6, 7, "", "A")})}),
              track(sys, {part(0, 0, 600, State::done, {segment(1, 2, "  ", "A"), segment(4, 5, "b", "B")})})},
             {me, other, first});
  const auto turns = TranscriptStore::turns(r);
  // Turns of both tracks are merged by start time: 1, 4, 5.
  const std::vector<Transcript::Turn> expected = {{other.id, Seconds(1), Seconds(2), "  "},
                                                  {first.id, Seconds(4), Seconds(5), "b"},
                                                  {me.id, Seconds(5), Seconds(5), "backwards"}};
  EXPECT_EQ(turns, expected);
  const auto voices = TranscriptStore::voices(r);
  ASSERT_EQ(voices.size(), 3u);
  // The user's voice comes first with number 0, since it has none in the result. The others follow
  // by number, not by their order in the result, where number 2 stands before number 1.
  EXPECT_EQ(voices[0].id, me.id);
  EXPECT_EQ(voices[0].number, 0);
  EXPECT_EQ(voices[1].id, first.id);
  EXPECT_EQ(voices[2].id, other.id);
  EXPECT_EQ(voices[2].place, Result::Place::onTheCall);
}

// The caller passes the voice's id so that saved names can refer to it. The completion moment
// differs from the fixture's creation moment, so a test can tell which of the two was copied.
Result finishedTwoVoiceResult(const base::UUID& heard) {
  auto v = voice(sys, {{0, "A"}}, 1);
  v.id = heard;
  auto r = result({track(sys, {part(0, 0, 600, State::done, {segment(1, 2, "hello", "A")})})}, {v});
  r.state = Result::State::complete;
  r.completedAt = moment(1'700'000);
  return r;
}

TEST(TranscriptMaking, MakeCarriesTheOlderSavedNamesAndItsHold) {
  const auto heard = base::UUID::random();
  const auto r = finishedTwoVoiceResult(heard);
  const auto at = moment(1'800'000);
  auto saved = [&](SavedTranscript::State state, bool named) {
    SavedTranscript s;
    s.state = state;
    s.heldAt = moment(1'600'000);
    // This entry has a deletion moment, so it does not count as a name for the voice, yet it must
    // be carried along. Only the live "Kim" entry leaves no voice to name.
    s.names.push_back({base::UUID::random(), moment(1), moment(2), moment(3), heard, "Old", false});
    if (named) s.names.push_back({base::UUID::random(), moment(3), moment(3), std::nullopt, heard, "Kim", false});
    return s;
  };
  struct Case {
    const char* name;
    std::optional<SavedTranscript> saved;
    std::optional<Timestamp> heldAt;
    std::size_t names;
  };
  // The hold moment is carried over from a held record, and from a saved one only if every voice
  // has a name. A saved record with an unnamed voice gives a transcript without a hold. The names
  // are carried over in all these cases, deleted entries included.
  const Case cases[] = {
      {"without a saved record", std::nullopt, std::nullopt, 0},
      {"held record with a voice to name", saved(SavedTranscript::State::held, false), moment(1'600'000), 1},
      {"saved record with a voice to name is not held again", saved(SavedTranscript::State::saved, false), std::nullopt,
       1},
      {"saved record with every voice named keeps its hold", saved(SavedTranscript::State::saved, true),
       moment(1'600'000), 2},
  };
  for (const auto& c : cases) {
    const auto t = TranscriptStore::make(r, c.saved, at);
    EXPECT_EQ(t.heldAt, c.heldAt) << c.name;
    ASSERT_EQ(t.names.size(), c.names) << c.name;
    for (std::size_t i = 0; i < c.names; ++i) {
      // Entries keep their ids and deletion moments, so they are carried over as they are and not
      // created anew. The saved record has no person for a name, so personID stays empty.
      EXPECT_EQ(t.names[i].id, c.saved->names[i].id) << c.name;
      EXPECT_EQ(t.names[i].deletedAt, c.saved->names[i].deletedAt) << c.name;
      EXPECT_FALSE(t.names[i].personID) << c.name;
    }
    EXPECT_EQ(t.createdAt, moment(1'700'000)) << c.name;
    EXPECT_EQ(t.run.completedAt, moment(1'700'000)) << c.name;
    EXPECT_EQ(t.updatedAt, at) << c.name;
    EXPECT_EQ(t.resultID, r.id) << c.name;
    EXPECT_EQ(t.turns.size(), 1u) << c.name;
    EXPECT_TRUE(t.gaps.empty()) << c.name;
  }
  // Without a completion moment, the transcript takes its creation moment from the result's last
  // update.
  auto unfinished = r;
  unfinished.completedAt.reset();
  EXPECT_EQ(TranscriptStore::make(unfinished, std::nullopt, at).createdAt, r.updatedAt);
}

TEST(TranscriptMaking, APartialTranscriptIsMadeFromACompletedCopyWithTheGapsOfTheResult) {
  auto v = voice(sys, {{0, "A"}});
  auto r = result(
      {track(sys, {part(0, 0, 600, State::done, {segment(1, 3, "so far", "A")}), part(1, 600, 600, State::sent)})},
      {v});
  // Making a partial transcript needs numbers and times that only the assembly sets. Comparing
  // with this copy proves that the assembly did not run on the caller's result, which is still
  // being worked on.
  const auto before = r;
  const auto at = moment(1'800'000);
  const auto t = TranscriptStore::makePartial(r, at);
  EXPECT_EQ(r, before);
  EXPECT_EQ(t.gaps, (std::vector{makingGap(600, 1200)}));
  ASSERT_EQ(t.voices.size(), 1u);
  EXPECT_EQ(t.voices[0].number, 1);  // numbered by the assembly of the copy
  EXPECT_EQ(t.voices[0].secondsSpoken, Seconds(2));
  EXPECT_EQ(t.turns.size(), 1u);
  // An unfinished run leaves both the completion and the hold unset, and the transcript counts as
  // created at the given moment.
  EXPECT_FALSE(t.run.completedAt);
  EXPECT_FALSE(t.heldAt);
  EXPECT_EQ(t.createdAt, at);
}

TEST(TranscriptMaking, FillingAddsOnlySpeechInsideTheGaps) {
  // First run: the second part of the system track never came back.
  const auto early = voice(sys, {{0, "A"}});
  // This segment starts at 590, before the gap, and runs on to 601, inside it. It tests that the
  // start alone decides where speech belongs.
  auto first = result({track(sys, {part(0, 0, 600, State::done, {segment(590, 601, "before the gap", "A")}),
                                   part(1, 600, 600, State::sent)})},
                      {early});
  auto transcript = TranscriptStore::makePartial(first, moment(1'800'000));
  transcript.choose(Transcript::Choice::name("Ann"), early.id, std::nullopt, moment(1'800'001));
  ASSERT_EQ(transcript.gaps, (std::vector{makingGap(600, 1200)}));

  // Second run: the part is answered, and the first part says something else now.
  auto late = voice(sys, {{1, "B"}});
  auto newer = first;
  newer.voices.push_back(late);
  // The new text has the same start, 590, which is outside the gap from 600 to 1200. It must not
  // replace or double the turn that the transcript already has.
  newer.tracks[0].parts[0].segments = {segment(590, 601, "rewritten", "A")};
  newer.tracks[0].parts[1].state = State::done;
  // Of these four segments, two become turns. The one at 640 has no text, and no voice claims
  // label Z. The two that start at 600, exactly where the gap starts, count as inside it and keep
  // their order.
  newer.tracks[0].parts[1].segments = {segment(600, 610, "inside the gap", "B"), segment(640, 650, "", "B"),
                                       segment(620, 630, "unclaimed", "Z"),
                                       segment(600, 605, "same start as nothing", "B")};
  newer.state = Result::State::complete;
  newer.completedAt = moment(1'900'000);
  const auto at = moment(1'900'001);

  const auto filled = TranscriptStore::fill(transcript, newer, at);
  std::vector<std::string> texts;
  for (const auto& turn : filled.turns) texts.push_back(turn.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"before the gap", "inside the gap", "same start as nothing"}));
  ASSERT_EQ(filled.voices.size(), 2u);
  EXPECT_EQ(filled.voices[1].id, late.id);
  // The newer result has not been through the assembly, so this voice comes without a number. It
  // gets the next one after the highest in the transcript, 1 + 1 = 2.
  EXPECT_EQ(filled.voices[1].number, 2);
  EXPECT_EQ(filled.voices[0], transcript.voices[0]);  // existing voices keep their numbers and seconds
  EXPECT_TRUE(filled.gaps.empty());
  EXPECT_EQ(filled.run.completedAt, moment(1'900'000));
  // The name chosen between the two runs survives the filling, and the transcript keeps its id, so
  // it is the same document with more in it.
  EXPECT_EQ(filled.names, transcript.names);
  EXPECT_EQ(filled.id, transcript.id);
  EXPECT_EQ(filled.updatedAt, at);

  // A newer result still missing parts leaves the run unfinished.
  auto stillMissing = newer;
  // The newer result still has a completion moment, but the added part leaves a gap from 1200 to
  // 1800. That gap alone is enough to keep the run's completion unset.
  stillMissing.tracks[0].parts.push_back(part(2, 1200, 600, State::pending));
  const auto partial = TranscriptStore::fill(transcript, stillMissing, at);
  EXPECT_EQ(partial.gaps, (std::vector{makingGap(1200, 1800)}));
  EXPECT_FALSE(partial.run.completedAt);
}

TEST(TranscriptMaking, ATurnAtTheSameStartAsAnExistingOneComesAfterIt) {
  // The voice claims label A in both parts, so the filled part brings a turn but no new voice.
  const auto v = voice(sys, {{0, "A"}, {1, "A"}});
  // The existing turn lies in the first part but starts at 600, the very start of the gap. The new
  // one starts there too, so start times cannot order them and the existing turn must stay ahead.
  auto first = result({track(sys, {part(0, 0, 600, State::done, {segment(600, 601, "existing", "A")}),
                                   part(1, 600, 600, State::pending)})},
                      {v});
  const auto transcript = TranscriptStore::makePartial(first, moment(1));
  auto newer = first;
  newer.tracks[0].parts[1].state = State::done;
  newer.tracks[0].parts[1].segments = {segment(600, 602, "new", "A")};
  const auto filled = TranscriptStore::fill(transcript, newer, moment(2));
  ASSERT_EQ(filled.turns.size(), 2u);
  EXPECT_EQ(filled.turns[0].text, "existing");
  EXPECT_EQ(filled.turns[1].text, "new");
  EXPECT_EQ(filled.voices.size(), 1u);
}

// Gives each test a stored result with voices A and B and a transcript that has since moved away
// from it. B is missing from the transcript, and a voice unknown to the result has been added. The
// tests can thus tell what is rebuilt from the result and what is kept from the transcript.
class Remaking : public ::testing::Test {
 protected:
  TemporaryFolder folder;
  base::UUID kept = base::UUID::random();
  base::UUID dropped = base::UUID::random();
  Result r;
  Transcript t;

  void SetUp() override {
    auto a = voice(sys, {{0, "A"}}, 1);
    a.id = kept;
    auto b = voice(sys, {{0, "B"}}, 2);
    r = result({track(sys, {part(0, 0, 600, State::done, {segment(1, 2, "one", "A"), segment(3, 4, "two", "B")})})},
               {a, b});
    r.state = Result::State::complete;
    // The store and its locks last only for this setup. The tests reach the result through the
    // folder alone.
    base::FileLocks locks;
    ResultStore store(locks, folder.path(), base::UUID::random(), {});
    ASSERT_TRUE(store.write(r));
    // The transcript has to be made from this same result, because remade compares the result's id
    // with the one the transcript keeps.
    t = TranscriptStore::make(r, std::nullopt, moment(10));
    t.voices.erase(t.voices.begin() + 1);  // the person merged voice B away
    t.voices.push_back({dropped, 5, false, Result::Place::onTheCall, Seconds(1)});
    // The only turn is replaced by one that the result cannot produce. If it is still there
    // afterwards, the turns were not rebuilt.
    t.turns = {{dropped, Seconds(1), Seconds(2), "moved"}};
    t.choose(Transcript::Choice::name("Ann"), kept, std::nullopt, moment(11));
  }
};

TEST_F(Remaking, RebuildsTurnsOfTheVoicesTheTranscriptStillHas) {
  // With false the voices and names stay as they are. Only A is in both the transcript and the
  // result, so "one" comes back as a turn while "two" of voice B does not. The added voice stays
  // listed without any turn.
  const auto remade = TranscriptStore::remade(t, folder.path(), moment(20), false);
  ASSERT_TRUE(remade);
  ASSERT_EQ(remade->turns.size(), 1u);
  EXPECT_EQ(remade->turns[0].voiceID, kept);
  EXPECT_EQ(remade->voices, t.voices);
  EXPECT_EQ(remade->names, t.names);
  EXPECT_EQ(remade->updatedAt, moment(20));
}

TEST_F(Remaking, DroppingChoicesWithdrawsEveryNameAndHoldsTheTranscriptAgain) {
  // With true only voices that the result also has are kept. B is not brought back either: it was
  // merged away, and dropping the choices does not undo that.
  const auto remade = TranscriptStore::remade(t, folder.path(), moment(20), true);
  ASSERT_TRUE(remade);
  ASSERT_EQ(remade->voices.size(), 1u);  // the voice the result does not have is gone
  EXPECT_EQ(remade->voices[0].id, kept);
  ASSERT_EQ(remade->names.size(), 1u);
  // The entry stays in the list with a deletion moment, as for any withdrawn name. With its voice
  // unnamed again, the transcript is held from the same moment.
  EXPECT_EQ(remade->names[0].deletedAt, moment(20));
  EXPECT_EQ(remade->heldAt, moment(20));
  EXPECT_EQ(remade->state(), Transcript::State::held);
}

TEST_F(Remaking, GivesNothingWithoutTheTranscriptsResult) {
  auto other = t;
  // A folder may hold a later result than the one the transcript was made from. If the ids differ
  // nothing is returned, just as when the folder has no result, so turns never come from another
  // run.
  other.resultID = base::UUID::random();
  EXPECT_FALSE(TranscriptStore::remade(other, folder.path(), moment(20), true));
  TemporaryFolder empty;
  EXPECT_FALSE(TranscriptStore::remade(t, empty.path(), moment(20), false));
}

}  // namespace
}  // namespace tallowmere
