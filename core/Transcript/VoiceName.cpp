#include "core/Transcript/VoiceName.hpp"

#include "packages/formats/RecordCoding.hpp"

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

MARLOWGATE_CODED_BY(VoiceName, codeVoiceName)

}  // namespace tallowmere
