#include "core/AccountModel/KeptDevices.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere {

std::optional<base::Bytes> KeptDevices::encoded() const {
  marlowgate::JSONObject document;
  Wire::put(document, "accountId", accountID);
  document.emplace("devices", Wire::fieldsArray(devices));
  Wire::put(document, "readAt", readAt);
  return Wire::encode(document);
}

std::optional<KeptDevices> KeptDevices::decoded(base::ByteView bytes) {
  return Wire::readAnswer(bytes, [](Wire::Reader& in) -> std::optional<KeptDevices> {
    auto accountID = in.optionalID("accountId");
    auto readAt = in.optionalMoment("readAt");
    const auto* items = in.array("devices");
    if (!accountID || !readAt || !items) return std::nullopt;
    auto devices = Wire::readableRecords<AccountDevice>(*items);
    if (!devices) return std::nullopt;
    return KeptDevices{*accountID, std::move(*devices), *readAt};
  });
}

}  // namespace tallowmere
