#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Environment/ServiceInUse.hpp"

namespace tallowmere {

class AccountKeyStore;
class RecoveryKey;
class ServiceClient;
class ServiceCertificateCheck;

// What the account and its sync need from outside: the service, the keys' store, this computer's
// name, the makers of new identifiers and keys, and how often sync runs by itself.
struct AccountEnvironment {
  std::shared_ptr<ServiceClient> service;
  std::shared_ptr<AccountKeyStore> accountKeys;
  std::function<std::string()> deviceName;
  std::function<base::UUID()> makeAccountID;
  std::function<RecoveryKey()> makeRecoveryKey;
  bool syncRunsOnItsOwn = true;
  // Seconds between the sync passes of an idle computer in place of the usual five minutes: a
  // debug build's setting, for trying two computers on one machine without waiting.
  std::optional<double> syncPollSeconds;
  // Which service `service` is, whether the build has one of its own to go back to, and how the
  // certificate of a service the person names is looked at.
  ServiceInUse serviceInUse;
  bool hasBuiltInService = false;
  std::shared_ptr<ServiceCertificateCheck> certificateCheck;
};

}  // namespace tallowmere
