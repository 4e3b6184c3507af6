#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

using marlowgate::Seconds;
using marlowgate::Timestamp;

// The engine's working result of transcribing one recording ("transcription.json"): every track cut
// into parts with what the service heard in each, the voices gathered across parts and the
// reference clips sent to join them. The named transcript is made from it.
struct TranscriptionResult {
  enum class State { inProgress, complete, failed };
  enum class PartState { pending, sent, done, skippedSilent };
  enum class Place { inTheRoom, onTheCall, fromFile };

  struct Failure {
    std::string code;  // dotted error code text
    std::int64_t attempts = 0;
    bool operator==(const Failure&) const = default;
  };

  struct Segment {
    Seconds start;  // from the start of the track
    Seconds end;
    std::string text;
    std::string rawLabel;      // the service's speaker label within the part
    std::optional<bool> echo;  // true: the microphone only heard the computer's own audio
    bool isEcho() const { return echo.value_or(false); }
    bool operator==(const Segment&) const = default;
  };

  struct Part {
    std::int64_t index = 0;
    Seconds startAt;
    Seconds length;
    PartState state = PartState::pending;
    std::optional<Timestamp> sentAt;
    std::optional<Timestamp> receivedAt;
    std::int64_t resent = 0;
    std::vector<std::string> rawLabels;
    std::vector<Segment> segments;
    std::optional<std::int64_t> requestBytes;
    std::optional<Timestamp> uploadEndedAt;
    std::optional<Seconds> waitSeconds;
    std::int64_t attempts = 0;
    bool operator==(const Part&) const = default;
  };

  struct Track {
    RecordingSource source = RecordingSource::microphone;
    std::int64_t sampleRate = 0;
    Seconds partSeconds;
    std::vector<Part> parts;
    bool operator==(const Track&) const = default;
  };

  // One speaker label of one part, gathered into a voice.
  struct Member {
    std::int64_t part = 0;
    std::string rawLabel;
    bool operator==(const Member&) const = default;
  };

  struct Voice {
    base::UUID id;
    Timestamp createdAt;
    Timestamp updatedAt;
    RecordingSource source = RecordingSource::microphone;
    Place place = Place::inTheRoom;
    bool isUser = false;
    std::optional<std::int64_t> number;
    Seconds secondsSpoken;
    std::optional<std::string> clip;  // a plain file name inside the record's "voices" folder
    std::vector<Member> members;

    bool hasMember(std::int64_t partIndex, const std::string& rawLabel) const;
    bool operator==(const Voice&) const = default;
  };

  // A reference clip of a known voice, given to the service under `name`.
  struct Reference {
    RecordingSource source = RecordingSource::microphone;
    base::UUID voiceID;
    std::string name;
    bool operator==(const Reference&) const = default;
  };

  struct SourcedPart {
    RecordingSource source;
    Part part;
    bool operator==(const SourcedPart&) const = default;
  };

  struct VoicedSegment {
    Segment segment;
    Voice voice;
    bool operator==(const VoicedSegment&) const = default;
  };

  base::UUID id;
  Timestamp createdAt;
  Timestamp updatedAt;
  base::UUID recordingID;
  TranscriptionEngine engine = TranscriptionEngine::openAI;
  std::string model;
  State state = State::inProgress;
  Timestamp startedAt;
  std::optional<Timestamp> completedAt;
  std::optional<Failure> failure;
  std::vector<Track> tracks;
  std::vector<Voice> voices;
  std::vector<Reference> references;
  std::optional<std::int64_t> mergedFrom;

  bool operator==(const TranscriptionResult&) const = default;

  // Derived afresh on every call.
  std::vector<SourcedPart> allParts() const;
  std::int64_t countedParts() const;  // parts not skipped as silent
  std::int64_t doneParts() const;
  std::int64_t skippedParts() const;
  std::int64_t resentParts() const;
  // The heard segments that are not echoes, each with the voice that claims it, ordered by start;
  // equal starts keep track, part and segment order. A segment no voice claims is left out.
  std::vector<VoicedSegment> segmentsInOrder() const;

  static const std::vector<std::string>& fieldPaths();
};

// The document's members, without the envelope.
void decode(marlowgate::ObjectReader& in, TranscriptionResult& result);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult& result);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Failure& failure);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Failure& failure);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Track& track);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Track& track);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Part& part);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Part& part);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Segment& segment);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Segment& segment);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Voice& voice);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Voice& voice);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Member& member);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Member& member);
void decode(marlowgate::ObjectReader& in, TranscriptionResult::Reference& reference);
void encode(marlowgate::ObjectWriter& out, const TranscriptionResult::Reference& reference);

// The kinds the result is stored as: "transcription-result", version 5. Merged and unmerged
// results are written at the same version, so `resultKind` gives the one kind whatever it is asked.
namespace FileKinds {
const marlowgate::FileKind<TranscriptionResult>& transcriptionResult();
const marlowgate::FileKind<TranscriptionResult>& transcriptionResultUnmerged();
const marlowgate::FileKind<TranscriptionResult>& resultKind(const TranscriptionResult& result);
}  // namespace FileKinds

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionResult::State> {
  using S = tallowmere::TranscriptionResult::State;
  static constexpr auto cases = std::to_array<std::pair<S, std::string_view>>(
      {{S::inProgress, "in_progress"}, {S::complete, "complete"}, {S::failed, "failed"}});
};

template <>
struct base::EnumTexts<tallowmere::TranscriptionResult::PartState> {
  using S = tallowmere::TranscriptionResult::PartState;
  static constexpr auto cases = std::to_array<std::pair<S, std::string_view>>(
      {{S::pending, "pending"}, {S::sent, "sent"}, {S::done, "done"}, {S::skippedSilent, "skipped_silent"}});
};

template <>
struct base::EnumTexts<tallowmere::TranscriptionResult::Place> {
  using P = tallowmere::TranscriptionResult::Place;
  static constexpr auto cases = std::to_array<std::pair<P, std::string_view>>(
      {{P::inTheRoom, "in_the_room"}, {P::onTheCall, "on_the_call"}, {P::fromFile, "from_file"}});
};
