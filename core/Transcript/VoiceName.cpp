#include "core/Transcript/VoiceName.hpp"

#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

MARLOWGATE_CODED_FIELDS(VoiceName, id, createdAt, updatedAt, deletedAt, voiceID, name, notParticipant, personID)

}  // namespace tallowmere
