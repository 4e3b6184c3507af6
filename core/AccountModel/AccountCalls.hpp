#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// The body of a signed-in call: one service call with the access token it is given.
template <typename T>
using SignedInBody = std::function<ServiceResult<T>(const std::string& accessToken)>;

// The partners' deletion seals that go with an account deletion, and the moment they were made.
struct AccountSeals {
  std::vector<AccountDeletionSeal> seals;
  std::string sealedAt;
  bool operator==(const AccountSeals&) const = default;
};

// The bodies of the account's own signed-in calls. Each makes exactly one call on the service it
// was given, with the token of the run and the values it captured when it was made: a second run
// after a refused token sends the same request but for the token. None catches, maps or logs.
namespace AccountCalls {

inline SignedInBody<ServiceKeys> keys(std::shared_ptr<ServiceClient> service) {
  return [service = std::move(service)](const std::string& token) { return service->account().keys(token); };
}

inline SignedInBody<void> storeRecoveryKeyCopy(std::shared_ptr<ServiceClient> service, SealedBytes copy) {
  return [service = std::move(service), copy = std::move(copy)](const std::string& token) {
    return service->account().storeRecoveryKeyCopy(token, copy);
  };
}

// Unlocking with the recovery key: the token the recovery key earned stands in for the password.
inline SignedInBody<void> replacePasswordAfterRecovery(std::shared_ptr<ServiceClient> service, NewPassword password,
                                                       std::string recoveryToken) {
  return [service = std::move(service), password = std::move(password),
          recoveryToken = std::move(recoveryToken)](const std::string& token) {
    return service->account().replacePassword(token, password, recoveryToken, std::nullopt);
  };
}

// A password change: the current password's sign-in secret proves the person knows it.
inline SignedInBody<void> changePassword(std::shared_ptr<ServiceClient> service, NewPassword password,
                                         base::Bytes currentSignInSecret) {
  return [service = std::move(service), password = std::move(password),
          secret = std::move(currentSignInSecret)](const std::string& token) {
    return service->account().replacePassword(token, password, std::nullopt, secret);
  };
}

inline SignedInBody<void> proveCurrentPassword(std::shared_ptr<ServiceClient> service,
                                               base::Bytes currentSignInSecret) {
  return [service = std::move(service), secret = std::move(currentSignInSecret)](const std::string& token) {
    return service->account().proveCurrentPassword(token, secret);
  };
}

inline SignedInBody<ServiceMoment> replaceRecoveryKey(std::shared_ptr<ServiceClient> service,
                                                      NewRecoveryKey recoveryKey) {
  return [service = std::move(service), recoveryKey = std::move(recoveryKey)](const std::string& token) {
    return service->account().replaceRecoveryKey(token, recoveryKey);
  };
}

// The seals and their moment travel together: both, or (without seals) neither.
inline SignedInBody<void> deleteAccount(std::shared_ptr<ServiceClient> service, base::Bytes currentSignInSecret,
                                        std::optional<AccountSeals> seals) {
  if (seals && seals->seals.empty()) seals.reset();
  return [service = std::move(service), secret = std::move(currentSignInSecret),
          seals = std::move(seals)](const std::string& token) {
    return service->account().deleteAccount(token, secret, seals ? seals->seals : std::vector<AccountDeletionSeal>{},
                                            seals ? std::optional(seals->sealedAt) : std::nullopt);
  };
}

inline SignedInBody<bool> usageReporting(std::shared_ptr<ServiceClient> service) {
  return [service = std::move(service)](const std::string& token) { return service->intake().usageReporting(token); };
}

// Answers the setting the account holds afterwards, which may differ from the one asked for.
inline SignedInBody<bool> setUsageReporting(std::shared_ptr<ServiceClient> service, bool on) {
  return [service = std::move(service), on](const std::string& token) {
    return service->intake().setUsageReporting(token, on);
  };
}

inline SignedInBody<TranscriptionAllowanceAnswer> transcriptionAllowance(std::shared_ptr<ServiceClient> service) {
  return [service = std::move(service)](const std::string& token) { return service->transcriptionAllowance(token); };
}

}  // namespace AccountCalls

}  // namespace tallowmere
