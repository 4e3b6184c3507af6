// The device calls of the HTTPS client: the account's devices, signing one out, and the web
// application's hand-over.

#include "core/Service/DevicesWire.hpp"
#include "core/Service/HttpsApprovalCalls.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

// An answer that Wire::devicesAnswer cannot read comes back as ServiceBadAnswer, not as an empty
// list.
ServiceResult<std::vector<AccountDevice>> HttpsApprovalCalls::devices(const std::string& accessToken) {
  return https_.call<std::vector<AccountDevice>>("GET", "v1/devices", std::nullopt, accessToken, Wire::devicesAnswer);
}

// Deletes the sessions under the device's path, not the device path itself. The answer's body is
// dropped, but an error from the request still reaches the caller.
ServiceDone HttpsApprovalCalls::signOutDevice(const std::string& accessToken, const base::UUID& deviceID) {
  return https_.sendIgnoringAnswer("DELETE", "v1/devices/" + Wire::idText(deviceID) + "/sessions", std::nullopt,
                                   accessToken);
}

// Nothing is encrypted here: the key and nonce go to Wire::handoverMake as given, so sealing has
// to happen before this call. The returned string is whatever Wire::handoverAnswer reads from the
// body.
ServiceResult<std::string> HttpsApprovalCalls::makeHandover(const std::string& accessToken,
                                                            const base::Bytes& sealedAccountKey,
                                                            const base::Bytes& nonce,
                                                            const std::optional<base::UUID>& recordID) {
  return https_.call<std::string>("POST", "v1/handovers", Wire::handoverMake(sealedAccountKey, nonce, recordID),
                                  accessToken, Wire::handoverAnswer);
}

}  // namespace tallowmere
