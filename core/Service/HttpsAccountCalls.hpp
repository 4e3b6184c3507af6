/*
 * Offers the account calls as overrides of `AccountService`, so callers can work with that
 * interface and know nothing of HTTPS. The object keeps no session or token: what a call needs
 * comes in as an argument. Whatever links two calls, like the challenge id that `signUpStart`
 * returns and `signUpResend` takes, is the caller's to keep.
 */
#pragma once

#include "core/Service/AccountService.hpp"
#include "core/Service/HttpsRequests.hpp"

namespace tallowmere {

// The HTTPS calls of the account: sign-up, sign-in, keys, password, recovery and deletion, one request each through the
// client's shared request step.
class HttpsAccountCalls final : public AccountService {
 public:
  // Keeps a reference and takes no ownership: `https` must outlive this object.
  explicit HttpsAccountCalls(HttpsRequests& https) : https_(https) {}

  using AccountService::deleteAccount;

  ServiceResult<base::UUID> signUpStart(const std::string& email) override;
  ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID) override;
  ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request) override;
  ServiceResult<SignInParameters> signInParameters(const std::string& email) override;
  ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                 const ServiceDevice& device) override;
  ServiceResult<ServiceSession> refresh(const std::string& refreshToken) override;
  ServiceDone signOut(const std::string& accessToken) override;
  ServiceResult<ServiceKeys> keys(const std::string& accessToken) override;
  ServiceDone replacePassword(const std::string& accessToken, const NewPassword& password,
                              const std::optional<std::string>& recoveryToken,
                              const std::optional<base::Bytes>& currentSignInSecret) override;
  ServiceResult<RecoveryOpened> recoveryOpen(const std::string& email, const base::Bytes& recoverySecret) override;
  ServiceResult<ServiceSession> recoveryComplete(const std::string& recoveryToken, const NewPassword& password,
                                                 const ServiceDevice& device) override;
  ServiceResult<base::UUID> passwordResetStart(const std::string& email) override;
  ServiceDone passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                    const base::Bytes& signInSecret, const base::Bytes& salt,
                                    const KDFParameters& kdf) override;
  // Declaring this override would hide the base's other overloads of the same name, which is why
  // the using-declaration above brings them back. Without it, a call through this class would find
  // only this form.
  ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                            const std::vector<AccountDeletionSeal>& accountSeals,
                            const std::optional<std::string>& sealedAt) override;
  ServiceDone proveCurrentPassword(const std::string& accessToken, const base::Bytes& currentSignInSecret) override;
  ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                  const NewRecoveryKey& recoveryKey) override;
  ServiceDone storeRecoveryKeyCopy(const std::string& accessToken, const SealedBytes& recoveryKeyCopy) override;

 private:
  // The only member. Being a reference, it cannot be pointed at another client later, and it rules
  // out assigning one of these objects to another.
  HttpsRequests& https_;
};

}  // namespace tallowmere
