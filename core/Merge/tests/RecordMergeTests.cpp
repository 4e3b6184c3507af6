// The merged documents: one time line, continued part indices and voice numbers, one attendee per
// name, gap silences and off-stretches where a source lacks a track or a video.
#include <algorithm>

#include <gtest/gtest.h>

#include "core/Merge/RecordMerge.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"

namespace tallowmere {
namespace {

using namespace mergetest;
using Audio = RecordingDetails::Source;
using Cause = RecordingDetails::Silence::Cause;

// Parts start 10 s apart, and segment times count from the start of the recording, not of the
// part: part 1 starts at 10 s and its segment runs from 11 to 12 s. `memberPart` should be below
// `parts`, or the voice refers to a part that does not exist.
TranscriptionResult resultWith(Audio audio, std::int64_t parts, std::int64_t memberPart) {
  TranscriptionResult r;
  r.id = base::UUID::random();
  r.engine = TranscriptionEngine::onThisComputer;
  r.model = "small";
  TranscriptionResult::Track t{audio, 48'000, Seconds(10), {}};
  for (std::int64_t i = 0; i < parts; ++i) {
    TranscriptionResult::Part part;
    part.index = i;
    part.startAt = Seconds(10.0 * double(i));
    part.segments.push_back({Seconds(10.0 * double(i) + 1), Seconds(10.0 * double(i) + 2), "words", "A", {}});
    t.parts.push_back(part);
  }
  r.tracks.push_back(t);
  TranscriptionResult::Voice voice;
  voice.id = base::UUID::random();
  voice.source = audio;
  voice.members.push_back({memberPart, "A"});
  r.voices.push_back(voice);
  return r;
}

// Voices and turns are added in step, so turns[i] belongs to voices[i], and every turn runs from 1
// to 2 s of its own source. The ids are new on each call, so equal numbers in two transcripts
// still mean different voices.
Transcript transcriptWith(std::vector<std::int64_t> numbers, std::vector<Transcript::Gap> gaps = {}) {
  Transcript t;
  t.run.engine = TranscriptionEngine::openAI;
  t.run.model = "whisper";
  for (auto number : numbers) {
    Transcript::Voice voice;
    voice.id = base::UUID::random();
    voice.number = number;
    t.voices.push_back(voice);
    t.turns.push_back({voice.id, Seconds(1), Seconds(2), "hello"});
  }
  t.gaps = std::move(gaps);
  return t;
}

TEST(RecordMergeTimeline, OrdersByStartKeepingGivenOrderForEqualStartsAndLaysSourcesEndToEnd) {
  auto late = source(details(600, 300));
  auto early = source(details(0, 120.5));
  auto sameA = source(details(300, 0));  // a source of length 0 gives the next one the same offset
  auto sameB = source(details(300, 60));
  // sameA comes before sameB in the input with another source between them, so a sort that is not
  // stable could swap the two.
  auto sorted = RecordMerge::ordered({late, sameA, early, sameB});
  ASSERT_EQ(sorted.size(), 4u);
  EXPECT_EQ(sorted[0].details.id, early.details.id);
  EXPECT_EQ(sorted[1].details.id, sameA.details.id);
  EXPECT_EQ(sorted[2].details.id, sameB.details.id);
  EXPECT_EQ(sorted[3].details.id, late.details.id);
  // Offsets add up the lengths before a source and ignore the pauses between recordings: 0, then
  // 120.5, then 120.5 + 0, then 120.5 + 60 = 180.5. The last source starts at 600 on the clock but
  // at 180.5 in the merged record.
  EXPECT_EQ(RecordMerge::offsets(sorted), (std::vector<double>{0, 120.5, 120.5, 180.5}));
}

TEST(RecordMergeTimeline, MergedRateIsTheHighestOfEachSourcesFirstTrack) {
  struct Case {
    const char* name;
    std::vector<std::vector<RecordingDetails::Track>> tracks;
    std::int64_t microphone;
  };
  // A source without tracks has no say, and 48,000 is the fallback when no source has a microphone
  // track first. In the last case 96,000 would win if second tracks were looked at.
  const Case cases[] = {
      {"16000 and 48000", {{track(Audio::microphone, 16'000, 1)}, {track(Audio::microphone, 48'000, 1)}}, 48'000},
      {"only 44100", {{track(Audio::microphone, 44'100, 1)}, {}}, 44'100},
      {"no microphone anywhere", {{track(Audio::system, 16'000, 1)}, {}}, 48'000},
      {"a second track of a source does not count",
       {{track(Audio::microphone, 16'000, 1), track(Audio::microphone, 96'000, 1)}},
       16'000},
  };
  for (const auto& c : cases) {
    std::vector<RecordMerge::Source> sources;
    for (const auto& t : c.tracks) sources.push_back(source(details(0, 1, t)));
    EXPECT_EQ(RecordMerge::sampleRate(Audio::microphone, sources), c.microphone) << c.name;
  }
  auto only = {source(details(0, 1, {track(Audio::system, 48'000, 1)})),
               source(details(1, 1, {track(Audio::microphone, 48'000, 1)}))};
  // The system source starts earlier, yet the microphone comes first, so the order of the tracks
  // does not follow the order of the sources.
  EXPECT_EQ(RecordMerge::trackSources(only), (std::vector<Audio>{Audio::microphone, Audio::system}));
}

TEST(RecordMergeResult, PartIndicesRunOnPerAudioSourceAndVoiceMembersFollowThem) {
  auto first = source(details(0, 30));
  first.result = resultWith(Audio::microphone, 3, 0);
  auto second = source(details(100, 20));
  second.result = resultWith(Audio::microphone, 2, 1);
  auto none = source(details(200, 5));
  auto id = base::UUID::random();
  // Passed out of order on purpose: the result has to sort by start itself, which gives first at
  // 0, second at 30 and none at 50.
  auto merged = RecordMerge::result({second, none, first}, id, base::UUID::random(), at(999));
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->id, id);
  // The source without a result is counted too.
  EXPECT_EQ(merged->mergedFrom, 3);
  EXPECT_EQ(merged->state, TranscriptionResult::State::complete);
  EXPECT_EQ(merged->completedAt, at(999));
  EXPECT_EQ(merged->engine, TranscriptionEngine::onThisComputer);
  // Both sources recorded the same audio, so their parts share one track.
  ASSERT_EQ(merged->tracks.size(), 1u);
  const auto& parts = merged->tracks[0].parts;
  ASSERT_EQ(parts.size(), 5u);
  for (std::int64_t i = 0; i < 5; ++i) EXPECT_EQ(parts[std::size_t(i)].index, i);
  EXPECT_EQ(parts[3].startAt, Seconds(30));  // the second source's first part, moved by its offset
  // Offset 30, plus the part's start at 10, plus 1 s into the part: 41.
  EXPECT_EQ(parts[4].segments[0].start, Seconds(30 + 10 + 1));
  ASSERT_EQ(merged->voices.size(), 2u);
  // The member pointed to part 1 of the second source. Three parts come before that source, so it
  // becomes part 4; left at 1, it would point into the first source.
  EXPECT_EQ(merged->voices[1].members[0].part, 4);

  // With no result in any source there is nothing to merge, and no empty result is made up.
  EXPECT_FALSE(RecordMerge::result({none, source(details(0, 1))}, id, id, at(0)));
}

TEST(RecordMergeTranscript, NumbersVoicesOnAndCoversASourceWithoutTranscriptWithAGap) {
  auto first = source(details(0, 60));
  first.transcript = transcriptWith({1, 2, 3});
  auto second = source(details(100, 40));
  second.transcript = transcriptWith({1, 2}, {{Seconds(5), Seconds(8), Audio::system}});
  auto resultID = base::UUID::random();

  auto complete = RecordMerge::transcript({second, first}, base::UUID::random(), base::UUID::random(), resultID, at(9));
  ASSERT_TRUE(complete);
  std::vector<std::int64_t> numbers;
  for (const auto& v : complete->voices) numbers.push_back(v.number);
  // The first source uses up 1 to 3, so the second source's 1 and 2 become 4 and 5.
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(complete->resultID, resultID);
  // Turn 3 is the second source's first: offset 60 plus 1.
  EXPECT_EQ(complete->turns[3].start, Seconds(61));
  ASSERT_EQ(complete->gaps.size(), 1u);
  // A gap a source already had moves with it: 5 + 60 = 65.
  EXPECT_EQ(complete->gaps[0].start, Seconds(65));
  EXPECT_FALSE(complete->run.completedAt);  // a gap stays untranscribed

  second.transcript = transcriptWith({1});
  auto gapless = RecordMerge::transcript({first, second}, base::UUID::random(), base::UUID::random(), resultID, at(9));
  // The same sources without the gap count as completely transcribed, so the given time is set.
  EXPECT_EQ(gapless->run.completedAt, at(9));

  // The start at 50 puts this source between the others although it was recorded within the first
  // one's minute, so it covers 60 to 90 on the merged time line.
  auto without = source(details(50, 30));
  auto holed =
      RecordMerge::transcript({first, without, second}, base::UUID::random(), base::UUID::random(), resultID, at(9));
  ASSERT_EQ(holed->gaps.size(), 1u);
  // No audio source is named, since the whole recording lacks a transcript and not just one track.
  EXPECT_EQ(holed->gaps[0], (Transcript::Gap{Seconds(60), Seconds(90), std::nullopt}));
  EXPECT_FALSE(RecordMerge::transcript({without}, resultID, resultID, resultID, at(9)));
}

// Each source heard the person through the microphone: the merged record holds one voice of
// theirs, carrying every turn, part and reference of the others, named once; other people's voices
// stay apart even under one name.
TEST(RecordMergeUserVoice, ThePersonsOwnVoicesOfEverySourceAreOneVoiceAfterAMerge) {
  // Voice 1 is the person's own and voice 2 somebody else's. Both sources get the same name for
  // voice 2 but different ids, which shows that a shared name alone does not join voices.
  auto userTranscript = [](const std::string& otherName) {
    Transcript t = transcriptWith({1, 2});
    t.voices[0].isUser = true;
    t.voices[0].secondsSpoken = Seconds(10);
    for (const auto& [voice, name] : {std::pair{t.voices[0].id, std::string("Me")}, {t.voices[1].id, otherName}})
      t.names.push_back({base::UUID::random(), at(1), at(1), std::nullopt, voice, name});
    return t;
  };
  auto first = source(details(0, 60));
  first.transcript = userTranscript("Dana Whitfield");
  first.result = resultWith(Audio::microphone, 2, 0);
  // Result and transcript must use one id for the person's voice; otherwise the two merged
  // documents could not be checked against the same `me`.
  first.result->voices[0].id = first.transcript->voices[0].id;
  first.result->voices[0].isUser = true;
  first.result->voices[0].secondsSpoken = Seconds(10);
  auto second = source(details(100, 40));
  second.transcript = userTranscript("Dana Whitfield");
  second.result = resultWith(Audio::microphone, 1, 0);
  second.result->voices[0].id = second.transcript->voices[0].id;
  second.result->voices[0].isUser = true;
  second.result->voices[0].secondsSpoken = Seconds(5);
  // Refers to the voice that is merged away, so it would dangle if the merge did not point it to
  // the voice that is kept.
  second.result->references.push_back({Audio::microphone, second.result->voices[0].id, "Me"});
  // The voice of the earlier source survives, even though the calls below pass the later source
  // first.
  const auto me = first.transcript->voices[0].id;

  auto transcript =
      RecordMerge::transcript({second, first}, base::UUID::random(), base::UUID::random(), base::UUID::random(), at(9));
  ASSERT_TRUE(transcript);
  EXPECT_EQ(transcript->userVoices(), std::set<base::UUID>{me});
  ASSERT_EQ(transcript->voices.size(), 3u) << "me, and the two voices named Dana Whitfield";
  // 10 s from each source.
  EXPECT_EQ(transcript->voices[0].secondsSpoken, Seconds(20));
  std::vector<std::int64_t> numbers;
  for (const auto& v : transcript->voices) numbers.push_back(v.number);
  // The second source's own voice would have been number 3. It is folded into voice 1 and its
  // number stays unused, so the other voice is 4 and not 3.
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{1, 2, 4}));
  EXPECT_EQ(transcript->turns[2].voiceID, me) << "the second source's turn of mine";
  EXPECT_EQ(transcript->turns[2].start, Seconds(61));
  // Both sources named the person's voice; keeping both entries would name the one voice twice.
  EXPECT_EQ(std::ranges::count_if(transcript->names, [&](const auto& n) { return n.voiceID == me; }), 1);
  for (const auto& name : transcript->names)
    EXPECT_TRUE(std::ranges::any_of(transcript->voices, [&](const auto& v) { return v.id == name.voiceID; }))
        << name.name << " names no voice of the merged record";

  auto result = RecordMerge::result({second, first}, base::UUID::random(), base::UUID::random(), at(9));
  ASSERT_TRUE(result);
  ASSERT_EQ(result->voices.size(), 1u);
  EXPECT_EQ(result->voices[0].id, me);
  // 10 s and 5 s, taken from the results and not from the transcripts, which add up to 20.
  EXPECT_EQ(result->voices[0].secondsSpoken, Seconds(15));
  ASSERT_EQ(result->voices[0].members.size(), 2u);
  // The first source has parts 0 and 1, so part 0 of the second becomes 2.
  EXPECT_EQ(result->voices[0].members[1].part, 2) << "the second source's part, numbered on";
  ASSERT_EQ(result->references.size(), 1u);
  EXPECT_EQ(result->references[0].voiceID, me);
}

TEST(RecordMergeDetails, OnePresentAttendeePerNameCarriesTheMarksOfTheOthers) {
  auto first = details(0, 60, {}, "Planning");
  first.attendees.push_back({base::UUID::random(), at(0), at(0), std::nullopt, "Ada  LOVELACE"});
  auto second = details(100, 60, {}, "Later");
  // Kept aside because the mark below must point to the attendee who is dropped in the merge.
  auto dropped = base::UUID::random();
  // Differs from the first source's attendee in case and spacing alone, which must not count as
  // another name.
  second.attendees.push_back({dropped, at(0), at(0), std::nullopt, " ada lovelace"});
  second.attendees.push_back({base::UUID::random(), at(0), at(0), at(50), "Ada Lovelace"});  // removed: stays
  second.marks.push_back({base::UUID::random(), at(0), at(0), std::nullopt, std::nullopt, dropped, Seconds(5)});

  auto merged = RecordMerge::details({source(second), source(first)}, base::UUID::random(), at(9), {}, {});
  // The kept attendee and the removed one; a removed attendee is not matched by name.
  ASSERT_EQ(merged.attendees.size(), 2u);
  EXPECT_EQ(merged.attendees[0].id, first.attendees[0].id);
  EXPECT_TRUE(merged.attendees[1].deletedAt);
  ASSERT_EQ(merged.marks.size(), 1u);
  // Without this change of id the mark would refer to an attendee the merged record no longer has.
  EXPECT_EQ(merged.marks[0].attendeeID, first.attendees[0].id);
  // The second source begins at 60, so its mark at 5 moves to 65.
  EXPECT_EQ(merged.marks[0].at, Seconds(65));
  EXPECT_EQ(merged.title, "Planning");
  // 60 + 60: the 40 s between the recordings are not part of the merged length.
  EXPECT_EQ(merged.length, Seconds(120));
  EXPECT_EQ(merged.state, RecordingDetails::State::finished);
}

TEST(RecordMergeDetails, TracksVideosImagesAndJoinsFollowTheTimeLine) {
  auto first = details(0, 60, {track(Audio::microphone, 48'000, 60)});
  first.tracks[0].silences.push_back({Seconds(1), Seconds(2), Cause::allZeros});
  first.joins = std::vector<RecordingDetails::Join>{{Seconds(10), "from an earlier merge", at(0), std::nullopt}};
  auto second = details(100, 40, {track(Audio::microphone, 16'000, 40), track(Audio::system, 48'000, 40)}, "Two");
  RecordingDetails::Screen screen;
  screen.width = 1280;
  screen.height = 720;
  screen.bytes = 1000;
  screen.startedAt = Seconds(2);
  second.screen = screen;
  RecordingDetails::Image image;
  image.id = base::UUID::random();
  image.fileName = "shot.png";
  image.time = Seconds(3);
  second.images.push_back(image);
  auto newID = base::UUID::random();

  auto withResult = source(second);
  withResult.result = resultWith(Audio::microphone, 1, 0);
  // The first map leads from an image's old id to its new one, the second from the new id to the
  // file name, so a lookup by the old id in the second finds nothing.
  auto merged = RecordMerge::details({source(first), withResult}, base::UUID::random(), at(9), {{image.id, newID}},
                                     {{newID, "NEW.png"}});
  ASSERT_EQ(merged.tracks.size(), 2u);
  EXPECT_EQ(merged.tracks[0].sampleRate, 48'000);
  // Just the source's own silence: both sources have a microphone track, so no gap has to be
  // filled.
  EXPECT_EQ(merged.tracks[0].silences.size(), 1u);
  EXPECT_EQ(merged.tracks[1].source, Audio::system);
  ASSERT_EQ(merged.tracks[1].silences.size(), 1u);
  // The first source has no system track, so its whole 60 s become a silence that keeps the second
  // source's audio in its place.
  EXPECT_EQ(merged.tracks[1].silences[0], (RecordingDetails::Silence{Seconds(0), Seconds(60), Cause::mergedGap}));

  ASSERT_TRUE(merged.screen);
  EXPECT_EQ(merged.screen->width, 1280);
  // The video spans the whole record, 60 + 40 = 100 s, even where no picture exists; off-stretches
  // mark those places.
  EXPECT_EQ(merged.screen->startedAt, Seconds(0));
  EXPECT_EQ(merged.screen->length, Seconds(100));
  using Off = RecordingDetails::OffStretch;
  // Given as start and duration: 0 to 60 for the source without a video, then 60 to 62 because the
  // second video began 2 s into its recording. The two touch but stay separate entries.
  EXPECT_EQ(merged.screen->offStretches, (std::vector<Off>{{Seconds(0), Seconds(60), Off::Cause::mergedGap},
                                                           {Seconds(60), Seconds(2), Off::Cause::mergedGap}}));
  EXPECT_FALSE(merged.camera);

  ASSERT_EQ(merged.images.size(), 1u);
  EXPECT_EQ(merged.images[0].id, newID);
  EXPECT_EQ(merged.images[0].fileName, "NEW.png");
  EXPECT_EQ(merged.images[0].time, Seconds(63));

  ASSERT_TRUE(merged.joins);
  ASSERT_EQ(merged.joins->size(), 1u);  // the first source's own join is not carried over
  // The join lies at 60, where the second source begins, and keeps that source's title and its
  // start on the clock, 100.
  EXPECT_EQ((*merged.joins)[0], (RecordingDetails::Join{Seconds(60), "Two", at(100), "on_this_mac"}));
}

// The screen entry is still present in the details and differs by `removedAt` alone, so a test for
// presence would wrongly give the merged record a video.
TEST(RecordMergeDetails, AVideoRemovedFromItsSourceCountsAsNone) {
  auto first = details(0, 60);
  RecordingDetails::Screen removed;
  removed.removedAt = at(70);
  first.screen = removed;
  auto merged = RecordMerge::details({source(first), source(details(60, 10))}, base::UUID::random(), at(9), {}, {});
  EXPECT_FALSE(merged.screen);
}

}  // namespace
}  // namespace tallowmere
