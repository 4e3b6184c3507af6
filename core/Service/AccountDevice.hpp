#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// One device of the account as the service lists it.
struct AccountDevice {
  base::UUID id;
  std::string kind;  // as the device declared itself: "linux", "mac", "web", ...
  std::optional<std::string> model;
  std::chrono::system_clock::time_point firstSeenAt;
  std::chrono::system_clock::time_point lastSeenAt;
  std::optional<base::UUID> approvedBy;  // the device that approved it, when it joined that way
  std::optional<std::chrono::system_clock::time_point> approvedAt;
  bool current = false;  // the device that asked

  // The web application's sessions.
  bool isBrowser() const { return kind == "web"; }
  bool operator==(const AccountDevice&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("id", &AccountDevice::id),
                                         Wire::wireField("kind", &AccountDevice::kind),
                                         Wire::wireField("model", &AccountDevice::model),
                                         Wire::wireField("firstSeenAt", &AccountDevice::firstSeenAt),
                                         Wire::wireField("lastSeenAt", &AccountDevice::lastSeenAt),
                                         Wire::wireField("approvedByDeviceId", &AccountDevice::approvedBy),
                                         Wire::wireField("approvedAt", &AccountDevice::approvedAt),
                                         Wire::wireField("current", &AccountDevice::current)};
};

// The account key sealed for the web page, left at the service under a one-time code, and the
// record the page should open, if one.
struct HandoverRequest {
  base::Bytes sealedAccountKey;
  base::Bytes nonce;
  std::optional<base::UUID> recordID;

  bool operator==(const HandoverRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("sealedAccountKey", &HandoverRequest::sealedAccountKey),
                                         Wire::wireField("nonce", &HandoverRequest::nonce),
                                         Wire::wireField("recordId", &HandoverRequest::recordID)};
};

// The account's devices, as listed; one that names no device or no moments is left out.
struct DevicesAnswer {
  std::vector<AccountDevice> devices;
  bool operator==(const DevicesAnswer&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("devices", &DevicesAnswer::devices, Wire::leftOutWhenUnread)};
};

// The one-time code a hand-over is left under, and an expiry the client only checks is there.
struct HandoverCode {
  std::string code;
  std::string expiresAt;
  bool operator==(const HandoverCode&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("code", &HandoverCode::code),
                                         Wire::wireField("expiresAt", &HandoverCode::expiresAt)};
};

}  // namespace tallowmere
