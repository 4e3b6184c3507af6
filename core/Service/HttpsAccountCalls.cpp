// The account's calls of the HTTPS client: sign-up, sign-in, keys, recovery and deletion.

#include "core/Service/HttpsAccountCalls.hpp"
#include "core/Service/AccountWire.hpp"

namespace tallowmere {

// No access token goes along, since there is no session yet. The id returned is what
// `signUpResend` takes to name this attempt.
ServiceResult<base::UUID> HttpsAccountCalls::signUpStart(const std::string& email) {
  return https_.call<base::UUID>("POST", "v1/sign-up/start", Wire::email(email), std::nullopt, Wire::challengeAnswer);
}

// The answer is read as a challenge id again, so the caller gets the id from this answer and need
// not assume that the earlier one still holds.
ServiceResult<base::UUID> HttpsAccountCalls::signUpResend(const base::UUID& challengeID) {
  return https_.call<base::UUID>("POST", "v1/sign-up/resend", Wire::challenge(challengeID), std::nullopt,
                                 Wire::challengeAnswer);
}

// The answer reads as a full session, so a completed sign-up needs no separate `signIn`.
ServiceResult<ServiceSession> HttpsAccountCalls::signUpComplete(const SignUpRequest& request) {
  return https_.call<ServiceSession>("POST", "v1/sign-up/complete", Wire::signUpComplete(request), std::nullopt,
                                     Wire::sessionAnswer);
}

// Asked with the e-mail alone, before any secret is sent.
ServiceResult<SignInParameters> HttpsAccountCalls::signInParameters(const std::string& email) {
  return https_.call<SignInParameters>("POST", "v1/sign-in/params", Wire::email(email), std::nullopt,
                                       Wire::paramsAnswer);
}

// The secret must arrive ready for sending: nothing is derived from a password here.
ServiceResult<SignedIn> HttpsAccountCalls::signIn(const std::string& email, const base::Bytes& signInSecret,
                                                  const ServiceDevice& device) {
  return https_.call<SignedIn>("POST", "v1/sessions", Wire::signIn(email, signInSecret, device), std::nullopt,
                               Wire::signInAnswer);
}

// The refresh token travels in the body and the access token is left out, so the call does not
// depend on an access token that may have run out.
ServiceResult<ServiceSession> HttpsAccountCalls::refresh(const std::string& refreshToken) {
  return https_.call<ServiceSession>("POST", "v1/sessions/refresh", Wire::refresh(refreshToken), std::nullopt,
                                     Wire::sessionAnswer);
}

// There is no body: the path says "current", so the access token alone tells which session ends.
ServiceDone HttpsAccountCalls::signOut(const std::string& accessToken) {
  return https_.sendIgnoringAnswer("DELETE", "v1/sessions/current", std::nullopt, accessToken);
}

ServiceResult<ServiceKeys> HttpsAccountCalls::keys(const std::string& accessToken) {
  return https_.call<ServiceKeys>("GET", "v1/keys", std::nullopt, accessToken, Wire::keysAnswer);
}

// The recovery token and the current sign-in secret are both optional and passed on as given. This
// method does not check that either is present, so a caller that leaves out both learns the result
// only from the service.
ServiceDone HttpsAccountCalls::replacePassword(const std::string& accessToken, const NewPassword& password,
                                               const std::optional<std::string>& recoveryToken,
                                               const std::optional<base::Bytes>& currentSignInSecret) {
  return https_.sendIgnoringAnswer("PUT", "v1/keys/password",
                                   Wire::keysPassword(password, recoveryToken, currentSignInSecret), accessToken);
}

// Works without a session: the e-mail and the recovery secret stand in for an access token.
ServiceResult<RecoveryOpened> HttpsAccountCalls::recoveryOpen(const std::string& email,
                                                              const base::Bytes& recoverySecret) {
  return https_.call<RecoveryOpened>("POST", "v1/recovery/open", Wire::recoveryOpen(email, recoverySecret),
                                     std::nullopt, Wire::recoveryOpenAnswer);
}

// The recovery token goes in the body, not in the access token's place. One request both sets the
// new password and returns a session for `device`.
ServiceResult<ServiceSession> HttpsAccountCalls::recoveryComplete(const std::string& recoveryToken,
                                                                  const NewPassword& password,
                                                                  const ServiceDevice& device) {
  return https_.call<ServiceSession>("POST", "v1/recovery/complete",
                                     Wire::recoveryComplete(recoveryToken, password, device), std::nullopt,
                                     Wire::sessionAnswer);
}

// Sends the same e-mail body as `signUpStart` and reads the same kind of answer; only the path
// differs. Keep the id for `passwordResetComplete`.
ServiceResult<base::UUID> HttpsAccountCalls::passwordResetStart(const std::string& email) {
  return https_.call<base::UUID>("POST", "v1/password-reset/start", Wire::email(email), std::nullopt,
                                 Wire::challengeAnswer);
}

// Unlike `recoveryComplete`, this gives back no session, so a caller who wants one has to sign in
// afterwards. `signInSecret` and `salt` are both plain bytes, and a swap would not be caught by
// the compiler.
ServiceDone HttpsAccountCalls::passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                                     const base::Bytes& signInSecret, const base::Bytes& salt,
                                                     const KDFParameters& kdf) {
  return https_.sendIgnoringAnswer("POST", "v1/password-reset/complete",
                                   Wire::resetComplete(challengeID, code, signInSecret, salt, kdf), std::nullopt);
}

// A POST to its own path, with a body that carries the current sign-in secret next to the seals.
// The access token alone is therefore not all that the request offers as proof.
ServiceDone HttpsAccountCalls::deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                                             const std::vector<AccountDeletionSeal>& accountSeals,
                                             const std::optional<std::string>& sealedAt) {
  return https_.sendIgnoringAnswer("POST", "v1/account/delete",
                                   Wire::accountDelete(currentSignInSecret, accountSeals, sealedAt), accessToken);
}

// Success or an error is the whole result; no new token comes back for later calls to use.
ServiceDone HttpsAccountCalls::proveCurrentPassword(const std::string& accessToken,
                                                    const base::Bytes& currentSignInSecret) {
  return https_.sendIgnoringAnswer("POST", "v1/account/password-proof", Wire::passwordProof(currentSignInSecret),
                                   accessToken);
}

// The answer is read here, unlike in `replacePassword`, because the caller needs the moment it
// contains.
ServiceResult<ServiceMoment> HttpsAccountCalls::replaceRecoveryKey(const std::string& accessToken,
                                                                   const NewRecoveryKey& recoveryKey) {
  return https_.call<ServiceMoment>("PUT", "v1/keys/recovery", Wire::keysRecovery(recoveryKey), accessToken,
                                    Wire::keysRecoveryAnswer);
}

// Sends only the sealed copy. It is a request separate from `replaceRecoveryKey`, so one can
// succeed while the other fails.
ServiceDone HttpsAccountCalls::storeRecoveryKeyCopy(const std::string& accessToken,
                                                    const SealedBytes& recoveryKeyCopy) {
  return https_.sendIgnoringAnswer("POST", "v1/keys/recovery-key-copy", Wire::keysRecoveryKeyCopy(recoveryKeyCopy),
                                   accessToken);
}

}  // namespace tallowmere
