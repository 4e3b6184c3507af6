#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Transcript/VoiceChoice.hpp"
#include "packages/formats/CodingDeclarations.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// One name entry of a voice, as both transcript documents keep them: a new choice withdraws the
// voice's live entries and appends one. The older saved transcript never sets `personID`.
struct VoiceName {
  base::UUID id;
  marlowgate::Timestamp createdAt;
  marlowgate::Timestamp updatedAt;
  std::optional<marlowgate::Timestamp> deletedAt;  // set when withdrawn
  base::UUID voiceID;
  std::string name;  // empty on a not-a-participant entry
  bool notParticipant = false;
  std::optional<base::UUID> personID = std::nullopt;
  bool isLive() const { return !deletedAt.has_value(); }
  bool operator==(const VoiceName&) const = default;
};

// Makes `choice` the voice's name in a document's list: the voice's live entries are withdrawn at
// `at` and an entry for the choice appended, carrying `personID` when it is a name. A name blank
// once trimmed, like no choice, only withdraws.
void chooseVoiceName(std::vector<VoiceName>& names, const VoiceChoice& choice, const base::UUID& voiceID,
                     const std::optional<base::UUID>& personID, const marlowgate::Timestamp& at);

void decode(marlowgate::ObjectReader& in, VoiceName& name);
void encode(marlowgate::ObjectWriter& out, const VoiceName& name);
void listFields(marlowgate::FieldLister& out, const VoiceName& name);

}  // namespace tallowmere
