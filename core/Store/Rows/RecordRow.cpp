/*
 * Works out how many of a record's voices still lack a name.
 */
#include "core/Store/Rows/RecordRow.hpp"

#include <algorithm>

namespace tallowmere {

std::int64_t RecordRow::voicesToName() const {
  return std::max<std::int64_t>(0, voices - voicesNamed - voicesNotParticipant);
}

}  // namespace tallowmere
