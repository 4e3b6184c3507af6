#include "core/Service/AccountWire.hpp"

#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

namespace {

JSONValue accountWireKdf(const KDFParameters& kdf) {
  auto value = marlowgate::toJSON(kdf);
  return value ? std::move(*value) : JSONValue();  // integers and a text always write
}

std::optional<KDFParameters> accountWireKdfOf(const JSONObject* object) {
  if (!object) return std::nullopt;
  auto read = marlowgate::fromJSON<KDFParameters>(JSONValue(*object));
  return read ? std::optional(*read) : std::nullopt;
}

std::optional<KeyCopyKind> accountWireCopyKind(std::string_view word) {
  if (word == "password") return KeyCopyKind::password;
  if (word == "recovery") return KeyCopyKind::recovery;
  if (word == "recoveryKey") return KeyCopyKind::recoveryKey;
  return std::nullopt;
}

// A key copy or sealed value inside an answer object, read by `read` (`keyCopy`, `sealedBytes`): a
// member of the wrong form fails `in`.
template <typename Value>
std::optional<Value> accountWireMember(Reader& in, std::string_view key,
                                       std::optional<Value> (*read)(const JSONObject&, bool&)) {
  auto* object = in.optionalObject(key);
  if (!object) return std::nullopt;
  bool unreadable = false;
  auto value = read(*object, unreadable);
  if (unreadable) in.fail();
  return value;
}

}  // namespace

JSONValue copy(const KeyCopy& copy) {
  return JSONObject{{"ciphertext", base64url(copy.ciphertext)},
                    {"nonce", base64url(copy.nonce)},
                    {"kdf", copy.kdf ? accountWireKdf(*copy.kdf) : JSONValue()},
                    {"salt", copy.salt ? JSONValue(base64url(*copy.salt)) : JSONValue()}};
}

std::optional<KeyCopy> keyCopy(const JSONObject& object, bool& unreadable) {
  Reader in(object);
  auto ciphertext = in.text("ciphertext");
  auto nonce = in.text("nonce");
  auto* kdfObject = in.optionalObject("kdf");
  auto salt = in.optionalText("salt");
  std::optional<KDFParameters> kdf;
  if (kdfObject && !(kdf = accountWireKdfOf(kdfObject))) in.fail();
  if (in.failed()) {
    unreadable = true;
    return std::nullopt;
  }
  KeyCopy read;
  auto ciphertextBytes = bytes(ciphertext);
  auto nonceBytes = bytes(nonce);
  if (!ciphertextBytes || !nonceBytes) return std::nullopt;
  read.ciphertext = std::move(*ciphertextBytes);
  read.nonce = std::move(*nonceBytes);
  read.kdf = kdf;
  if (salt) read.salt = bytes(*salt);  // an unreadable salt alone leaves the copy without one
  return read;
}

JSONValue sealed(const SealedBytes& sealed) { return fieldsObject(sealed); }

std::optional<SealedBytes> sealedBytes(const JSONObject& object, bool& unreadable) {
  Reader in(object);
  SealedBytes read;
  const bool converted = readAnswerFields(in, read);
  if (in.failed()) {
    unreadable = true;
    return std::nullopt;
  }
  if (!converted) return std::nullopt;
  return read;
}

JSONValue device(const ServiceDevice& device) { return fieldsObject(device); }

std::optional<ServiceSession> session(const JSONObject& object) {
  Reader in(object);
  ServiceSession read;
  const bool converted = readAnswerFields(in, read);
  (void)in.optionalText("refreshExpiresAt");  // read and not used
  if (in.failed() || !converted) return std::nullopt;
  return read;
}

JSONObject email(const std::string& email) { return {{"email", email}}; }

JSONObject challenge(const base::UUID& challengeID) { return {{"challengeId", idText(challengeID)}}; }

JSONObject signUpComplete(const SignUpRequest& request) {
  auto out = fieldsObject(request);
  out.emplace("kdf", accountWireKdf(request.kdf));
  out.emplace("keyCopies",
              JSONObject{{"password", copy(request.passwordCopy)}, {"recovery", copy(request.recoveryCopy)}});
  return out;
}

JSONObject signIn(const std::string& email, const base::Bytes& signInSecret, const ServiceDevice& device) {
  return fieldsObject(SignInRequest{email, signInSecret, device});
}

JSONObject refresh(const std::string& refreshToken) { return {{"refreshToken", refreshToken}}; }

std::optional<base::UUID> challengeAnswer(base::ByteView body) { return idAnswer(body, "challengeId"); }

std::optional<ServiceSession> sessionAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ServiceSession> {
    auto* inner = in.object("session");
    if (in.failed()) return std::nullopt;
    return session(*inner);
  });
}

std::optional<SignInParameters> paramsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<SignInParameters> {
    auto salt = in.text("passwordSalt");
    auto kdf = accountWireKdfOf(in.object("kdf"));
    if (in.failed() || !kdf) return std::nullopt;
    auto saltBytes = bytes(salt);
    if (!saltBytes) return std::nullopt;
    return SignInParameters{std::move(*saltBytes), *kdf};
  });
}

