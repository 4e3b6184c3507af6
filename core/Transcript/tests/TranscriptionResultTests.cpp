/*
 * Checks the stored form of a Result and the queries made on it. The document tests start from one
 * valid JSON text, change a single aspect of it and decode it through VersionedFile, comparing
 * either the failure or the values read. One test goes the other way, writing a Result built from
 * the fixtures and examining both the record read back and the raw JSON. The remaining tests work
 * in memory and cover segment order, part counts and the list of field paths.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using State = Result::PartState;
using marlowgate::FormatFailure;

// A version-5 document with one track, one part and one voice; `partExtra` and `voiceExtra` add keys.
std::string document(int version, const std::string& partExtra = R"("attempts": 2,)",
                     const std::string& voiceExtra = "", const std::string& engine = "openai") {
  // Both extras are spliced between existing keys, so each must be empty or hold complete "key":
  // value pairs ending in a comma. Leaving out the comma makes the text invalid JSON, and a case
  // would then fail for the wrong reason.
  return R"({"formatVersion": )" + std::to_string(version) + R"(, "kind": "transcription-result",
    "userID": "6F0D7C4B-3B7E-4C1A-9F1E-2C3D4E5F6A7B",
    "id": "11111111-2222-3333-4444-555555555555", "createdAt": "2026-03-07T09:05:00.000+01:00",
    "updatedAt": "2026-03-07T09:06:00.000+01:00", "recordingID": "AAAAAAAA-2222-3333-4444-555555555555",
    "engine": ")" +
         engine + R"(", "model": "m", "state": "in_progress", "startedAt": "2026-03-07T09:05:00.000+01:00",
    "tracks": [{"source": "microphone", "sampleRate": 48000, "partSeconds": 600,
      "parts": [{"index": 0, "startAt": 0, "length": 600, "state": "done", "resent": 0, )" +
         partExtra + R"(
                 "rawLabels": ["A"], "segments": [{"start": 1.5, "end": 2.25, "text": "hi", "rawLabel": "A"}]}]}],
    "voices": [{"id": "BBBBBBBB-2222-3333-4444-555555555555", "createdAt": "2026-03-07T09:05:00.000+01:00",
      "updatedAt": "2026-03-07T09:05:00.000+01:00", "source": "microphone", "place": "in_the_room",
      "isUser": false, "secondsSpoken": 0.75, )" +
         voiceExtra + R"( "members": [{"part": 0, "rawLabel": "A"}]}],
    "references": []})";
}

// Changes the first occurrence only. `from` must occur in the text: otherwise find returns npos
// and std::string::replace throws std::out_of_range, so a change to the wording of document()
// shows up here at once.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// An empty optional means the text decoded, which lets a case state success and failure in one
// field.
std::optional<FormatFailure> failureOf(const std::string& text) {
  auto loaded = marlowgate::VersionedFile::decode(text, FileKinds::transcriptionResult());
  if (loaded) return std::nullopt;
  return loaded.error().failure;
}

TEST(TranscriptionResultDocument, ReadsEveryVersionByItsRules) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<FormatFailure> failure;
    std::int64_t attempts;
  };
  // The attempts cases fix how versions differ: version 1 gives 0 even when the key says 3, while
  // version 3 takes the 2 as written and fails without the key. In the range cases a value can
  // have the right JSON type and still be refused as wrongType. The part that ends too late starts
  // at 999999999 and lasts 600.5, so its end is 1000000599.5. A segment start of -0.25 is still
  // accepted.
  const Case cases[] = {
      {"current version", document(5), std::nullopt, 2},
      {"version 1 without attempts counts from 0", document(1, ""), std::nullopt, 0},
      {"version 1 with attempts still counts from 0", document(1, R"("attempts": 3,)"), std::nullopt, 0},
      {"version 3 with attempts reads unchanged", document(3), std::nullopt, 2},
      {"version 3 without attempts lacks a key", document(3, ""), FormatFailure::fieldMissing, 0},
      {"newer version", document(6), FormatFailure::newerVersion, 0},
      {"unknown engine", document(5, R"("attempts": 2,)", "", "local"), FormatFailure::wrongType, 0},
      {"unknown part state",
       [] {
         // The search includes the value because the document has an earlier "state" key,
         // "in_progress", for the result as a whole. 15 is the length of `"state": "done"` with
         // its quotes and space, and must change along with that text.
         auto text = document(5);
         text.replace(text.find(R"("state": "done")"), 15, R"("state": "waiting")");
         return text;
       }(),
       FormatFailure::wrongType, 0},
      {"a negative part length", replaced(document(5), R"("length": 600)", R"("length": -600)"),
       FormatFailure::wrongType, 0},
      {"a segment beyond any recording", replaced(document(5), R"("start": 1.5)", R"("start": 1e300)"),
       FormatFailure::wrongType, 0},
      {"a part ending beyond any recording",
       replaced(replaced(document(5), R"("startAt": 0)", R"("startAt": 999999999)"), R"("length": 600)",
                R"("length": 600.5)"),
       FormatFailure::wrongType, 0},
      {"a segment a little before its part", replaced(document(5), R"("start": 1.5)", R"("start": -0.25)"),
       std::nullopt, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failureOf(c.text), c.failure) << c.name;
    // A case that expects a failure has no record to look at, so its `attempts` value is never
    // compared.
    if (c.failure) continue;
    auto loaded = marlowgate::VersionedFile::decode(c.text, FileKinds::transcriptionResult());
    EXPECT_EQ(loaded->record.tracks.at(0).parts.at(0).attempts, c.attempts) << c.name;
    // The end stays 2.25 in every accepted case, also in the one that moves the segment's start to
    // -0.25.
    EXPECT_EQ(loaded->record.tracks[0].parts[0].segments.at(0).end, Seconds(2.25)) << c.name;
  }
}

// A clip name that is refused does not make the document fail: the voice is still read, with
// `clip` absent. Parent steps, absolute paths, subfolders, the empty name and names with a line
// break are all treated this way, just like an explicit null.
TEST(TranscriptionResultDocument, AClipIsTakenOnlyAsOnePlainFileName) {
  struct Case {
    const char* clip;
    std::optional<std::string> read;
  };
  // These are raw C++ strings, so the \n in "a\nb" reaches the JSON parser as an escape and
  // becomes a real line break in the decoded name.
  const Case cases[] = {
      {R"("clip": "voice-1.m4a",)", "voice-1.m4a"}, {R"("clip": "../../details.json",)", std::nullopt},
      {R"("clip": "/etc/passwd",)", std::nullopt},  {R"("clip": "sub/voice.m4a",)", std::nullopt},
      {R"("clip": "..",)", std::nullopt},           {R"("clip": "",)", std::nullopt},
      {R"("clip": "a\nb",)", std::nullopt},         {R"("clip": null,)", std::nullopt},
  };
  for (const auto& c : cases) {
    auto loaded =
        marlowgate::VersionedFile::decode(document(5, R"("attempts": 2,)", c.clip), FileKinds::transcriptionResult());
    // This has to be an ASSERT, since the next line dereferences `loaded`.
    ASSERT_TRUE(loaded.has_value()) << c.clip;
    EXPECT_EQ(loaded->record.voices.at(0).clip, c.read) << c.clip;
  }
}

TEST(TranscriptionResultDocument, WritesNoKeyForAnAbsentValueAndReadsBackTheSameResult) {
  TemporaryFolder folder;
  auto r = result({track(RecordingSource::system, {part(0, 0, 600, State::pending),
                                                   part(1, 600, 12.5, State::done, {segment(601, 603, "ok")})})},
                  {voice(RecordingSource::system, {{1, "A"}}, 2)});
  // Only the second part gets optional values. The first stays bare, so one file shows both that
  // set values survive the round trip and that unset ones leave no key.
  r.tracks[0].parts[1].sentAt = moment(1'700'000'100);
  r.tracks[0].parts[1].waitSeconds = Seconds(3.5);
  r.tracks[0].parts[1].segments[0].echo = true;
  r.references.push_back({RecordingSource::system, r.voices[0].id, "voice-1"});
  const auto file = folder.path() / "transcription.json";
  ASSERT_TRUE(marlowgate::VersionedFile::write(r, file, FileKinds::transcriptionResult(), base::UUID::random()));

  auto back = marlowgate::VersionedFile::read(file, FileKinds::transcriptionResult());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->record, r);

  // Reading the record back cannot tell a missing key from a null one for every field; a null
  // clip, for instance, reads as absent. The raw JSON is therefore checked as well.
  auto json = marlowgate::JSONValue::parse(folder.read("transcription.json"));
  ASSERT_TRUE(json.has_value());
  for (const char* key : {"failure", "completedAt", "mergedFrom"}) EXPECT_EQ(json->member(key), nullptr) << key;
  const auto& pending = (*json->member("tracks")->array())[0].member("parts")->array()->at(0);
  for (const char* key : {"sentAt", "receivedAt", "requestBytes", "uploadEndedAt", "waitSeconds"}) {
    EXPECT_EQ(pending.member(key), nullptr) << key;
  }
  // If the value is not an integer, the fallback of 0 makes the comparison with 5 fail normally
  // instead of dereferencing an empty optional.
  EXPECT_EQ(json->member("formatVersion")->integer() ? *json->member("formatVersion")->integer() : 0, 5);
  // This searches the whole file text, so no name, label or segment text used in this test may
  // contain "null".
  EXPECT_EQ(folder.read("transcription.json").find("null"), std::string::npos);
}

TEST(TranscriptionResult, SegmentsInOrderTakeClaimedNonEchoSegmentsOfDonePartsByStart) {
  // The microphone voice also claims label A of part 1, so only that part's `sent` state can keep
  // its segment out. The system voice claims part 0 alone, so the finished part 1 of its track
  // drops out for lack of a member.
  auto micVoice = voice(RecordingSource::microphone, {{0, "A"}, {1, "A"}});
  auto sysVoice = voice(RecordingSource::system, {{0, "A"}});
  auto echo = segment(4, 5, "echo", "A");
  echo.echo = true;
  auto notEcho = segment(6, 7, "not an echo", "A");
  notEcho.echo = false;
  // Starts 4 (echo), 2 (label Z, claimed by no voice), 1 (part only sent) and 601 (no member for
  // that part) are left out. What remains starts at 6, 8, 10 and 10, and in the tie the microphone
  // track, listed first, comes first.
  auto r = result({track(RecordingSource::microphone,
                         {part(0, 0, 600, State::done,
                               {segment(10, 11, "mic at ten", "A"), echo, notEcho, segment(2, 3, "unclaimed", "Z")}),
                          part(1, 600, 600, State::sent, {segment(1, 2, "sent part", "A")})}),
                   track(RecordingSource::system,
                         {part(0, 0, 600, State::done, {segment(10, 12, "sys at ten", "A"), segment(8, 9, "sys", "A")}),
                          part(1, 600, 600, State::done, {segment(601, 602, "no member for part 1", "A")})})},
                  {micVoice, sysVoice});
  // Voice ids are compared along with the texts, so a segment credited to the wrong voice fails
  // too.
  std::vector<std::pair<std::string, base::UUID>> got;
  for (const auto& pair : r.segmentsInOrder()) got.emplace_back(pair.segment.text, pair.voice.id);
  const std::vector<std::pair<std::string, base::UUID>> expected = {
      {"not an echo", micVoice.id}, {"sys", sysVoice.id}, {"mic at ten", micVoice.id}, {"sys at ten", sysVoice.id}};
  EXPECT_EQ(got, expected);
}

TEST(TranscriptionResult, CountsPartsByState) {
  auto r = result(
      {track(RecordingSource::microphone, {part(0, 0, 600, State::skippedSilent), part(1, 600, 600, State::done)}),
       track(RecordingSource::system, {part(0, 0, 600, State::skippedSilent), part(1, 600, 600, State::sent),
                                       part(2, 1200, 600, State::pending)})});
  // Resends add up over the parts, 2 + 1 = 3, rather than counting the two parts that were resent.
  // Skipped parts stay out of countedParts: of five parts two are skipped, leaving the done, the
  // sent and the pending one.
  r.tracks[1].parts[1].resent = 2;
  r.tracks[1].parts[2].resent = 1;
  EXPECT_EQ(r.countedParts(), 3);
  EXPECT_EQ(r.skippedParts(), 2);
  EXPECT_EQ(r.doneParts(), 1);
  EXPECT_EQ(r.resentParts(), 3);
  ASSERT_EQ(r.allParts().size(), 5u);
  // allParts goes track by track and keeps each track's part order: indexes 0 and 1 are the
  // microphone's, 2 to 4 the system's.
  EXPECT_EQ(r.allParts()[2].source, RecordingSource::system);
  EXPECT_EQ(r.allParts()[4].part, r.tracks[1].parts[2]);

  const auto empty = result();
  EXPECT_EQ(empty.countedParts() + empty.doneParts() + empty.skippedParts() + empty.resentParts(), 0);
  EXPECT_TRUE(empty.segmentsInOrder().empty());
}

TEST(TranscriptionResult, FieldPathsNameEveryDocumentedField) {
  const auto& paths = Result::fieldPaths();
  // A field path added or removed changes this count, so the number has to be updated together
  // with the list.
  ASSERT_EQ(paths.size(), 46u);
  EXPECT_EQ(paths.front(), "id");
  EXPECT_EQ(paths.back(), "mergedFrom");
  // A repeated path would make the set smaller than the list.
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
}

}  // namespace
}  // namespace tallowmere
