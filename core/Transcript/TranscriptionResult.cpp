/*
 * Counts the parts of a transcription result, lists its speech in time order, and reads and writes
 * it as JSON. Tracks hold parts and parts hold segments, while voices stand beside the tracks; a
 * segment finds its voice by track source, part index and raw label together. Each record is
 * decoded by reading its fields and then checking its times, and documents of older versions go
 * through the steps listed in `transcriptionResult`.
 */
#include "core/Transcript/TranscriptionResult.hpp"

#include <algorithm>

#include "core/Formats/PlainFileName.hpp"
#include "core/Transcript/DocumentNumbers.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

using Result = TranscriptionResult;

// A label counts only together with its part: with members (0, "A") and (1, "B"), asking for part
// 1 and "A" gives false. The track is not looked at, so callers compare `source` as well.
bool Result::Voice::hasMember(std::int64_t partIndex, const std::string& rawLabel) const {
  return std::any_of(members.begin(), members.end(),
                     [&](const Member& m) { return m.part == partIndex && m.rawLabel == rawLabel; });
}

// Track by track in stored order, not sorted by time.
std::vector<Result::SourcedPart> Result::allParts() const {
  std::vector<SourcedPart> all;
  for (const Track& track : tracks) {
    for (const Part& part : track.parts) all.push_back({track.source, part});
  }
  return all;
}

namespace {

template <typename Predicate>
std::int64_t countParts(const Result& result, Predicate predicate) {
  std::int64_t count = 0;
  for (const auto& track : result.tracks) {
    for (const auto& part : track.parts) count += predicate(part) ? 1 : 0;
  }
  return count;
}

}  // namespace

// Silent parts are left out because they never become done. With 10 parts, 3 of them silent,
// `doneParts` can reach the 7 counted here.
std::int64_t Result::countedParts() const {
  return countParts(*this, [](const Part& p) { return p.state != PartState::skippedSilent; });
}

std::int64_t Result::doneParts() const {
  return countParts(*this, [](const Part& p) { return p.state == PartState::done; });
}

std::int64_t Result::skippedParts() const {
  return countParts(*this, [](const Part& p) { return p.state == PartState::skippedSilent; });
}

// Adds up resends, not parts: one part sent again twice counts as 2.
std::int64_t Result::resentParts() const {
  std::int64_t sum = 0;
  for (const auto& track : tracks) {
    for (const auto& part : track.parts) sum += part.resent;
  }
  return sum;
}

// Gives only speech that can be attributed: segments of done parts that are no echo and have a
// voice. Empty texts are still among them; `TranscriptStore::turns` drops those.
std::vector<Result::VoicedSegment> Result::segmentsInOrder() const {
  std::vector<VoicedSegment> pairs;
  for (const Track& track : tracks) {
    for (const Part& part : track.parts) {
      if (part.state != PartState::done) continue;
      for (const Segment& segment : part.segments) {
        if (segment.isEcho()) continue;
        // The first matching voice is taken, so a part and label should belong to one voice per
        // track. A segment that matches none is left out.
        auto voice = std::find_if(voices.begin(), voices.end(), [&](const Voice& v) {
          return v.source == track.source && v.hasMember(part.index, segment.rawLabel);
        });
        if (voice != voices.end()) pairs.push_back({segment, *voice});
      }
    }
  }
  // Stable, so segments with equal starts keep the order of their tracks and parts.
  std::stable_sort(pairs.begin(), pairs.end(), [](const VoicedSegment& a, const VoicedSegment& b) {
    return a.segment.start.value < b.segment.start.value;
  });
  return pairs;
}

namespace {

// The first version's parts had no attempt count; every later version keeps it.
bool countAttemptsFromZero(marlowgate::JSONObject& document) {
  auto tracks = document.find("tracks");
  // A document without a list of tracks is passed on as it is; this step only adds the count where
  // there is a part to hold it, and the decoder judges the shape.
  if (tracks == document.end() || !tracks->second.array()) return true;
  for (auto& track : *tracks->second.array()) {
    auto* trackObject = track.object();
    if (!trackObject) continue;
    auto parts = trackObject->find("parts");
    if (parts == trackObject->end() || !parts->second.array()) continue;
    for (auto& part : *parts->second.array()) {
      // Replaces a value that happens to be there, so each part object starts from zero.
      if (auto* partObject = part.object()) partObject->insert_or_assign("attempts", marlowgate::JSONValue(0));
    }
  }
  return true;
}

bool unchanged(marlowgate::JSONObject&) { return true; }

}  // namespace

