#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <tuple>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/KeyCopyWireFields.hpp"
#include "core/Service/SealedBytesWireFields.hpp"
#include "core/Service/WireFields.hpp"

namespace tallowmere {

// The tokens of a signed-in device as the service issued them.
struct ServiceSession {
  std::string accessToken;
  std::chrono::system_clock::time_point accessExpiresAt;
  std::string refreshToken;
  base::UUID deviceID;

  bool operator==(const ServiceSession&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("accessToken", &ServiceSession::accessToken),
                                         Wire::wireField("accessExpiresAt", &ServiceSession::accessExpiresAt),
                                         Wire::wireField("refreshToken", &ServiceSession::refreshToken),
                                         Wire::wireField("deviceId", &ServiceSession::deviceID)};
};

// How this computer describes itself at sign-up, sign-in, recovery and device approval.
struct ServiceDevice {
  base::UUID id;
  std::string kind;  // "linux"
  std::optional<base::UUID> localUserID;
  std::optional<base::UUID> installID;
  std::optional<std::string> model;

  bool operator==(const ServiceDevice&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("id", &ServiceDevice::id), Wire::wireField("kind", &ServiceDevice::kind),
      Wire::wireField("localUserId", &ServiceDevice::localUserID),
      Wire::wireField("installId", &ServiceDevice::installID), Wire::wireField("model", &ServiceDevice::model)};
};

// Everything a new account puts on the service when its sign-up completes.
struct SignUpRequest {
  base::UUID challengeID;
  std::string code;
  base::UUID accountID;
  base::Bytes passwordSalt;
  KDFParameters kdf;
  base::Bytes signInSecret;
  KeyCopy passwordCopy;
  KeyCopy recoveryCopy;
  base::Bytes recoverySecret;
  base::Bytes publicKey;
  SealedBytes privateKeyCopy;
  ServiceDevice device;
  std::optional<SealedBytes> recoveryKeyCopy;  // when the person lets the service hold the recovery key

  bool operator==(const SignUpRequest&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("challengeId", &SignUpRequest::challengeID),
      Wire::wireField("code", &SignUpRequest::code),
      Wire::wireField("accountId", &SignUpRequest::accountID),
      Wire::wireField("passwordSalt", &SignUpRequest::passwordSalt),
      Wire::wireField("kdf", &SignUpRequest::kdf),
      Wire::wireGroup("keyCopies", Wire::wireField("password", &SignUpRequest::passwordCopy),
                      Wire::wireField("recovery", &SignUpRequest::recoveryCopy)),
      Wire::wireField("signInSecret", &SignUpRequest::signInSecret),
      Wire::wireField("recoverySecret", &SignUpRequest::recoverySecret),
      Wire::wireField("publicKey", &SignUpRequest::publicKey),
      Wire::wireField("privateKeyCopy", &SignUpRequest::privateKeyCopy),
      Wire::wireField("device", &SignUpRequest::device),
      Wire::wireField("recoveryKeyCopy", &SignUpRequest::recoveryKeyCopy)};
};

// What a computer sends to sign in.
struct SignInRequest {
  std::string email;
  base::Bytes signInSecret;
  ServiceDevice device;

  bool operator==(const SignInRequest&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("email", &SignInRequest::email),
                                         Wire::wireField("signInSecret", &SignInRequest::signInSecret),
                                         Wire::wireField("device", &SignInRequest::device)};
};

// How an account's password is stretched, as the service gives it before sign-in.
struct SignInParameters {
  base::Bytes salt;
  KDFParameters kdf;
  bool operator==(const SignInParameters&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("passwordSalt", &SignInParameters::salt),
                                         Wire::wireField("kdf", &SignInParameters::kdf)};
};

// A completed sign-in: the session and the account as the service keeps it.
struct SignedIn {
  ServiceSession session;
  base::UUID accountID;
  std::string email;  // the service's form of the address, not necessarily the one typed
  bool passwordCopyStale = false;
  bool operator==(const SignedIn&) const = default;

  static constexpr std::tuple wireFields{
      Wire::wireField("session", &SignedIn::session),
      Wire::wireGroup("account", Wire::wireField("id", &SignedIn::accountID),
                      Wire::wireField("email", &SignedIn::email),
                      Wire::wireField("passwordCopyStale", &SignedIn::passwordCopyStale))};
};

// The first step of recovery: the account key sealed under the recovery key, and the token that
// lets the recovery complete.
struct RecoveryOpened {
  KeyCopy recoveryCopy;
  std::string recoveryToken;
  bool operator==(const RecoveryOpened&) const = default;

  static constexpr std::tuple wireFields{Wire::wireField("recoveryCopy", &RecoveryOpened::recoveryCopy),
                                         Wire::wireField("recoveryToken", &RecoveryOpened::recoveryToken)};
};

// The one-member bodies of the account's calls: an address to send a code to, the challenge the
// code belongs to, a refresh of a session, and a session given.
struct EmailRequest {
  std::string email;
  bool operator==(const EmailRequest&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("email", &EmailRequest::email)};
};

struct ChallengeRequest {
  base::UUID challengeID;
  bool operator==(const ChallengeRequest&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("challengeId", &ChallengeRequest::challengeID)};
};

struct RefreshRequest {
  std::string refreshToken;
  bool operator==(const RefreshRequest&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("refreshToken", &RefreshRequest::refreshToken)};
};

struct SessionAnswer {
  ServiceSession session;
  bool operator==(const SessionAnswer&) const = default;
  static constexpr std::tuple wireFields{Wire::wireField("session", &SessionAnswer::session)};
};

}  // namespace tallowmere
