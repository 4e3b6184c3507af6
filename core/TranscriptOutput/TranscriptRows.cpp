/*
 * Makes a heading and one row per turn from a transcript, and codes them to and from JSON objects.
 * make looks up the voice of each turn, has speaker settle how it is named, and counts the
 * distinct voices for the heading. Shared templates list the keys once for both directions, except
 * the name, which reads and writes differently.
 */
#include "core/TranscriptOutput/TranscriptRows.hpp"

#include <map>
#include <set>

#include "core/Formatting/ElapsedClock.hpp"
#include "core/Formatting/WholeSeconds.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere::TranscriptRows {

std::string time(double seconds) { return ElapsedClock::menuBar(seconds); }

Speaker speaker(const Transcript::Voice& voice, const Transcript& transcript) {
  const Transcript::Name* last = nullptr;
  // The last live entry for the voice wins. If it marks a non-participant or has an empty name, no
  // name is given, even when an earlier entry had one.
  for (const Transcript::Name& entry : transcript.names)
    if (entry.voiceID == voice.id && entry.isLive()) last = &entry;
  Speaker out{std::nullopt, false, voice.number, voice.isUser};
  if (last && last->notParticipant)
    out.notParticipant = true;
  else if (last && !last->name.empty())
    out.name = last->name;
  return out;
}

Made make(const Transcript& transcript, double lengthSeconds) {
  std::map<base::UUID, const Transcript::Voice*> voices;
  // With duplicate voice IDs the first voice is kept. The pointers refer into `transcript`, which
  // outlives the map.
  for (const Transcript::Voice& voice : transcript.voices) voices.try_emplace(voice.id, &voice);
  Made out;
  std::set<base::UUID> spoke;
  for (const Transcript::Turn& turn : transcript.turns) {
    auto found = voices.find(turn.voiceID);
    Speaker who = found == voices.end() ? Speaker{} : speaker(*found->second, transcript);
    out.rows.emplace_back(std::move(who), time(turn.start.value), turn.text);
    spoke.insert(turn.voiceID);
  }
  // Turns with empty text count here and have rows, and a voice missing from the transcript still
  // counts as a speaker.
  out.heading = {std::int64_t(spoke.size()), std::int64_t(transcript.turns.size()), wholeSeconds(lengthSeconds)};
  return out;
}

// Record is deduced as const when writing and as mutable when reading, so one list serves both.
template <typename Coder, typename Record>
void codeHeading(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, speakers, turns, lengthSeconds);
}

void decode(marlowgate::ObjectReader& in, Heading& heading) { codeHeading(in, heading); }
void encode(marlowgate::ObjectWriter& out, const Heading& heading) { codeHeading(out, heading); }

// Every member but the name, which is written as null when there is none.
template <typename Coder, typename Record>
void codeSpeaker(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, notParticipant, voiceNumber);
  coder.fieldOr("isUser", record.isUser, false);
}

void decode(marlowgate::ObjectReader& in, Speaker& speaker) {
  MARLOWGATE_FIELDS(in, speaker, name);
  codeSpeaker(in, speaker);
}
void encode(marlowgate::ObjectWriter& out, const Speaker& speaker) {
  out.raw("name", speaker.name ? marlowgate::JSONValue(*speaker.name) : marlowgate::JSONValue(nullptr));
  codeSpeaker(out, speaker);
}

// The signature must match the friend declaration in Row, which is what gives access to time_. The
// key is spelled out because the member's name differs from it.
template <typename Coder, typename Record>
void codeRow(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, speaker);
  coder.field("time", record.time_);
  MARLOWGATE_FIELDS(coder, record, text);
}

void decode(marlowgate::ObjectReader& in, Row& row) { codeRow(in, row); }
void encode(marlowgate::ObjectWriter& out, const Row& row) { codeRow(out, row); }

}  // namespace tallowmere::TranscriptRows
