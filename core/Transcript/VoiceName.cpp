#include "core/Transcript/VoiceName.hpp"

#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

void decode(marlowgate::ObjectReader& in, VoiceName& name) {
  in.field("id", name.id);
  in.field("createdAt", name.createdAt);
  in.field("updatedAt", name.updatedAt);
  in.field("deletedAt", name.deletedAt);
  in.field("voiceID", name.voiceID);
  in.field("name", name.name);
  in.field("notParticipant", name.notParticipant);
  in.field("personID", name.personID);
}

void encode(marlowgate::ObjectWriter& out, const VoiceName& name) {
  out.field("id", name.id);
  out.field("createdAt", name.createdAt);
  out.field("updatedAt", name.updatedAt);
  out.field("deletedAt", name.deletedAt);
  out.field("voiceID", name.voiceID);
  out.field("name", name.name);
  out.field("notParticipant", name.notParticipant);
  out.field("personID", name.personID);
}

}  // namespace tallowmere
