/*
 * Pins down how microphone segments that repeat the computer's own audio are found and marked. The
 * first tests cover the two text steps, splitting into words and comparing word lists; the later
 * ones build whole results and run the marking over them, varying timing, part state and track
 * source while the wording matches, so that one rule at a time decides the outcome. The last runs
 * it at length over many parts.
 */
#include <gtest/gtest.h>

#include "core/Transcript/EchoRemoval.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using Words = std::vector<std::string>;

TEST(EchoRemoval, WordsAreLowerCasedAndSplitAtEverythingButLettersMarksAndNumbers) {
  struct Case {
    const char* text;
    Words words;
  };
  // The apostrophe splits "it's" in two, while "3pm" stays whole because digits belong to words.
  // An invalid UTF-8 byte acts as a separator instead of failing the whole text. The hex escapes
  // end where they should because the letters after them, t and u, are not hex digits.
  const Case cases[] = {
      {"Hello, World!", {"hello", "world"}},
      {"hello world", {"hello", "world"}},
      {"  it's 3pm -- OK?", {"it", "s", "3pm", "ok"}},
      {"ÉCOLE Straße", {"école", "straße"}},
      {"naïve café", {"naïve", "café"}},
      {"e\xCC\x81t\xC3\xA9", {"e\xCC\x81t\xC3\xA9"}},  // a combining mark stays inside its word
      {"東京 ２０２６", {"東京", "２０２６"}},
      {"", {}},
      {"...!?", {}},
      {"bad\xFFutf", {"bad", "utf"}},
  };
  for (const auto& c : cases) EXPECT_EQ(EchoRemoval::words(c.text), c.words) << c.text;
}

