#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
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

void decode(marlowgate::ObjectReader& in, VoiceName& name);
void encode(marlowgate::ObjectWriter& out, const VoiceName& name);
void listFields(marlowgate::FieldLister& out, const VoiceName& name);

}  // namespace tallowmere
