/*
 * Writes and reads the kept list through the one wireFields table, so both directions agree on the
 * field names.
 */
#include "core/AccountModel/KeptDevices.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"

namespace tallowmere {

std::optional<base::Bytes> KeptDevices::encoded() const { return Wire::encode(Wire::fieldsObject(*this)); }

std::optional<KeptDevices> KeptDevices::decoded(base::ByteView bytes) { return Wire::recordAnswer<KeptDevices>(bytes); }

}  // namespace tallowmere
