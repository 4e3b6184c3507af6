#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The account's key material as the service holds it.
struct ServiceKeys {
  std::optional<KeyCopy> passwordCopy;
  std::optional<KeyCopy> recoveryCopy;
  std::optional<base::Bytes> publicKey;
  std::optional<SealedBytes> privateKeyCopy;
  bool passwordCopyStale = false;
  std::optional<SealedBytes> recoveryKeyCopy;
  std::optional<std::chrono::system_clock::time_point> recoveryKeyMadeAt;
  std::optional<std::vector<KeyCopyKind>> copies;  // the kinds the service says it holds, when it says

  // `copies` whenever the service gave it (even empty); else the kinds of the copies present.
  std::vector<KeyCopyKind> kinds() const;

  bool operator==(const ServiceKeys&) const = default;
};

// What a new password puts on the service.
struct NewPassword {
  base::Bytes signInSecret;
  base::Bytes salt;
  KDFParameters kdf;
  KeyCopy passwordCopy;
  bool operator==(const NewPassword&) const = default;
};

// What opens the recovery copy of an account's key: its address and the recovery key's secret.
struct RecoveryOpenRequest {
  std::string email;
  base::Bytes recoverySecret;

  bool operator==(const RecoveryOpenRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("email", &RecoveryOpenRequest::email),
                                         Wire::wireField("recoverySecret", &RecoveryOpenRequest::recoverySecret)};
};

// What a new recovery key puts on the service.
struct NewRecoveryKey {
  base::Bytes recoverySecret;
  KeyCopy recoveryCopy;
  SealedBytes recoveryKeyCopy;
  bool operator==(const NewRecoveryKey&) const = default;
};

}  // namespace tallowmere
