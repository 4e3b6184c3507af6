#include "core/Service/DevicesWire.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

std::optional<std::vector<AccountDevice>> devicesAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<AccountDevice>> {
    const auto* items = in.array("devices");
    if (!items) return std::nullopt;
    // An item that names no device or no moments is dropped, not the list.
    return readableRecords<AccountDevice>(*items);
  });
}

marlowgate::JSONObject handoverMake(const base::Bytes& sealedAccountKey, const base::Bytes& nonce,
                                    const std::optional<base::UUID>& recordID) {
  return fieldsObject(HandoverRequest{sealedAccountKey, nonce, recordID});
}

std::optional<std::string> handoverAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::string> {
    auto code = in.text("code");
    (void)in.text("expiresAt");
    if (in.failed()) return std::nullopt;
    return code;
  });
}

}  // namespace tallowmere::Wire
