/*
 * Turns the account calls' arguments into JSON request objects and their answer bodies back into
 * values. A writer packs its arguments into a request struct, or takes one ready-made, and hands
 * it to `fieldsObject`. A reader hands the body to `recordAnswer` and passes on its empty result
 * when it fails, in some cases unwrapping a single member first. No state is kept between calls.
 */
#include "core/Service/AccountWire.hpp"

#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

namespace {

// A key copy or sealed value inside an answer: `unreadable` when the object breaks the JSON rules,
// none also when its bytes do not convert.
template <typename Value>
std::optional<Value> accountWireRecord(const JSONObject& object, bool& unreadable) {
  Reader in(object);
  Value read;
  const bool converted = readAnswerFields(in, read);
  // Checked before `converted`, so that an object breaking the JSON rules raises the flag and is
  // not taken for a merely absent value. The flag is only ever set, not cleared: the caller must
  // start it as false, and may share it between several reads.
  if (in.failed()) {
    unreadable = true;
    return std::nullopt;
  }
  // The bytes did not convert: the half-filled value is dropped and `unreadable` stays as it was.
  if (!converted) return std::nullopt;
  return read;
}

}  // namespace

// Inside the body `copy` means the parameter, which hides the function; `sealed`, `device` and
// `email` do the same.
JSONValue copy(const KeyCopy& copy) { return fieldsObject(copy); }

std::optional<KeyCopy> keyCopy(const JSONObject& object, bool& unreadable) {
  return accountWireRecord<KeyCopy>(object, unreadable);
}

JSONValue sealed(const SealedBytes& sealed) { return fieldsObject(sealed); }

std::optional<SealedBytes> sealedBytes(const JSONObject& object, bool& unreadable) {
  return accountWireRecord<SealedBytes>(object, unreadable);
}

JSONValue device(const ServiceDevice& device) { return fieldsObject(device); }

JSONObject email(const std::string& email) { return fieldsObject(EmailRequest{email}); }

JSONObject challenge(const base::UUID& challengeID) { return fieldsObject(ChallengeRequest{challengeID}); }

JSONObject signUpComplete(const SignUpRequest& request) { return fieldsObject(request); }

JSONObject signIn(const std::string& email, const base::Bytes& signInSecret, const ServiceDevice& device) {
  return fieldsObject(SignInRequest{email, signInSecret, device});
}

JSONObject refresh(const std::string& refreshToken) { return fieldsObject(RefreshRequest{refreshToken}); }

// Reads the answer with the struct that `challenge` writes, so changing its fields changes both
// directions.
std::optional<base::UUID> challengeAnswer(base::ByteView body) {
  auto answer = recordAnswer<ChallengeRequest>(body);
  if (!answer) return std::nullopt;
  return answer->challengeID;
}

// The session sits inside a wrapper here, so the body is not read as a `ServiceSession` directly.
std::optional<ServiceSession> sessionAnswer(base::ByteView body) {
  auto answer = recordAnswer<SessionAnswer>(body);
  if (!answer) return std::nullopt;
  return answer->session;
}

std::optional<SignInParameters> paramsAnswer(base::ByteView body) { return recordAnswer<SignInParameters>(body); }

std::optional<SignedIn> signInAnswer(base::ByteView body) { return recordAnswer<SignedIn>(body); }

JSONObject keysPassword(const NewPassword& password, const std::optional<std::string>& recoveryToken,
                        const std::optional<base::Bytes>& currentSignInSecret) {
  // Filled by position, so the arguments must follow the struct's member order.
  return fieldsObject(PasswordRequest{password, recoveryToken, currentSignInSecret});
}

JSONObject recoveryOpen(const std::string& email, const base::Bytes& recoverySecret) {
  return fieldsObject(RecoveryOpenRequest{email, recoverySecret});
}

JSONObject recoveryComplete(const std::string& recoveryToken, const NewPassword& password,
                            const ServiceDevice& device) {
  return fieldsObject(RecoveryCompleteRequest{recoveryToken, password, device});
}

JSONObject resetComplete(const base::UUID& challengeID, const std::string& code, const base::Bytes& signInSecret,
                         const base::Bytes& salt, const KDFParameters& kdf) {
  // `signInSecret` and `salt` are both bytes, so swapping them would still compile.
  return fieldsObject(ResetCompleteRequest{challengeID, code, signInSecret, salt, kdf});
}

JSONObject passwordProof(const base::Bytes& currentSignInSecret) {
  return fieldsObject(PasswordProof{currentSignInSecret});
}

JSONObject accountDelete(const base::Bytes& currentSignInSecret, const std::vector<AccountDeletionSeal>& accountSeals,
                         const std::optional<std::string>& sealedAt) {
  // Both parts must be there, or both are dropped: two seals with no `sealedAt` go out as an empty
  // list and no moment, and so does a `sealedAt` with no seals. The test is for presence, so an
  // empty `sealedAt` text still counts as given.
  const bool sealed = !accountSeals.empty() && sealedAt;
  return fieldsObject(AccountDeleteRequest{currentSignInSecret,
                                           sealed ? accountSeals : std::vector<AccountDeletionSeal>{},
                                           sealed ? sealedAt : std::nullopt});
}

JSONObject keysRecovery(const NewRecoveryKey& recoveryKey) { return fieldsObject(recoveryKey); }

JSONObject keysRecoveryKeyCopy(const SealedBytes& recoveryKeyCopy) {
  return fieldsObject(RecoveryKeyCopyRequest{recoveryKeyCopy});
}

std::optional<ServiceKeys> keysAnswer(base::ByteView body) { return recordAnswer<ServiceKeys>(body); }

std::optional<RecoveryOpened> recoveryOpenAnswer(base::ByteView body) { return recordAnswer<RecoveryOpened>(body); }

std::optional<Moment> keysRecoveryAnswer(base::ByteView body) {
  // Unwraps the one member the caller needs; an answer that does not read gives none, not a
  // default moment.
  auto made = recordAnswer<RecoveryKeyMade>(body);
  if (!made) return std::nullopt;
  return made->recoveryKeyMadeAt;
}

}  // namespace tallowmere::Wire
