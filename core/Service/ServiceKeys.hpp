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
#include "core/Service/KeyCopyWireFields.hpp"
#include "core/Service/SealedBytesWireFields.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The kinds of copies as the keys answer spells them (the stored word of the recovery key's copy
// differs).
inline constexpr Wire::WordsOnTheWire<KeyCopyKind, 3> keyCopyWireWords{{{{KeyCopyKind::password, "password"},
                                                                         {KeyCopyKind::recovery, "recovery"},
                                                                         {KeyCopyKind::recoveryKey, "recoveryKey"}}}};

// The account's key material as the service holds it. A copy or a sealed value whose bytes do not
// read is left absent.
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

  static constexpr std::tuple wireFields{
      Wire::wireField("passwordCopy", &ServiceKeys::passwordCopy, Wire::absentWhenUnread),
      Wire::wireField("recoveryCopy", &ServiceKeys::recoveryCopy, Wire::absentWhenUnread),
      Wire::wireField("publicKey", &ServiceKeys::publicKey),
      Wire::wireField("privateKeyCopy", &ServiceKeys::privateKeyCopy, Wire::absentWhenUnread),
      Wire::wireField("passwordCopyStale", &ServiceKeys::passwordCopyStale),
      Wire::wireField("recoveryKeyCopy", &ServiceKeys::recoveryKeyCopy, Wire::absentWhenUnread),
      Wire::wireField("recoveryKeyMadeAt", &ServiceKeys::recoveryKeyMadeAt),
      Wire::wireField("copies", &ServiceKeys::copies, keyCopyWireWords)};
};

// What a new password puts on the service.
struct NewPassword {
  base::Bytes signInSecret;
  base::Bytes salt;
  KDFParameters kdf;
  KeyCopy passwordCopy;
  bool operator==(const NewPassword&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("newSignInSecret", &NewPassword::signInSecret),
                                         Wire::wireField("newPasswordSalt", &NewPassword::salt),
                                         Wire::wireField("kdf", &NewPassword::kdf),
                                         Wire::wireField("passwordCopy", &NewPassword::passwordCopy)};
};

// A new password for the signed-in account: proved by the current password's secret, or, after
// recovery, by the recovery's token.
struct PasswordRequest {
  NewPassword password;
  std::optional<std::string> recoveryToken;
  std::optional<base::Bytes> currentSignInSecret;
  bool operator==(const PasswordRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("password", &PasswordRequest::password, Wire::flattened),
                                         Wire::wireField("recoveryToken", &PasswordRequest::recoveryToken),
                                         Wire::wireField("currentSignInSecret", &PasswordRequest::currentSignInSecret)};
};

// The current password's secret, asked before a change the signed-in device alone may not make.
struct PasswordProof {
  base::Bytes currentSignInSecret;
  bool operator==(const PasswordProof&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("currentSignInSecret", &PasswordProof::currentSignInSecret)};
};

// What opens the recovery copy of an account's key: its address and the recovery key's secret.
struct RecoveryOpenRequest {
  std::string email;
  base::Bytes recoverySecret;

  bool operator==(const RecoveryOpenRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("email", &RecoveryOpenRequest::email),
                                         Wire::wireField("recoverySecret", &RecoveryOpenRequest::recoverySecret)};
};

// The recovery's last step: its token, the new password, and the computer that signs in with it.
struct RecoveryCompleteRequest {
  std::string recoveryToken;
  NewPassword password;
  ServiceDevice device;
  bool operator==(const RecoveryCompleteRequest&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("recoveryToken", &RecoveryCompleteRequest::recoveryToken),
      Wire::wireField("password", &RecoveryCompleteRequest::password, Wire::flattened),
      Wire::wireField("device", &RecoveryCompleteRequest::device)};
};

// A reset of a forgotten password by the code the service mailed: the new password's secret and
// costs (the account key cannot be kept).
struct ResetCompleteRequest {
  base::UUID challengeID;
  std::string code;
  base::Bytes signInSecret;
  base::Bytes salt;
  KDFParameters kdf;
  bool operator==(const ResetCompleteRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("challengeId", &ResetCompleteRequest::challengeID),
                                         Wire::wireField("code", &ResetCompleteRequest::code),
                                         Wire::wireField("newSignInSecret", &ResetCompleteRequest::signInSecret),
                                         Wire::wireField("newPasswordSalt", &ResetCompleteRequest::salt),
                                         Wire::wireField("kdf", &ResetCompleteRequest::kdf)};
};

// What a new recovery key puts on the service.
struct NewRecoveryKey {
  base::Bytes recoverySecret;
  KeyCopy recoveryCopy;
  SealedBytes recoveryKeyCopy;
  bool operator==(const NewRecoveryKey&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("recoverySecret", &NewRecoveryKey::recoverySecret),
                                         Wire::wireField("recoveryCopy", &NewRecoveryKey::recoveryCopy),
                                         Wire::wireField("recoveryKeyCopy", &NewRecoveryKey::recoveryKeyCopy)};
};

// The recovery key sealed under the account key, left with the service.
struct RecoveryKeyCopyRequest {
  SealedBytes recoveryKeyCopy;
  bool operator==(const RecoveryKeyCopyRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("recoveryKeyCopy", &RecoveryKeyCopyRequest::recoveryKeyCopy)};
};

// When the service made the recovery key's copies.
struct RecoveryKeyMade {
  std::chrono::system_clock::time_point recoveryKeyMadeAt;
  bool operator==(const RecoveryKeyMade&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("recoveryKeyMadeAt", &RecoveryKeyMade::recoveryKeyMadeAt)};
};

}  // namespace tallowmere
