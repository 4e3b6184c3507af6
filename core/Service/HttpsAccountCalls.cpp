// The account's calls of HttpsServiceClient: sign-up, sign-in, keys, recovery and deletion.

#include "core/Service/AccountWire.hpp"
#include "core/Service/HttpsServiceClient.hpp"

namespace tallowmere {

ServiceResult<base::UUID> HttpsServiceClient::signUpStart(const std::string& email) {
  return call<base::UUID>("POST", "v1/sign-up/start", Wire::email(email), std::nullopt, Wire::challengeAnswer);
}

ServiceResult<base::UUID> HttpsServiceClient::signUpResend(const base::UUID& challengeID) {
  return call<base::UUID>("POST", "v1/sign-up/resend", Wire::challenge(challengeID), std::nullopt,
                          Wire::challengeAnswer);
}

ServiceResult<ServiceSession> HttpsServiceClient::signUpComplete(const SignUpRequest& request) {
  return call<ServiceSession>("POST", "v1/sign-up/complete", Wire::signUpComplete(request), std::nullopt,
                              Wire::sessionAnswer);
}

ServiceResult<SignInParameters> HttpsServiceClient::signInParameters(const std::string& email) {
  return call<SignInParameters>("POST", "v1/sign-in/params", Wire::email(email), std::nullopt, Wire::paramsAnswer);
}

ServiceResult<SignedIn> HttpsServiceClient::signIn(const std::string& email, const base::Bytes& signInSecret,
                                                   const ServiceDevice& device) {
  return call<SignedIn>("POST", "v1/sessions", Wire::signIn(email, signInSecret, device), std::nullopt,
                        Wire::signInAnswer);
}

ServiceResult<ServiceSession> HttpsServiceClient::refresh(const std::string& refreshToken) {
  return call<ServiceSession>("POST", "v1/sessions/refresh", Wire::refresh(refreshToken), std::nullopt,
                              Wire::sessionAnswer);
}

ServiceDone HttpsServiceClient::signOut(const std::string& accessToken) {
  return sendIgnoringAnswer("DELETE", "v1/sessions/current", std::nullopt, accessToken);
}

ServiceResult<ServiceKeys> HttpsServiceClient::keys(const std::string& accessToken) {
  return call<ServiceKeys>("GET", "v1/keys", std::nullopt, accessToken, Wire::keysAnswer);
}

ServiceDone HttpsServiceClient::replacePassword(const std::string& accessToken, const NewPassword& password,
                                                const std::optional<std::string>& recoveryToken,
                                                const std::optional<base::Bytes>& currentSignInSecret) {
  return sendIgnoringAnswer("PUT", "v1/keys/password",
                            Wire::keysPassword(password, recoveryToken, currentSignInSecret), accessToken);
}

ServiceResult<RecoveryOpened> HttpsServiceClient::recoveryOpen(const std::string& email,
                                                               const base::Bytes& recoverySecret) {
  return call<RecoveryOpened>("POST", "v1/recovery/open", Wire::recoveryOpen(email, recoverySecret), std::nullopt,
                              Wire::recoveryOpenAnswer);
}

ServiceResult<ServiceSession> HttpsServiceClient::recoveryComplete(const std::string& recoveryToken,
                                                                   const NewPassword& password,
                                                                   const ServiceDevice& device) {
  return call<ServiceSession>("POST", "v1/recovery/complete", Wire::recoveryComplete(recoveryToken, password, device),
                              std::nullopt, Wire::sessionAnswer);
}

ServiceResult<base::UUID> HttpsServiceClient::passwordResetStart(const std::string& email) {
  return call<base::UUID>("POST", "v1/password-reset/start", Wire::email(email), std::nullopt,
                          Wire::challengeAnswer);
}

ServiceDone HttpsServiceClient::passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                                      const base::Bytes& signInSecret, const base::Bytes& salt,
                                                      const KDFParameters& kdf) {
  return sendIgnoringAnswer("POST", "v1/password-reset/complete",
                            Wire::resetComplete(challengeID, code, signInSecret, salt, kdf), std::nullopt);
}

ServiceDone HttpsServiceClient::deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                                              const std::vector<AccountDeletionSeal>& accountSeals,
                                              const std::optional<std::string>& sealedAt) {
  return sendIgnoringAnswer("POST", "v1/account/delete",
                            Wire::accountDelete(currentSignInSecret, accountSeals, sealedAt), accessToken);
}

ServiceDone HttpsServiceClient::proveCurrentPassword(const std::string& accessToken,
                                                     const base::Bytes& currentSignInSecret) {
  return sendIgnoringAnswer("POST", "v1/account/password-proof", Wire::passwordProof(currentSignInSecret),
                            accessToken);
}

ServiceResult<ServiceMoment> HttpsServiceClient::replaceRecoveryKey(const std::string& accessToken,
                                                                    const NewRecoveryKey& recoveryKey) {
  return call<ServiceMoment>("PUT", "v1/keys/recovery", Wire::keysRecovery(recoveryKey), accessToken,
                             Wire::keysRecoveryAnswer);
}

ServiceDone HttpsServiceClient::storeRecoveryKeyCopy(const std::string& accessToken,
                                                     const SealedBytes& recoveryKeyCopy) {
  return sendIgnoringAnswer("POST", "v1/keys/recovery-key-copy", Wire::keysRecoveryKeyCopy(recoveryKeyCopy),
                            accessToken);
}

}  // namespace tallowmere
