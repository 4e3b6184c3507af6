// The device calls of HttpsServiceClient: the account's devices, signing one out, and the web
// application's hand-over.

#include "core/Service/DevicesWire.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

ServiceResult<std::vector<AccountDevice>> HttpsServiceClient::devices(const std::string& accessToken) {
  return call<std::vector<AccountDevice>>("GET", "v1/devices", std::nullopt, accessToken, Wire::devicesAnswer);
}

ServiceDone HttpsServiceClient::signOutDevice(const std::string& accessToken, const base::UUID& deviceID) {
  return sendIgnoringAnswer("DELETE", "v1/devices/" + Wire::idText(deviceID) + "/sessions", std::nullopt,
                            accessToken);
}

ServiceResult<std::string> HttpsServiceClient::makeHandover(const std::string& accessToken,
                                                            const base::Bytes& sealedAccountKey,
                                                            const base::Bytes& nonce,
                                                            const std::optional<base::UUID>& recordID) {
  return call<std::string>("POST", "v1/handovers", Wire::handoverMake(sealedAccountKey, nonce, recordID), accessToken,
                           Wire::handoverAnswer);
}

}  // namespace tallowmere
