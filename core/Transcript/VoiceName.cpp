#include "core/Transcript/VoiceName.hpp"

#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

template <typename Coder, typename Record>
void codeVoiceName(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, deletedAt, voiceID, name, notParticipant, personID);
}

MARLOWGATE_CODED_BY(VoiceName, codeVoiceName)

}  // namespace tallowmere
