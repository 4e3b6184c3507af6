/*
 * Tests how a raw transcription result is finished: echo voices are dropped, the user's own voice
 * is marked, and the others are numbered and timed. Most tests build tracks, parts and voices with
 * the fixtures, run ResultAssembly::finish on the result in place and look voices up by id
 * afterwards. A voice is tied to its segments through members, pairs of a part index and a raw
 * label within the voice's own track. The labels in the segments and in the members must therefore
 * agree, or a voice counts as never having spoken.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using State = Result::PartState;

// Returns a pointer into r.voices, valid until that vector changes. Null means that finish removed
// the voice, so a test that needs the voice asserts on this before reading through the pointer.
const Result::Voice* voiceWithID(const Result& r, const base::UUID& id) {
  for (const auto& v : r.voices) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

TEST(ResultAssembly, DropsMicrophoneVoicesMadeOnlyOfEchoesWithTheirReferences) {
  // The four voices cover the ways to be kept or dropped. The only segment of B matches a system
  // segment at 1 to 3 s apart from capitals and punctuation, so B goes. A has one such echo but
  // also words of its own at 20 to 24 s, so it stays. C has only an empty segment, and the call
  // voice is on the system track.
  auto echoOnly = voice(RecordingSource::microphone, {{0, "B"}});
  auto mixed = voice(RecordingSource::microphone, {{0, "A"}});
  auto silent = voice(RecordingSource::microphone, {{0, "C"}});
  auto call = voice(RecordingSource::system, {{0, "A"}});
  auto r = result(
      {track(RecordingSource::microphone,
             {part(0, 0, 600, State::done,
                   {segment(1, 3, "welcome to the weekly review", "B"), segment(10, 12, "next item on the list", "A"),
                    segment(20, 24, "I think we should wait", "A"), segment(30, 31, "", "C")})}),
       track(RecordingSource::system, {part(0, 0, 600, State::done,
                                            {segment(1, 3, "Welcome to the weekly review.", "A"),
                                             segment(10, 12, "Next item on the list.", "A")})})},
      {echoOnly, mixed, silent, call});
  r.references = {{RecordingSource::microphone, echoOnly.id, "voice-1"},
                  {RecordingSource::microphone, mixed.id, "voice-2"},
                  {RecordingSource::system, call.id, "voice-3"}};

  ResultAssembly::finish(r, moment(1'700'001'000));

  EXPECT_EQ(voiceWithID(r, echoOnly.id), nullptr);
  ASSERT_NE(voiceWithID(r, mixed.id), nullptr);
  ASSERT_NE(voiceWithID(r, silent.id), nullptr);  // no segment with text: not an echo voice
  // The size is asserted first because the next lines index the list. The reference to the dropped
  // voice goes with it, and the other two keep their order.
  ASSERT_EQ(r.references.size(), 2u);
  EXPECT_EQ(r.references[0].voiceID, mixed.id);
  EXPECT_EQ(r.references[1].voiceID, call.id);
  // The echo segment of the mixed voice does not count towards its seconds.
  EXPECT_EQ(voiceWithID(r, mixed.id)->secondsSpoken, Seconds(4));
  EXPECT_EQ(r.state, Result::State::complete);
  EXPECT_EQ(r.completedAt, moment(1'700'001'000));
  EXPECT_EQ(r.updatedAt, moment(1'700'001'000));
}

// The flag needs two things at once: exactly one microphone voice with speech, and a done system
// part that holds text. Each case after the first breaks one of these conditions.
TEST(ResultAssembly, ThePersonsVoiceIsTheOneSpeakingMicrophoneVoiceWhileTheCallHasSpeech) {
  struct Case {
    const char* name;
    bool secondMicrophoneSpeaks;
    State systemPart;
    bool systemHasText;
    bool firstIsUser;
  };
  const Case cases[] = {
      {"one microphone voice on a call", false, State::done, true, true},
      {"two microphone voices on a call", true, State::done, true, false},
      {"system part not answered", false, State::sent, true, false},
      {"system part skipped as silent", false, State::skippedSilent, true, false},
      {"system part answered without words", false, State::done, false, false},
  };
  for (const auto& c : cases) {
    auto me = voice(RecordingSource::microphone, {{0, "A"}});
    // This voice is in the list in each case but has a segment only when secondMicrophoneSpeaks is
    // set. A listed voice without speech does not keep the first one from being the user's.
    auto other = voice(RecordingSource::microphone, {{0, "B"}});
    auto call = voice(RecordingSource::system, {{0, "A"}});
    std::vector<Result::Segment> micSegments = {segment(1, 5, "my own words", "A")};
    if (c.secondMicrophoneSpeaks) micSegments.push_back(segment(6, 7, "someone in the room", "B"));
    auto r = result({track(RecordingSource::microphone, {part(0, 0, 600, State::done, micSegments)}),
                     track(RecordingSource::system,
                           {part(0, 0, 600, c.systemPart, {segment(40, 45, c.systemHasText ? "far end" : "", "A")})})},
                    {me, other, call});
    // The flag starts as the opposite of the expected value, so a finish that left it alone would
    // fail in each case.
    r.voices[0].isUser = !c.firstIsUser;  // a stale flag is always recomputed
    ResultAssembly::finish(r, moment(1'700'001'000));
    EXPECT_EQ(voiceWithID(r, me.id)->isUser, c.firstIsUser) << c.name;
    EXPECT_FALSE(voiceWithID(r, other.id)->isUser) << c.name;
    EXPECT_FALSE(voiceWithID(r, call.id)->isUser) << c.name;
    // A voice marked as the user's gets no number. If it is not marked, it is numbered like the
    // others.
    EXPECT_EQ(voiceWithID(r, me.id)->number.has_value(), !c.firstIsUser) << c.name;
  }
}

TEST(ResultAssembly, NumbersByMostSpeechThenEarliestSpeechThenListOrder) {
  const auto at = moment(1'700'001'000);
  auto quiet = voice(RecordingSource::system, {{0, "A"}});
  auto lateEqual = voice(RecordingSource::system, {{0, "B"}});
  auto earlyEqual = voice(RecordingSource::system, {{0, "C"}});
  auto talkative = voice(RecordingSource::system, {{0, "D"}});
  auto nothing = voice(RecordingSource::system, {{0, "E"}});
  auto backwards = voice(RecordingSource::system, {{0, "F"}});
  // The spoken times are D 10 s, B and C 3 s each, A 1 s, F 0 s and E nothing. B and C tie, and C
  // goes first because it starts at 20 s and B at 50 s. F runs from 9 back to 5, which counts as 0
  // s and not as -4 s.
  auto r = result({track(RecordingSource::system,
                         {part(0, 0, 600, State::done,
                               {segment(1, 2, "one", "A"), segment(50, 53, "two", "B"), segment(20, 23, "three", "C"),
                                segment(30, 40, "four", "D"), segment(9, 5, "five", "F")})})},
                  {quiet, lateEqual, earlyEqual, talkative, nothing, backwards});
  r.voices[0].number = 7;  // old numbers are replaced
  ResultAssembly::finish(r, at);

  EXPECT_EQ(voiceWithID(r, talkative.id)->number, 1);
  EXPECT_EQ(voiceWithID(r, earlyEqual.id)->number, 2);
  EXPECT_EQ(voiceWithID(r, lateEqual.id)->number, 3);
  EXPECT_EQ(voiceWithID(r, quiet.id)->number, 4);
  EXPECT_EQ(voiceWithID(r, backwards.id)->number, 5);  // 0 s, but it has spoken
  EXPECT_EQ(voiceWithID(r, nothing.id)->number, 6);    // never appears: last
  EXPECT_EQ(voiceWithID(r, backwards.id)->secondsSpoken, Seconds(0));
  EXPECT_EQ(voiceWithID(r, talkative.id)->updatedAt, at);
  EXPECT_EQ(r.voices[0].id, quiet.id);  // the list itself keeps its order
}

TEST(ResultAssembly, FinishingAgainGivesTheSameResult) {
  auto a = voice(RecordingSource::microphone, {{0, "A"}});
  // One voice may have a different label in each part: here A in part 0 and B in part 1. Its time
  // is the sum over both, 1 s from 8 to 9 and 8 s from 601 to 609, which makes 9 s.
  auto b = voice(RecordingSource::system, {{0, "A"}, {1, "B"}});
  auto r =
      result({track(RecordingSource::microphone, {part(0, 0, 600, State::done, {segment(1, 4, "hello there", "A")})}),
              track(RecordingSource::system, {part(0, 0, 600, State::done, {segment(8, 9, "good morning", "A")}),
                                              part(1, 600, 600, State::done, {segment(601, 609, "bye", "B")})})},
             {a, b});
  ResultAssembly::finish(r, moment(1'700'001'000));
  // The copy is already finished and is finished again with the same moment, so the whole records
  // can be compared, timestamps included.
  auto again = r;
  ResultAssembly::finish(again, moment(1'700'001'000));
  EXPECT_EQ(again, r);
  EXPECT_EQ(voiceWithID(r, b.id)->secondsSpoken, Seconds(9));
  EXPECT_EQ(ResultAssembly::firstAppearance(*voiceWithID(r, b.id), r), 8.0);
}

TEST(ResultAssembly, SegmentsOfAVoiceComeOnlyFromDonePartsOfItsOwnTrack) {
  // Label A also occurs on the microphone track, and in a system part that was only sent. Neither
  // may reach this voice: the first is on another track, the second is in a part that is not done.
  auto v = voice(RecordingSource::system, {{0, "A"}, {1, "A"}});
  auto r = result({track(RecordingSource::microphone, {part(0, 0, 600, State::done, {segment(1, 2, "mic", "A")})}),
                   track(RecordingSource::system, {part(0, 0, 600, State::done, {segment(3, 4, "first", "A")}),
                                                   part(1, 600, 600, State::sent, {segment(601, 602, "sent", "A")})})},
                  {v});
  r.tracks[1].parts[0].segments.push_back(segment(5, 6, "echoed", "A"));
  r.tracks[1].parts[0].segments.back().echo = true;
  // The last argument tells whether echo segments are included. With true both segments of the
  // done part come back in order, with false only "first".
  auto all = ResultAssembly::segments(v, r, true);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "first");
  EXPECT_EQ(all[1].text, "echoed");
  EXPECT_EQ(ResultAssembly::segments(v, r, false).size(), 1u);
  // A voice without members never appears, and its first appearance is infinity, which sorts after
  // every real start time.
  EXPECT_TRUE(std::isinf(ResultAssembly::firstAppearance(voice(RecordingSource::file, {}), r)));
}

}  // namespace
}  // namespace tallowmere
