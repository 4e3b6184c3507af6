#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/UUID.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "core/Transcript/VoiceChoice.hpp"
#include "core/Transcript/VoiceName.hpp"

namespace tallowmere {

// The named transcript of one recording ("record-transcript.json"): its voices, every name entry
// ever made for them, the turns of speech in time order and the spans that were not transcribed.
// Names are never removed: a new choice withdraws the live entries of the voice and appends one.
struct Transcript {
  enum class State { held, named, transcribed };

  struct Run {
    TranscriptionEngine engine = TranscriptionEngine::openAI;
    std::string model;
    Timestamp startedAt;
    std::optional<Timestamp> completedAt;  // absent on a transcript of an unfinished result
    bool operator==(const Run&) const = default;
  };

  struct Voice {
    base::UUID id;
    std::int64_t number = 0;
    bool isUser = false;
    TranscriptionResult::Place place = TranscriptionResult::Place::inTheRoom;
    Seconds secondsSpoken;
    bool operator==(const Voice&) const = default;
  };

  using Name = VoiceName;

  struct Turn {
    base::UUID voiceID;
    Seconds start;
    Seconds end;
    std::string text;
    bool operator==(const Turn&) const = default;
  };

  struct Gap {
    Seconds start;
    Seconds end;
    // The track not transcribed over the span while another was; absent when none was.
    std::optional<RecordingSource> source;
    bool operator==(const Gap&) const = default;
  };

  using Choice = VoiceChoice;

  base::UUID id;
  Timestamp createdAt;
  Timestamp updatedAt;
  base::UUID recordingID;
  base::UUID resultID;
  std::optional<Timestamp> heldAt;  // held back for naming
  Run run;
  std::vector<Voice> voices;
  std::vector<Name> names;
  std::vector<Turn> turns;
  std::vector<Gap> gaps;

  bool operator==(const Transcript&) const = default;

  bool hasGaps() const { return !gaps.empty(); }

  // Naming queries, computed afresh from the stored lists.
  std::set<base::UUID> userVoices() const;
  std::map<base::UUID, Name> presentChoices() const;
  std::map<base::UUID, std::string> presentNames() const;
  Choice choice(const base::UUID& voiceID) const;
  std::set<base::UUID> notParticipants() const;
  std::vector<Voice> voicesNeedingAttention() const;
  std::vector<Voice> voicesNeedingNames() const;
  std::int64_t voicesNamed() const;
  std::int64_t voicesNotParticipant() const;
  std::int64_t voicesToName() const;
  State state() const;
  bool userVoiceLacksEntry() const;
  double missingSeconds() const;

  // Changes of name entries; each stamps "updatedAt" with `at` as its rules say.
  void choose(const Choice& choice, const base::UUID& voiceID, const std::optional<base::UUID>& personID,
              const Timestamp& at);
  bool writeUserName(const std::string& name, bool onlyWhereAbsent, const Timestamp& at);
  void receivedFromSender(const std::string& senderName, const Timestamp& at);

  static const std::vector<std::string>& fieldPaths();
};

std::string_view toText(Transcript::State state);

void decode(marlowgate::ObjectReader& in, Transcript& transcript);
void encode(marlowgate::ObjectWriter& out, const Transcript& transcript);
void decode(marlowgate::ObjectReader& in, Transcript::Run& run);
void encode(marlowgate::ObjectWriter& out, const Transcript::Run& run);
void decode(marlowgate::ObjectReader& in, Transcript::Voice& voice);
void encode(marlowgate::ObjectWriter& out, const Transcript::Voice& voice);
void decode(marlowgate::ObjectReader& in, Transcript::Turn& turn);
void encode(marlowgate::ObjectWriter& out, const Transcript::Turn& turn);
void decode(marlowgate::ObjectReader& in, Transcript::Gap& gap);
void encode(marlowgate::ObjectWriter& out, const Transcript::Gap& gap);

namespace FileKinds {
// "transcript", version 4; the older versions read unchanged.
const marlowgate::FileKind<Transcript>& transcript();
}  // namespace FileKinds

}  // namespace tallowmere