MARLOWGATE_CODED_FIELDS(Result::Failure, code, attempts)

template <typename Coder, typename Record>
void codeResultSegment(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, start, end, text, rawLabel, echo);
}

// The two times are checked one by one, so an end before its start gets through; `turnOf` in the
// transcript store evens that out.
void decode(marlowgate::ObjectReader& in, Result::Segment& segment) {
  codeResultSegment(in, segment);
  if (!isSaneSeconds(segment.start, true)) in.fail("start");
  if (!isSaneSeconds(segment.end, true)) in.fail("end");
}

MARLOWGATE_WRITTEN_BY(Result::Segment, codeResultSegment)

template <typename Coder, typename Record>
void codeResultPart(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, index, startAt, length, state, sentAt, receivedAt, resent, rawLabels, segments,
                    requestBytes, uploadEndedAt, waitSeconds, attempts);
}

void decode(marlowgate::ObjectReader& in, Result::Part& part) {
  codeResultPart(in, part);
  if (!isSaneSeconds(part.startAt)) in.fail("startAt");
  // The sum is checked only when the length alone is in range, so `length` is reported once at
  // most. Start and length can each be in range and still add up to more than `longestSeconds`.
  if (!isSaneSeconds(part.length)) in.fail("length");
  // Its end becomes the end of a gap in the transcript, which holds no later time either.
  else if (part.startAt.value + part.length.value > longestSeconds)
    in.fail("length");
}

MARLOWGATE_WRITTEN_BY(Result::Part, codeResultPart)

template <typename Coder, typename Record>
void codeResultTrack(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, source, sampleRate, partSeconds, parts);
}

void decode(marlowgate::ObjectReader& in, Result::Track& track) {
  codeResultTrack(in, track);
  if (!isSaneSeconds(track.partSeconds)) in.fail("partSeconds");
}

MARLOWGATE_WRITTEN_BY(Result::Track, codeResultTrack)

MARLOWGATE_CODED_FIELDS(Result::Member, part, rawLabel)

template <typename Coder, typename Record>
void codeResultVoice(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, source, place, isUser, number, secondsSpoken, clip,
                    members);
}

// The two checks differ in effect: a bad time fails the decoding, while a clip name that is not
// plain costs the voice only its clip.
void decode(marlowgate::ObjectReader& in, Result::Voice& voice) {
  codeResultVoice(in, voice);
  if (!isSaneSeconds(voice.secondsSpoken)) in.fail("secondsSpoken");
  // The clip is joined to the "voices" folder: a name that could lead elsewhere is not taken.
  if (voice.clip && !isPlainFileName(*voice.clip)) voice.clip.reset();
}

MARLOWGATE_WRITTEN_BY(Result::Voice, codeResultVoice)

MARLOWGATE_CODED_FIELDS(Result::Reference, source, voiceID, name)

MARLOWGATE_CODED_FIELDS(Result, id, createdAt, updatedAt, recordingID, engine, model, state, startedAt, completedAt,
                        failure, tracks, voices, references, mergedFrom)

const std::vector<std::string>& Result::fieldPaths() { return marlowgate::listedPathsOnce<Result>(); }

namespace FileKinds {

// Built on the first call and shared afterwards. Only the step from version 1 changes the
// document.
const marlowgate::FileKind<Result>& transcriptionResult() {
  static const marlowgate::FileKind<Result> kind(
      "transcription-result", 5, {{1, countAttemptsFromZero}, {2, unchanged}, {3, unchanged}, {4, unchanged}});
  return kind;
}

// The same object under a second name, so both read and write alike.
const marlowgate::FileKind<Result>& transcriptionResultUnmerged() { return transcriptionResult(); }

// Chosen by the type of its argument, whose value is not used; generic code can thus get the file
// kind from a result at hand.
const marlowgate::FileKind<Result>& resultKind(const Result&) { return transcriptionResult(); }

}  // namespace FileKinds

}  // namespace tallowmere
