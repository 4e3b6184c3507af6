#include "core/Transcript/VoiceName.hpp"

#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

template <typename Coder, typename Record>
void codeVoiceName(Coder& coder, Record& record) {
  coder.field("id", record.id);
  coder.field("createdAt", record.createdAt);
  coder.field("updatedAt", record.updatedAt);
  coder.field("deletedAt", record.deletedAt);
  coder.field("voiceID", record.voiceID);
  coder.field("name", record.name);
  coder.field("notParticipant", record.notParticipant);
  coder.field("personID", record.personID);
}

void decode(marlowgate::ObjectReader& in, VoiceName& name) { codeVoiceName(in, name); }
void encode(marlowgate::ObjectWriter& out, const VoiceName& name) { codeVoiceName(out, name); }

}  // namespace tallowmere
