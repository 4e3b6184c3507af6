#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/AccountDevice.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The account's devices as last read from the service, kept in the secret store beside the
// session, so that a launch while the service cannot be reached still lists them, with the moment
// they were read. Named by the account they belong to: another account's list is never shown.
struct KeptDevices {
  base::UUID accountID;
  std::vector<AccountDevice> devices;
  std::chrono::system_clock::time_point readAt;

  // {"accountId", "devices" (each as the service lists it), "readAt"}; none when it cannot be
  // written (a device name that is not UTF-8).
  std::optional<base::Bytes> encoded() const;
  // None for anything that is not such a document.
  static std::optional<KeptDevices> decoded(base::ByteView bytes);

  bool operator==(const KeptDevices&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("accountId", &KeptDevices::accountID),
                                         Wire::wireField("devices", &KeptDevices::devices),
                                         Wire::wireField("readAt", &KeptDevices::readAt)};
};

}  // namespace tallowmere
