/*
 * Reads the device list and the hand-over code, and writes the hand-over request. Both readers
 * unwrap one member of a decoded record and give none when the record does not read.
 */
#include "core/Service/DevicesWire.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

std::optional<std::vector<AccountDevice>> devicesAnswer(base::ByteView body) {
  auto answer = recordAnswer<DevicesAnswer>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->devices);
}

// The sealed key and the nonce share a type and are placed by position, so their order here
// matters.
marlowgate::JSONObject handoverMake(const base::Bytes& sealedAccountKey, const base::Bytes& nonce,
                                    const std::optional<base::UUID>& recordID) {
  return fieldsObject(HandoverRequest{sealedAccountKey, nonce, recordID});
}

std::optional<std::string> handoverAnswer(base::ByteView body) {
  auto answer = recordAnswer<HandoverCode>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->code);
}

}  // namespace tallowmere::Wire
