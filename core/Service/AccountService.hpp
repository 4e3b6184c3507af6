/*
 * Declares the account calls as virtual methods with default bodies, so an implementation may
 * override some and leave the others to fail as unreachable. Results come back as values marked
 * `[[nodiscard]]`, so a caller that drops one gets a compiler warning. The flows chain through
 * what earlier calls return: a challenge identifier from a start call goes into the matching
 * completion, and tokens go into the later calls that ask for them.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Service/ServiceKeys.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceResult.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"

namespace tallowmere {

// The account on the service: sign-up, sign-in, refresh and sign-out, the sealed keys, the
// password and recovery key, recovery, and the account's deletion.
// Every call keeps `ServicePart`'s rules.
class AccountService : public ServicePart {
 public:
  // Sign-up, sign-in, refresh and sign-out.
  [[nodiscard]] virtual ServiceResult<base::UUID> signUpStart(const std::string& email);
  // Returns an identifier again, rather than a bare done as `signOut` does.
  [[nodiscard]] virtual ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID);
  [[nodiscard]] virtual ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request);
  [[nodiscard]] virtual ServiceResult<SignInParameters> signInParameters(const std::string& email);
  [[nodiscard]] virtual ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                                       const ServiceDevice& device);
  // Takes the refresh token, not the access token that `signOut` and `keys` take, and gives a
  // whole session back. Both are plain strings, so the compiler will not notice a mix-up.
  [[nodiscard]] virtual ServiceResult<ServiceSession> refresh(const std::string& refreshToken);
  [[nodiscard]] virtual ServiceDone signOut(const std::string& accessToken);

  // Keys, password, recovery and deletion.
  [[nodiscard]] virtual ServiceResult<ServiceKeys> keys(const std::string& accessToken);
  // Either optional may be absent, and the signature does not enforce which one a caller must
  // supply.
  [[nodiscard]] virtual ServiceDone replacePassword(const std::string& accessToken, const NewPassword& password,
                                                    const std::optional<std::string>& recoveryToken,
                                                    const std::optional<base::Bytes>& currentSignInSecret);
  [[nodiscard]] virtual ServiceResult<RecoveryOpened> recoveryOpen(const std::string& email,
                                                                   const base::Bytes& recoverySecret);
  [[nodiscard]] virtual ServiceResult<ServiceSession> recoveryComplete(const std::string& recoveryToken,
                                                                       const NewPassword& password,
                                                                       const ServiceDevice& device);
  [[nodiscard]] virtual ServiceResult<base::UUID> passwordResetStart(const std::string& email);
  // Needs no access token and, unlike `recoveryComplete`, gives no session back. `signInSecret`
  // and `salt` have the same type, so keep their order.
  [[nodiscard]] virtual ServiceDone passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                                          const base::Bytes& signInSecret, const base::Bytes& salt,
                                                          const KDFParameters& kdf);
  // `Wire::accountDelete` writes the seals and `sealedAt` together or not at all, so pass both or
  // neither.
  [[nodiscard]] virtual ServiceDone deleteAccount(const std::string& accessToken,
                                                  const base::Bytes& currentSignInSecret,
                                                  const std::vector<AccountDeletionSeal>& accountSeals,
                                                  const std::optional<std::string>& sealedAt);
  [[nodiscard]] virtual ServiceDone proveCurrentPassword(const std::string& accessToken,
                                                         const base::Bytes& currentSignInSecret);
  [[nodiscard]] virtual ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                                        const NewRecoveryKey& recoveryKey);
  [[nodiscard]] virtual ServiceDone storeRecoveryKeyCopy(const std::string& accessToken,
                                                         const SealedBytes& recoveryKeyCopy);

  // Short forms.
  [[nodiscard]] ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret) {
    // Calls the virtual form, so an override receives it with no seals and no moment. A derived
    // class that overrides the four-argument form hides this one by name, unless it adds a
    // using-declaration or is called through the base.
    return deleteAccount(accessToken, currentSignInSecret, {}, std::nullopt);
  }
};

}  // namespace tallowmere
