/*
 * Checks how one found folder becomes one recording section of the diagnostics file. sectionOf()
 * passes a folder to DiagnosticsBuilder::recording, together with the maps of transcription states
 * and copy states, the recording in progress and a transcript store where a test needs them. The
 * first tests cover what comes from the recording's details: lengths, tracks, codes, images,
 * attendees and marks. The tests on the fixture class below add transcription results and
 * transcripts, and follow how states, gaps, parts and voices are told.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/DiagnosticsFile/tests/DiagnosticsFixture.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using diagnostics_test::finishedDetails;
using diagnostics_test::readable;
using marlowgate::DiagnosticToken;
using Copies = std::map<base::UUID, RecordRow::CopyState>;
using States = std::map<base::UUID, TranscriptionState>;

// Puts the arguments in the order of how often tests need them and gives the rest empty defaults,
// so that a test names just what it is about. The empty maps live until the call is over, and the
// section is returned by value. Only the test of failed transcriptions passes a store.
DiagnosticsFile::Recording sectionOf(const FoundRecording& found, const States& states = {}, const Copies& copies = {},
                                     const std::optional<DiagnosticsBuilder::Active>& active = std::nullopt,
                                     const TranscriptStore* transcripts = nullptr) {
  return DiagnosticsBuilder::recording(found, active, states, copies, transcripts);
}

// The keys that really reach the JSON, which tells an absent optional from a present empty value.
// If the section cannot be written the set is empty, and the comparison with the expected keys
// fails.
std::set<std::string> writtenKeys(const DiagnosticsFile::Recording& section) {
  auto json = marlowgate::toJSON(section);
  std::set<std::string> keys;
  if (json && json->object())
    for (const auto& [key, value] : *json->object()) keys.insert(key);
  return keys;
}

TEST(DiagnosticsRecording, AFolderWhoseDetailsWereNotReadTellsOnlyWhyAndWhen) {
  // The id is unknown here, so neither an id nor a start is among the keys. What remains is the
  // state, the problem and the fields that are written even when empty.
  const auto unreadable = sectionOf(
      FoundRecording{FoundRecording::Unreadable{marlowgate::FormatFailure::fieldMissing, std::nullopt, "/x"}});
  EXPECT_EQ(writtenKeys(unreadable),
            (std::set<std::string>{"state", "problem", "cuts", "tracks", "sourcesAtStart", "sourceSwitches",
                                   "systemEvents", "errors", "extensions", "source", "images"}));
  EXPECT_EQ(unreadable.state, DiagnosticToken("unreadable"));
  EXPECT_EQ(unreadable.problem,
            (diagnostics::Problem{DiagnosticToken("format.unreadable"), DiagnosticToken("field_missing")}));
  // The default origin, given although no details were read.
  EXPECT_EQ(unreadable.source, DiagnosticToken("recorded"));
  EXPECT_EQ(unreadable.images, diagnostics::Images{});

  // For a newer version, the id and the local start are known without reading the details, so both
  // have to come through unchanged.
  const auto id = base::UUID::random();
  const auto start = marlowgate::LocalDateTime::fromFields(2026, 3, 7, 9, 5, 0);
  const auto newer = sectionOf(FoundRecording{FoundRecording::NewerVersion{id, start, "/y"}});
  EXPECT_EQ(newer.id, id);
  EXPECT_EQ(newer.startedLocal, start);
  EXPECT_EQ(newer.state, DiagnosticToken("newer_version"));
  EXPECT_EQ(newer.problem,
            (diagnostics::Problem{DiagnosticToken("format.newer_version"), DiagnosticToken("newer_version")}));
  // Fails as soon as one of the five optionals holds a value.
  EXPECT_FALSE(newer.startedAt || newer.length || newer.meeting || newer.transcription || newer.transcript);
}

TEST(DiagnosticsRecording, TheRecordingInProgressTellsItsLiveLengthAndNoTranscription) {
  auto details = finishedDetails();
  details.state = RecordingDetails::State::recording;
  details.endReason.reset();
  // The length in the details lags behind while recording. It differs clearly from the live
  // 12.3456 so that the test can tell which one was used.
  details.length = Seconds(2);
  const auto section = sectionOf(readable(details), {}, {}, DiagnosticsBuilder::Active{details.id, 12.3456});
  EXPECT_EQ(section.state, DiagnosticToken("recording"));
  // The live length is rounded to whole milliseconds: 12.3456 becomes 12.346.
  EXPECT_EQ(section.length, Seconds(12.346));
  EXPECT_EQ(section.endReason, std::nullopt);
  EXPECT_FALSE(section.transcription || section.transcript);
  // The meeting comes from the details and is told during the recording too, unlike the
  // transcription.
  EXPECT_TRUE(section.meeting);
  // Another recording keeps the length of its details.
  EXPECT_EQ(sectionOf(readable(details), {}, {}, DiagnosticsBuilder::Active{base::UUID::random(), 9}).length,
            Seconds(2));
}

TEST(DiagnosticsRecording, TheTrackDifferenceIsTheFirstMicrophoneTrackLessTheFirstSystemTrack) {
  auto trackOf = [](RecordingSource source, double length) {
    RecordingDetails::Track t;
    t.source = source;
    t.length = Seconds(length);
    return t;
  };
  struct Case {
    const char* what;
    std::vector<RecordingDetails::Track> tracks;
    std::optional<double> difference;
  };
  // The sign tells which track is longer: 10 - 10.25 = -0.25 means the system track is. In the
  // third row the system track comes first and a second microphone track follows; the answer is
  // still 10 - 9 = 1, not 20 - 9. Without one track of each kind there is no difference.
  const Case cases[] = {
      {"microphone only", {trackOf(RecordingSource::microphone, 10)}, std::nullopt},
      {"system longer", {trackOf(RecordingSource::microphone, 10), trackOf(RecordingSource::system, 10.25)}, -0.25},
      {"first microphone wins",
       {trackOf(RecordingSource::system, 9), trackOf(RecordingSource::microphone, 10),
        trackOf(RecordingSource::microphone, 20)},
       1.0},
      {"a file track", {trackOf(RecordingSource::file, 10)}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto details = finishedDetails();
    details.tracks = c.tracks;
    const auto section = sectionOf(readable(details));
    EXPECT_EQ(section.trackLengthDifference, c.difference ? std::optional(Seconds(*c.difference)) : std::nullopt)
        << c.what;
    // The tracks themselves are all listed, whether or not they entered into the difference.
    EXPECT_EQ(section.tracks.size(), c.tracks.size()) << c.what;
  }
}

TEST(DiagnosticsRecording, TextsOfTheDetailsPassOnlyAsTokens) {
  auto details = finishedDetails();
  // The second text has capitals and the third a space, so neither is a token. Both entries vanish
  // without a placeholder, which leaves two of four.
  details.errors = {{Seconds(1), "capture.write_failed"},
                    {Seconds(2), "Capture.Failed"},
                    {Seconds(3), "disk full"},
                    {Seconds(4), "storage.store_write_failed"}};
  details.screen = RecordingDetails::Screen{};
  details.screen->codec = "h264";
  details.camera = RecordingDetails::Camera{};
  // A codec is treated differently from an error code: when it is not a token the field stays and
  // says "unknown".
  details.camera->codec = "AVC1";
  // Of the device only its kind is told; the name beside it is free text.
  details.camera->device = {CameraKind::builtIn, "Front camera of Ann"};
  details.camera->removedAt = moment(1);
  const auto section = sectionOf(readable(details));
  ASSERT_EQ(section.errors.size(), 2u);
  EXPECT_EQ(section.errors[0].code, DiagnosticToken("capture.write_failed"));
  EXPECT_EQ(section.errors[1].code, DiagnosticToken("storage.store_write_failed"));
  EXPECT_EQ(section.screen->codec, DiagnosticToken("h264"));
  EXPECT_FALSE(section.screen->removed);
  EXPECT_EQ(section.camera->codec, DiagnosticToken("unknown"));
  EXPECT_EQ(section.camera->deviceKind, DiagnosticToken("built_in"));
  EXPECT_TRUE(section.camera->removed);
}

TEST(DiagnosticsRecording, ImagesAreCountedByKindAndTheirBytesTogether) {
  auto details = finishedDetails();
  auto image = [](RecordingDetails::Image::Kind kind, std::int64_t bytes) {
    RecordingDetails::Image i;
    i.kind = kind;
    i.bytes = bytes;
    return i;
  };
  using Kind = RecordingDetails::Image::Kind;
  // The two screenshots and the still add up to 1000 + 1000 + 500 = 2500 bytes, one sum over the
  // kinds.
  details.images = {image(Kind::screenshot, 1000), image(Kind::screenshot, 1000), image(Kind::still, 500)};
  EXPECT_EQ(
      sectionOf(readable(details)).images,
      (diagnostics::Images{.screenshots = 2, .photos = 0, .dropped = 0, .stills = 1, .attendees = 0, .bytes = 2500}));
}

TEST(DiagnosticsRecording, TheMeetingTellsCountsAndSamplingLevelsNeverNames) {
  struct Case {
    const char* what;
    std::vector<double> marks;
    int level;
  };
  // A mark counts towards the level only when it is at least 60 seconds after the last one
  // counted. With 0, 30, 70 and 200, the 30 is skipped, 70 is measured from 0 and 200 from 70,
  // which gives three. Five marks a minute apart would give five, but the level stops at three.
  const Case cases[] = {{"no marks", {}, 0},
                        {"59.9 s apart", {0, 59.9}, 1},
                        {"60 s apart", {0, 60}, 2},
                        {"counted at 0, 70 and 200", {0, 30, 70, 200}, 3},
                        {"many marks stay at three", {0, 60, 120, 180, 240}, 3}};
  for (const auto& c : cases) {
    auto details = finishedDetails();
    // A title of nothing but white space counts as not entered.
    details.title = " \n\t";
    const auto person = base::UUID::random();
    // The second attendee has a moment of deletion, so this person is neither counted nor placed
    // at a level.
    details.attendees = {{person, moment(1), moment(1), std::nullopt, "Ann"},
                         {base::UUID::random(), moment(1), moment(1), moment(2), "Gone"}};
    for (double at : c.marks)
      details.marks.push_back(
          {base::UUID::random(), moment(1), moment(1), std::nullopt, std::nullopt, person, Seconds(at)});
    const auto meeting = *sectionOf(readable(details)).meeting;
    EXPECT_FALSE(meeting.titleEntered) << c.what;
    EXPECT_EQ(meeting.attendees, 1) << c.what;
    const std::int64_t levels[] = {meeting.peopleAtLevel0, meeting.peopleAtLevel1, meeting.peopleAtLevel2,
                                   meeting.peopleAtLevel3};
    // One person is counted in total, at the expected level, and the other three levels must be
    // zero.
    for (int level = 0; level < 4; ++level)
      EXPECT_EQ(levels[level], level == c.level ? 1 : 0) << c.what << " " << level;
  }
}

TEST(DiagnosticsRecording, DeletedMarksCountByTheirReason) {
  using Reason = RecordingDetails::Mark::DeletedReason;
  auto details = finishedDetails();
  const auto person = base::UUID::random();
  details.attendees = {{person, moment(1), moment(1), std::nullopt, "Ann"}};
  // The moment of deletion and the reason are set separately, so a mark can be deleted without
  // saying why.
  auto mark = [&](std::optional<Reason> reason, bool deleted) {
    return RecordingDetails::Mark{base::UUID::random(),
                                  moment(1),
                                  moment(1),
                                  deleted ? std::optional(moment(2)) : std::nullopt,
                                  reason,
                                  person,
                                  Seconds(1)};
  };
  // Of the six marks one is live and one was reassigned, and three count as removed. That makes
  // five: one deleted mark is in none of the three counts.
  details.marks = {mark(Reason::reassigned, true), mark(std::nullopt, false),           mark(Reason::undone, true),
                   mark(Reason::cleared, true),    mark(Reason::attendeeRemoved, true), mark(std::nullopt, true)};
  const auto meeting = *sectionOf(readable(details)).meeting;
  EXPECT_EQ(meeting.marks, 1);
  EXPECT_EQ(meeting.marksReassigned, 1);
  EXPECT_EQ(meeting.marksRemoved, 3);
}

// Gives the tests real transcripts and a store that writes into a temporary folder. As members are
// initialised in order, the clock, own writes and locks have to be declared before transcripts_.
class DiagnosticsRecordingTranscripts : public ::testing::Test {
 protected:
  base::ManualClock clock_;
  OwnWrites ownWrites_{clock_};
  base::FileLocks locks_;
  TranscriptStore transcripts_{ownWrites_, clock_, locks_};
  TemporaryFolder folder_;

  // Two voices on the system track and one on the microphone, one part each, all done.
  static Result heard(Result::State state) {
    // Labels belong to a track: the "A" of the microphone and the "A" of the system track are two
    // voices. The last segment has no words, which matters where segments are counted.
    auto r = result(
        {track(RecordingSource::microphone, {part(0, 0, 600, Result::PartState::done, {segment(1, 2, "me", "A")})}),
         track(RecordingSource::system,
               {part(0, 0, 600, Result::PartState::done,
                     {segment(1, 2, "x", "A"), segment(3, 4, "y", "B"), segment(5, 6, "", "B")})})},
        {voice(RecordingSource::microphone, {{0, "A"}}), voice(RecordingSource::system, {{0, "A"}}, 1),
         voice(RecordingSource::system, {{0, "B"}}, 2)});
    // The microphone's voice is the user's own, so it asks for no name. Two voices are left to
    // name, both on the system track.
    r.voices[0].isUser = true;
    r.state = state;
    return r;
  }
  // Works on a copy, so the transcript passed in stays as it was for the next row. Two gaps run
  // from 0 to 5 and from 10 to 15 seconds.
  static Transcript gapped(Transcript t, int gaps) {
    for (int i = 0; i < gaps; ++i) t.gaps.push_back({Seconds(i * 10.0), Seconds(i * 10.0 + 5), std::nullopt});
    return t;
  }
};

TEST_F(DiagnosticsRecordingTranscripts, TheTranscriptStateFollowsTheTranscriptionStateAndItsGaps) {
  const auto complete = heard(Result::State::complete);
  auto plain = TranscriptStore::make(complete, std::nullopt, moment(1'700'000'100));
  auto held = plain;
  held.heldAt = moment(1'700'000'200);
  // Copied from the held one, so it keeps heldAt and differs by its names alone.
  auto named = held;
  for (const auto& v : named.voicesNeedingAttention())
    named.choose(Transcript::Choice::name("Name " + std::to_string(v.number)), v.id, {}, moment(3));
  // These two lines guard the rows below: "held" and "named" differ only in whether a voice still
  // lacks a name.
  ASSERT_FALSE(held.voicesNeedingNames().empty());
  ASSERT_TRUE(named.voicesNeedingNames().empty());

  struct Case {
    const char* what;
    TranscriptionState state;
    const char* transcriptState;
    const char* transcriptionState;
    std::int64_t gaps;
  };
  // Gaps come before all else: a transcript that is held and fully named is still "partial" with
  // one gap. Without gaps, a held one is "named" or "held" by its voices, and one that was not
  // held is "transcribed". A received transcript has no transcription of its own, hence "none" in
  // the second column.
  const Case cases[] = {
      {"waiting", TranscriptionState{}, "none", "none", 0},
      {"in progress", {TranscriptionState::InProgress{heard(Result::State::inProgress)}}, "none", "in_progress", 0},
      {"complete without a transcript",
       {TranscriptionState::Complete{complete, std::nullopt}},
       "transcribed",
       "complete",
       0},
      {"complete, not held", {TranscriptionState::Complete{complete, plain}}, "transcribed", "complete", 0},
      {"held with voices to name", {TranscriptionState::Complete{complete, held}}, "held", "complete", 0},
      {"held and named", {TranscriptionState::Complete{complete, named}}, "named", "complete", 0},
      {"held, named, with a gap", {TranscriptionState::Complete{complete, gapped(named, 1)}}, "partial", "complete", 1},
      {"received and held", {TranscriptionState::Received{held}}, "held", "none", 0},
      {"received with gaps", {TranscriptionState::Received{gapped(plain, 2)}}, "partial", "none", 2},
  };
  for (const auto& c : cases) {
    auto details = finishedDetails();
    const auto section =
        sectionOf(readable(details), {{details.id, c.state}}, {{details.id, RecordRow::CopyState::moved}});
    // Both sections are there even for a recording that is still waiting; they are dereferenced
    // below.
    ASSERT_TRUE(section.transcript && section.transcription) << c.what;
    EXPECT_EQ(section.transcript->state.text(), c.transcriptState) << c.what;
    EXPECT_EQ(section.transcription->state.text(), c.transcriptionState) << c.what;
    EXPECT_EQ(section.transcript->gaps, c.gaps) << c.what;
    EXPECT_EQ(section.transcript->copy, DiagnosticToken("moved")) << c.what;
  }
  // A received transcript has no result: nobody is counted as needing a name from it.
  auto details = finishedDetails();
  const auto received = sectionOf(readable(details), {{details.id, {TranscriptionState::Received{held}}}});
  EXPECT_EQ(received.transcript->voicesNeedingNames, 0);
  EXPECT_TRUE(received.transcript->heldEver);
  // No copy state was passed for this recording, and that reads as "none".
  EXPECT_EQ(received.transcript->copy, DiagnosticToken("none"));
}

TEST_F(DiagnosticsRecordingTranscripts, AFailedTranscriptionIsPartialOnlyWhenTheTranscriptItLeftHasGaps) {
  const auto failed = heard(Result::State::failed);
  for (int gaps : {0, 2}) {
    auto details = finishedDetails();
    // The gaps are added by hand, so the two rounds differ in nothing else.
    auto left = gapped(TranscriptStore::makePartial(heard(Result::State::inProgress), moment(1'700'000'100)), gaps);
    left.recordingID = details.id;
    // The failed state carries just the result. The transcript it left behind has to be on disk,
    // in the same folder that is passed to readable() below, for the builder to find it through
    // the store.
    ASSERT_TRUE(transcripts_.write(left, folder_.path(), base::UUID::random()));
    const auto section =
        sectionOf(readable(details, folder_.path()), {{details.id, {TranscriptionState::Failed{failed}}}}, {},
                  std::nullopt, &transcripts_);
    // Without gaps the transcript on disk does not count, and the state is "none" as if it were
    // not there.
    EXPECT_EQ(section.transcript->state.text(), gaps ? "partial" : "none") << gaps;
    EXPECT_EQ(section.transcript->gaps, gaps);
  }
}

TEST_F(DiagnosticsRecordingTranscripts, AFailureCodeIsWrittenOnlyAsAToken) {
  for (const auto& [code, kept] :
       std::vector<std::pair<std::string, bool>>{{"transcription.refused", true}, {"Transcription.Refused", false}}) {
    auto failed = heard(Result::State::failed);
    failed.failure = Result::Failure{code, 3};
    auto details = finishedDetails();
    const auto section = sectionOf(readable(details), {{details.id, {TranscriptionState::Failed{failed}}}});
    EXPECT_EQ(section.transcription->failureCode.has_value(), kept) << code;
    // The number of attempts is kept when the code is dropped.
    EXPECT_EQ(section.transcription->attempts, 3) << code;
  }
}

TEST_F(DiagnosticsRecordingTranscripts, SentPartsListTheFirstTrackOfEachSourceInIndexOrder) {
  auto r = heard(Result::State::inProgress);
  auto sent = part(2, 1200, 600, Result::PartState::sent);
  sent.attempts = 2;
  // Given as 3, 1, 2 so that the order has to come from the index. The part with index 2 is still
  // pending and must not be listed.
  r.tracks[0].parts = {part(3, 1800, 600), part(1, 600, 600), part(2, 1200, 600, Result::PartState::pending)};
  // parts[0] is the part with index 3, since the list is not sorted here.
  r.tracks[0].parts[0].waitSeconds = Seconds(20);
  r.tracks[0].parts[0].requestBytes = 4096;
  r.tracks[1].parts = {sent};
  // A second microphone track. Its part 7 must not appear, because one track per source is read.
  r.tracks.push_back(track(RecordingSource::microphone, {part(7, 0, 600)}));
  auto details = finishedDetails();
  const auto parts =
      sectionOf(readable(details), {{details.id, {TranscriptionState::InProgress{r}}}}).transcription->parts;
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0],
            (diagnostics::SentPart{DiagnosticToken("microphone"), 1, Seconds(600), std::nullopt, std::nullopt, 0}));
  EXPECT_EQ(parts[1], (diagnostics::SentPart{DiagnosticToken("microphone"), 3, Seconds(600), Seconds(20), 4096, 0}));
  // Index 2 comes after index 3 here: parts are grouped by track first and sorted by index within
  // it.
  EXPECT_EQ(parts[2],
            (diagnostics::SentPart{DiagnosticToken("system"), 2, Seconds(600), std::nullopt, std::nullopt, 2}));
}

TEST_F(DiagnosticsRecordingTranscripts, VoicesAreCountedBySpokenSegmentsAndNamedOncePerName) {
  auto complete = heard(Result::State::complete);
  // What the microphone heard of the computer's own audio, claimed by no voice.
  auto echo = segment(7, 8, "z", "C");
  echo.echo = true;
  // No voice carries the label "C", so this segment must leave the voices' counts alone and show
  // up among the echo segments only.
  complete.tracks[1].parts[0].segments.push_back(echo);
  auto transcript = TranscriptStore::make(complete, std::nullopt, moment(1'700'000'100));
  const auto attention = transcript.voicesNeedingAttention();
  // The user's own voice is not among them, so attention[0] and attention[1] are the two system
  // voices, voicesDetail[1] and [2] below.
  ASSERT_EQ(attention.size(), 2u);
  // The same name twice, differing in case and spacing: the first voice owns it.
  transcript.choose(Transcript::Choice::name("Guest A"), attention[0].id, {}, moment(3));
  // Taken as the same name as "Guest A", so this voice ends up as "merged_away" instead of a
  // second "named".
  transcript.choose(Transcript::Choice::name("guest   a"), attention[1].id, {}, moment(3));
  auto details = finishedDetails();
  const auto transcription =
      *sectionOf(readable(details), {{details.id, {TranscriptionState::Complete{complete, transcript}}}}).transcription;
  ASSERT_EQ(transcription.voicesDetail.size(), 3u);
  const auto& user = transcription.voicesDetail[0];
  EXPECT_TRUE(user.isUser);
  // The user's voice counts as named without any choice having been made for it.
  EXPECT_EQ(user.state, DiagnosticToken("named"));
  EXPECT_EQ(user.segments, 1);
  EXPECT_EQ(transcription.voicesDetail[1].state, DiagnosticToken("named"));
  // Its one segment is "x"; the other two worded or empty segments of that track belong to "B".
  EXPECT_EQ(transcription.voicesDetail[1].segments, 1);
  EXPECT_EQ(transcription.voicesDetail[1].parts, 1);
  EXPECT_EQ(transcription.voicesDetail[2].state, DiagnosticToken("merged_away"));
  // Its second segment has no words.
  EXPECT_EQ(transcription.voicesDetail[2].segments, 1);
  // The echo was added to tracks[1], the system track, so the second number is 1 and the first
  // stays 0.
  EXPECT_EQ(transcription.echoSegments, (diagnostics::EchoSegments{0, 1}));
  // A voice that was merged away still counts, so this is the number of voices heard, not of
  // people named.
  EXPECT_EQ(transcription.voices, 3);

  // Without names, the voices of the transcript are unnamed; marked ones are not participants.
  auto open = TranscriptStore::make(complete, std::nullopt, moment(1'700'000'100));
  // Made from the same result but without the names above; just the second system voice is marked,
  // to set the two states side by side.
  open.choose(Transcript::Choice::notParticipant(), attention[1].id, {}, moment(3));
  const auto unnamed =
      *sectionOf(readable(details), {{details.id, {TranscriptionState::Complete{complete, open}}}}).transcription;
  EXPECT_EQ(unnamed.voicesDetail[1].state, DiagnosticToken("unnamed"));
  EXPECT_EQ(unnamed.voicesDetail[2].state, DiagnosticToken("not_participant"));
  // In progress there is no transcript to name against.
  const auto running =
      *sectionOf(readable(details), {{details.id, {TranscriptionState::InProgress{complete}}}}).transcription;
  // The result inside says complete, yet the state wrapped around it is in progress, and that one
  // decides: no voice state is told.
  EXPECT_EQ(running.voicesDetail[1].state, std::nullopt);
}

}  // namespace
}  // namespace tallowmere