TEST(EchoRemoval, ARepeatIsAnEqualShortListOrADiceSimilarityOfAtLeastSixTenths) {
  struct Case {
    const char* name;
    Words microphone;
    Words system;
    bool repeats;
  };
  // The similarity is twice the shared words over the sum of both lengths: three shared of five
  // and five gives 6/10, which just passes. Short lists need equality because the ratio would be
  // too generous: "okay" against "okay then" would reach 2/3. In the repeated-words case one "yes"
  // and one "no" are shared, giving 4/8; comparing mere sets would give 1. One list of three words
  // is enough to use the ratio, as the last case shows with 4/5.
  const Case cases[] = {
      {"equal one-word lists", {"okay"}, {"okay"}, true},
      {"short lists that differ", {"okay"}, {"okay", "then"}, false},
      {"short lists in another order", {"then", "okay"}, {"okay", "then"}, false},
      {"three of five words shared: 0.6", {"a", "b", "c", "d", "e"}, {"a", "b", "c", "x", "y"}, true},
      {"two of five words shared: 0.4", {"a", "b", "c", "d", "e"}, {"a", "b", "x", "y", "z"}, false},
      {"repeated words count as often as on both sides: 0.5",
       {"yes", "yes", "yes", "no"},
       {"yes", "no", "no", "no"},
       false},
      {"same words in another order", {"we", "will", "ship", "it"}, {"ship", "it", "we", "will"}, true},
      {"empty microphone words", {}, {"okay"}, false},
      {"empty system words", {"okay"}, {}, false},
      {"three against two, two shared: 0.8", {"see", "you", "soon"}, {"see", "you"}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(EchoRemoval::repeats(c.microphone, c.system), c.repeats) << c.name;
}

// One microphone segment against one system segment: which are near enough to be compared.
TEST(EchoRemoval, OnlySystemSpeechThatOverlapsOrStartsWithinTwoSecondsIsCompared) {
  struct Case {
    const char* name;
    double micStart, micEnd;
    double sysStart, sysEnd;
    bool echo;
  };
  // Either condition is enough: speech from 0 to 40 overlaps a segment at 30 although the starts
  // lie 30 s apart. Merely touching is no overlap, so 10 to 13 against 13 to 14 fails on both
  // counts. The reversed segment is treated as 10 to 10 and matches through its start, 1 s before
  // the other.
  const Case cases[] = {
      {"overlapping", 10, 12, 11, 13, true},
      {"starting 1.5 s after a segment that already ended", 10, 11, 11.5, 12.5, true},
      {"starting exactly 2 s after", 10, 10.5, 12, 13, true},
      // Times in milliseconds whose difference is 2 s as the rule measures it, though adding or
      // subtracting the 2 s from one of them rounds past the other.
      {"starting exactly 2 s before, in milliseconds", 2.003, 2.5, 0.003, 1, true},
      {"starting exactly 2 s after, in milliseconds", 0.119, 0.5, 2.119, 3, true},
      {"starting 2.5 s after without overlap", 10, 11, 12.5, 13.5, false},
      {"starting 2.5 s after but overlapping a long segment", 10, 14, 12.5, 13.5, true},
      {"long system speech that began well before", 30, 31, 0, 40, true},
      {"system speech that ended well before", 30, 31, 0, 20, false},
      {"touching end to start, 3 s away", 10, 13, 13, 14, false},
      {"microphone end before its start counts as its start", 10, 5, 11, 12, true},
  };
  for (const auto& c : cases) {
    // The two texts differ only in case and punctuation, so their words are equal and timing alone
    // decides each case.
    auto r = result(
        {track(RecordingSource::microphone,
               {part(0, 0, 600, Result::PartState::done, {segment(c.micStart, c.micEnd, "let us begin then")})}),
         track(RecordingSource::system,
               {part(0, 0, 600, Result::PartState::done, {segment(c.sysStart, c.sysEnd, "Let us begin, then.")})})});
    EchoRemoval::mark(r);
    // A segment that is no echo is left without a mark, not marked false.
    EXPECT_EQ(r.tracks[0].parts[0].segments[0].echo, c.echo ? std::optional(true) : std::nullopt) << c.name;
    EXPECT_EQ(r.tracks[1].parts[0].segments[0].echo, std::nullopt) << c.name;
  }
}

TEST(EchoRemoval, OnlyDoneMicrophonePartsWithTextAreMarkedAndOldMarksAreCleared) {
  const auto words = "we will ship on friday";
  // The file segment has the same words and times as the answered system segment, so only its
  // track's source keeps it from being marked.
  auto r =
      result({track(RecordingSource::microphone,
                    {part(0, 0, 10, Result::PartState::done, {segment(1, 2, words), segment(3, 4, "")}),
                     part(1, 10, 10, Result::PartState::sent, {segment(11, 12, words)})}),
              track(RecordingSource::file, {part(0, 0, 20, Result::PartState::done, {segment(1, 2, words)})}),
              track(RecordingSource::system, {part(0, 0, 10, Result::PartState::done, {segment(1, 2, words)}),
                                              part(1, 10, 10, Result::PartState::pending, {segment(11, 12, words)})})});
  r.tracks[0].parts[0].segments[1].echo = true;  // a mark of an earlier pass that no longer holds
  // Even an old false is expected to be cleared, which tells a reset apart from a segment that was
  // simply passed over.
  r.tracks[1].parts[0].segments[0].echo = false;
  EchoRemoval::mark(r);
  EXPECT_EQ(r.tracks[0].parts[0].segments[0].echo, std::optional(true));
  EXPECT_EQ(r.tracks[0].parts[0].segments[1].echo, std::nullopt);  // no text
  EXPECT_EQ(r.tracks[0].parts[1].segments[0].echo, std::nullopt);  // part not done
  EXPECT_EQ(r.tracks[1].parts[0].segments[0].echo, std::nullopt);  // file tracks are never echoes
}

TEST(EchoRemoval, SystemSpeechOfAnUnansweredPartIsNotCompared) {
  // Words and times match exactly; only the sent state of the second system part keeps the pair
  // from being compared. The first system part is done but empty, so the track does have an
  // answered part.
  auto r =
      result({track(RecordingSource::microphone,
                    {part(0, 0, 20, Result::PartState::done, {segment(11, 12, "thanks everyone for joining")})}),
              track(RecordingSource::system,
                    {part(0, 0, 10, Result::PartState::done, {}),
                     part(1, 10, 10, Result::PartState::sent, {segment(11, 12, "thanks everyone for joining")})})});
  EchoRemoval::mark(r);
  EXPECT_EQ(r.tracks[0].parts[0].segments[0].echo, std::nullopt);
}

// Over a long recording each microphone segment must still find its own echo among thousands of
// system segments, wherever it lies in the list.
TEST(EchoRemoval, FindsEchoesAcrossALongRecordingWithManyParts) {
  std::vector<Result::Part> mic, sys;
  for (int p = 0; p < 6; ++p) {
    std::vector<Result::Segment> micSegments, sysSegments;
    for (int i = 0; i < 100; ++i) {
      // Segments start every 6 s and last about 5 s, so each microphone segment is near its own
      // system segment only. For part 2 and index 3 the system segment runs from 1218 to 1223 and
      // the microphone from 1218.3 to 1223.2, while the next system segment starts at 1224, 5.7 s
      // after the microphone's start. Neighbouring call sentences share three of four words, a
      // similarity of 0.75, so wording alone would not tell them apart.
      const double t = p * 600 + i * 6;
      sysSegments.push_back(segment(t, t + 5, "call sentence number " + std::to_string(p * 100 + i)));
      // Every third microphone segment repeats the call; the others are the person's own words.
      micSegments.push_back(i % 3 == 0
                                ? segment(t + 0.3, t + 5.2, "call sentence number " + std::to_string(p * 100 + i))
                                : segment(t + 0.3, t + 5.2, "my own remark " + std::to_string(i)));
    }
    mic.push_back(part(p, p * 600, 600, Result::PartState::done, micSegments));
    sys.push_back(part(p, p * 600, 600, Result::PartState::done, sysSegments));
  }
  auto r = result({track(RecordingSource::microphone, mic), track(RecordingSource::system, sys)});
  EchoRemoval::mark(r);
  for (int p = 0; p < 6; ++p) {
    for (int i = 0; i < 100; ++i) {
      // Asking through isEcho lets an absent mark count as false, so the person's own remarks can
      // be checked in the same line.
      EXPECT_EQ(r.tracks[0].parts[p].segments[i].isEcho(), i % 3 == 0) << p << " " << i;
    }
  }
}

}  // namespace
}  // namespace tallowmere
