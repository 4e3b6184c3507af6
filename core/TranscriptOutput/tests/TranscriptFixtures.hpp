/*
 * Inline builders turn small numbers and seconds into transcript and recording structures, so a
 * test names a voice or an image by its number. Identifiers are derived from that number, so a
 * turn and a voice record built apart from each other still refer to the same voice.
 */
#pragma once

#include "core/TranscriptOutput/TranscriptInput.hpp"

// Small builders for transcript inputs in tests: voices, turns, cuts, gaps and joins by seconds.
namespace tallowmere::fixtures {

// Name-based, so voice(1) gives an equal id on every call; with random ids a turn would not match
// its voice record.
inline base::UUID voice(int n) { return base::UUID::nameBased(base::UUID{}, "voice " + std::to_string(n)); }

inline Transcript::Voice voiceRecord(int n, bool isUser = false) {
  Transcript::Voice record;
  record.id = voice(n);
  record.number = n;
  record.isUser = isUser;
  return record;
}

inline Transcript::Turn turn(int voiceNumber, double start, double end, std::string text) {
  return Transcript::Turn{voice(voiceNumber), marlowgate::Seconds(start), marlowgate::Seconds(end), std::move(text)};
}

inline RecordingDetails::Cut cut(double at, double wallLength = 30) {
  return RecordingDetails::Cut{marlowgate::Seconds(at), marlowgate::Seconds(wallLength),
                               RecordingDetails::Cut::Cause::pause};
}

inline Transcript::Gap gap(double start, double end, std::optional<RecordingSource> source = std::nullopt) {
  return Transcript::Gap{marlowgate::Seconds(start), marlowgate::Seconds(end), source};
}

inline RecordingDetails::Join join(double at, std::string title) {
  return RecordingDetails::Join{marlowgate::Seconds(at), std::move(title),
                                *marlowgate::Timestamp::fromText("2025-03-04T09:05:00.000+01:00"), std::nullopt};
}

// The file name follows the number, so number 2 is image2.png; a test that wants the picture to
// exist writes a file of that name itself.
inline RecordingDetails::Image image(int n, std::optional<double> time) {
  RecordingDetails::Image image;
  image.id = base::UUID::nameBased(base::UUID{}, "image " + std::to_string(n));
  image.fileName = "image" + std::to_string(n) + ".png";
  if (time) image.time = marlowgate::Seconds(*time);
  return image;
}

// Two voices that are not the user's, a long enough recording, nothing else.
inline TranscriptInput input(std::vector<Transcript::Turn> turns, double length = 600) {
  TranscriptInput in;
  in.turns = std::move(turns);
  // Only voices 1 and 2 have a record here; a test with a turn of voice 3 adds that record itself.
  in.voices = {voiceRecord(1), voiceRecord(2)};
  in.length = length;
  in.startedAt = *marlowgate::Timestamp::fromText("2025-03-04T09:05:07.000+01:00");
  return in;
}

}  // namespace tallowmere::fixtures
