#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceKeys.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere::Wire {

// The bodies of sign-up, sign-in, keys, recovery and deletion. Writers give the request object;
// readers give none when the answer does not read as the call expects.

// Shared forms. A key copy always writes "kdf" and "salt", null when absent (the one form that
// writes null). Reading a copy or a sealed value: `unreadable` is set when the object itself breaks
// the JSON rules; none is also given when a byte text is not base64url.
marlowgate::JSONValue copy(const KeyCopy& copy);
std::optional<KeyCopy> keyCopy(const marlowgate::JSONObject& object, bool& unreadable);
marlowgate::JSONValue sealed(const SealedBytes& sealed);
std::optional<SealedBytes> sealedBytes(const marlowgate::JSONObject& object, bool& unreadable);
marlowgate::JSONValue device(const ServiceDevice& device);

marlowgate::JSONObject email(const std::string& email);
marlowgate::JSONObject challenge(const base::UUID& challengeID);
marlowgate::JSONObject signUpComplete(const SignUpRequest& request);
marlowgate::JSONObject signIn(const std::string& email, const base::Bytes& signInSecret, const ServiceDevice& device);
marlowgate::JSONObject refresh(const std::string& refreshToken);

std::optional<base::UUID> challengeAnswer(base::ByteView body);
std::optional<ServiceSession> sessionAnswer(base::ByteView body);
std::optional<SignInParameters> paramsAnswer(base::ByteView body);
std::optional<SignedIn> signInAnswer(base::ByteView body);

marlowgate::JSONObject keysPassword(const NewPassword& password, const std::optional<std::string>& recoveryToken,
                                    const std::optional<base::Bytes>& currentSignInSecret);
marlowgate::JSONObject recoveryOpen(const std::string& email, const base::Bytes& recoverySecret);
marlowgate::JSONObject recoveryComplete(const std::string& recoveryToken, const NewPassword& password,
                                        const ServiceDevice& device);
marlowgate::JSONObject resetComplete(const base::UUID& challengeID, const std::string& code,
                                     const base::Bytes& signInSecret, const base::Bytes& salt,
                                     const KDFParameters& kdf);
marlowgate::JSONObject passwordProof(const base::Bytes& currentSignInSecret);
// The seals go only with a `sealedAt`, and only when there is at least one.
marlowgate::JSONObject accountDelete(const base::Bytes& currentSignInSecret,
                                     const std::vector<AccountDeletionSeal>& accountSeals,
                                     const std::optional<std::string>& sealedAt);
marlowgate::JSONObject keysRecovery(const NewRecoveryKey& recoveryKey);
marlowgate::JSONObject keysRecoveryKeyCopy(const SealedBytes& recoveryKeyCopy);

// A copy or a sealed value whose bytes do not read is left absent; the keys fail only when the
// object breaks the JSON rules.
std::optional<ServiceKeys> keysAnswer(base::ByteView body);
// Fails when the recovery copy does not read.
std::optional<RecoveryOpened> recoveryOpenAnswer(base::ByteView body);
std::optional<Moment> keysRecoveryAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