std::optional<SignedIn> signInAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<SignedIn> {
    auto* sessionObject = in.object("session");
    auto* accountObject = in.object("account");
    if (in.failed()) return std::nullopt;
    Reader account(*accountObject);
    auto accountID = account.text("id");
    SignedIn read;
    read.email = account.text("email");
    read.passwordCopyStale = account.flag("passwordCopyStale");
    if (account.failed()) return std::nullopt;
    auto readSession = session(*sessionObject);
    auto readID = id(accountID);
    if (!readSession || !readID) return std::nullopt;
    read.session = std::move(*readSession);
    read.accountID = *readID;
    return read;
  });
}

JSONObject keysPassword(const NewPassword& password, const std::optional<std::string>& recoveryToken,
                        const std::optional<base::Bytes>& currentSignInSecret) {
  JSONObject out{{"newSignInSecret", base64url(password.signInSecret)},
                 {"newPasswordSalt", base64url(password.salt)},
                 {"kdf", accountWireKdf(password.kdf)},
                 {"passwordCopy", copy(password.passwordCopy)}};
  putOptional(out, "recoveryToken", recoveryToken);
  putOptional(out, "currentSignInSecret", currentSignInSecret);
  return out;
}

JSONObject recoveryOpen(const std::string& email, const base::Bytes& recoverySecret) {
  return fieldsObject(RecoveryOpenRequest{email, recoverySecret});
}

JSONObject recoveryComplete(const std::string& recoveryToken, const NewPassword& password,
                            const ServiceDevice& device) {
  return {{"recoveryToken", recoveryToken},
          {"newSignInSecret", base64url(password.signInSecret)},
          {"newPasswordSalt", base64url(password.salt)},
          {"kdf", accountWireKdf(password.kdf)},
          {"passwordCopy", copy(password.passwordCopy)},
          {"device", Wire::device(device)}};
}

JSONObject resetComplete(const base::UUID& challengeID, const std::string& code, const base::Bytes& signInSecret,
                         const base::Bytes& salt, const KDFParameters& kdf) {
  return {{"challengeId", idText(challengeID)},
          {"code", code},
          {"newSignInSecret", base64url(signInSecret)},
          {"newPasswordSalt", base64url(salt)},
          {"kdf", accountWireKdf(kdf)}};
}

JSONObject passwordProof(const base::Bytes& currentSignInSecret) {
  return {{"currentSignInSecret", base64url(currentSignInSecret)}};
}

JSONObject accountDelete(const base::Bytes& currentSignInSecret, const std::vector<AccountDeletionSeal>& accountSeals,
                         const std::optional<std::string>& sealedAt) {
  JSONObject out{{"currentSignInSecret", base64url(currentSignInSecret)}};
  if (!accountSeals.empty() && sealedAt) {
    out.emplace("accountSeals", fieldsArray(accountSeals));
    out.emplace("sealedAt", *sealedAt);
  }
  return out;
}

JSONObject keysRecovery(const NewRecoveryKey& recoveryKey) {
  return {{"recoverySecret", base64url(recoveryKey.recoverySecret)},
          {"recoveryCopy", copy(recoveryKey.recoveryCopy)},
          {"recoveryKeyCopy", sealed(recoveryKey.recoveryKeyCopy)}};
}

JSONObject keysRecoveryKeyCopy(const SealedBytes& recoveryKeyCopy) {
  return {{"recoveryKeyCopy", sealed(recoveryKeyCopy)}};
}

std::optional<ServiceKeys> keysAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ServiceKeys> {
    ServiceKeys keys;
    keys.passwordCopy = accountWireMember(in, "passwordCopy", keyCopy);
    keys.recoveryCopy = accountWireMember(in, "recoveryCopy", keyCopy);
    keys.publicKey = in.optionalBytes("publicKey");
    keys.privateKeyCopy = accountWireMember(in, "privateKeyCopy", sealedBytes);
    keys.passwordCopyStale = in.flag("passwordCopyStale");
    keys.recoveryKeyCopy = accountWireMember(in, "recoveryKeyCopy", sealedBytes);
    keys.recoveryKeyMadeAt = in.optionalMoment("recoveryKeyMadeAt");
    if (auto* copies = in.optionalArray("copies")) {
      keys.copies.emplace();
      for (const auto& word : *copies) {
        if (!word.string()) {
          in.fail();
          break;
        }
        if (auto kind = accountWireCopyKind(*word.string())) keys.copies->push_back(*kind);
      }
    }
    if (in.failed()) return std::nullopt;
    return keys;
  });
}

std::optional<RecoveryOpened> recoveryOpenAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<RecoveryOpened> {
    auto* copyObject = in.object("recoveryCopy");
    auto token = in.text("recoveryToken");
    if (in.failed()) return std::nullopt;
    bool unreadable = false;
    auto recoveryCopy = keyCopy(*copyObject, unreadable);
    if (!recoveryCopy) return std::nullopt;
    return RecoveryOpened{std::move(*recoveryCopy), std::move(token)};
  });
}

std::optional<Moment> keysRecoveryAnswer(base::ByteView body) { return momentAnswer(body, "recoveryKeyMadeAt"); }

}  // namespace tallowmere::Wire
