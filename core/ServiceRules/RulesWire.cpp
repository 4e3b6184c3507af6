#include "core/ServiceRules/RulesWire.hpp"

#include "base/EnumText.hpp"

#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

namespace {

// The members of one request object, read by the service's rules; any member that does not read
// fails the whole body.
class RulesWireIn {
 public:
  explicit RulesWireIn(const JSONObject& object) : in_(object) {}

  std::string text(std::string_view key) { return in_.text(key); }
  // An address the service could mail: anything else fails the body before any rule sees it.
  std::string email(std::string_view key) {
    std::string read = in_.text(key);
    if (!plausibleEmail(read)) in_.fail();
    return read;
  }
  std::optional<std::string> optionalText(std::string_view key) { return in_.optionalText(key); }
  bool flag(std::string_view key) { return in_.flag(key); }

  base::Bytes bytes(std::string_view key) { return readBytes(in_, in_.text(key)); }
  std::optional<base::Bytes> optionalBytes(std::string_view key) { return readOptionalBytes(in_, key); }
  base::UUID id(std::string_view key) { return readID(in_, key); }
  std::optional<base::UUID> optionalID(std::string_view key) {
    auto text = in_.optionalText(key);
    if (!text) return std::nullopt;
    return idOf(*text);
  }
  KDFParameters kdf(std::string_view key) {
    const JSONObject* object = in_.object(key);
    if (!object) return {};
    auto read = marlowgate::fromJSON<KDFParameters>(JSONValue(*object));
    if (!read) in_.fail();
    return read.value_or(KDFParameters{});
  }
  KeyCopy copy(std::string_view key) { return copyOf(in_.object(key)); }
  KeyCopy copyOf(const JSONObject* object) { return readObject(object, Wire::keyCopy); }
  SealedBytes sealed(std::string_view key) { return readObject(in_.object(key), Wire::sealedBytes); }
  ServiceDevice device(std::string_view key) {
    const JSONObject* object = in_.object(key);
    if (!object) return {};
    Wire::Reader inner(*object);
    ServiceDevice read;
    Wire::readRequestFields(inner, read);
    if (inner.failed()) in_.fail();
    return read;
  }
  NewPassword newPassword() {
    return NewPassword{bytes("newSignInSecret"), bytes("newPasswordSalt"), kdf("kdf"), copy("passwordCopy")};
  }
  const JSONObject* object(std::string_view key) { return in_.object(key); }
  const JSONArray* array(std::string_view key) { return in_.array(key); }
  const JSONArray* optionalArray(std::string_view key) { return in_.optionalArray(key); }

  void fail() { in_.fail(); }
  bool failed() const { return in_.failed(); }
  // For the members a body lists (`Wire::readRequestFields`).
  Wire::Reader& reader() { return in_; }

 private:
  base::UUID idOf(const std::string& text) {
    auto read = Wire::id(text);
    if (!read) in_.fail();
    return read.value_or(base::UUID{});
  }
  // A key copy or sealed value read by `read` (`Wire::keyCopy`, `Wire::sealedBytes`): one that
  // does not read fails the body.
  template <typename Value>
  Value readObject(const JSONObject* object, std::optional<Value> (*read)(const JSONObject&, bool&)) {
    if (!object) return {};
    bool unreadable = false;
    auto value = read(*object, unreadable);
    if (!value) in_.fail();
    return value.value_or(Value{});
  }

  Wire::Reader in_;
};

// Reads the body as one object with `read`; none when it is not one or a member fails.
template <typename Read>
auto rulesWireRead(base::ByteView body, Read read) {
  return readBody<RulesWireIn>(body, read);
}

JSONValue rulesWireSession(const ServiceSession& session) { return Wire::fieldsObject(session); }

// The answer's words for the copies: the stored word of the recovery-key copy differs.
std::string rulesWireCopyWord(KeyCopyKind kind) {
  switch (kind) {
    case KeyCopyKind::password:
      return "password";
    case KeyCopyKind::recovery:
      return "recovery";
    case KeyCopyKind::recoveryKey:
      return "recoveryKey";
  }
  return "";
}

}  // namespace

std::optional<std::string> emailOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.email("email"); });
}

std::optional<base::UUID> challengeOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.id("challengeId"); });
}

std::optional<SignUpRequest> signUpCompleteOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    SignUpRequest read;
    Wire::readRequestFields(in.reader(), read);
    read.kdf = in.kdf("kdf");
    if (const JSONObject* copies = in.object("keyCopies")) {
      Wire::Reader keyCopies(*copies);
      read.passwordCopy = in.copyOf(keyCopies.object("password"));
      read.recoveryCopy = in.copyOf(keyCopies.object("recovery"));
      if (keyCopies.failed()) in.fail();
    }
    return read;
  });
}

namespace {

// A request whose address the service could not mail is refused before any rule sees it.
template <typename Request>
std::optional<Request> withPlausibleEmail(std::optional<Request> request) {
  if (request && !plausibleEmail(request->email)) return std::nullopt;
  return request;
}

}  // namespace

std::optional<SignInRequest> signInOf(base::ByteView body) {
  return withPlausibleEmail(requestRecord<SignInRequest>(body));
}

std::optional<std::string> refreshOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.text("refreshToken"); });
}

std::optional<PasswordRequest> keysPasswordOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    PasswordRequest read;
    read.password = in.newPassword();
    read.recoveryToken = in.optionalText("recoveryToken");
    read.currentSignInSecret = in.optionalBytes("currentSignInSecret");
    return read;
  });
}

std::optional<RecoveryOpenRequest> recoveryOpenOf(base::ByteView body) {
  return withPlausibleEmail(requestRecord<RecoveryOpenRequest>(body));
}

std::optional<RecoveryCompleteRequest> recoveryCompleteOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    RecoveryCompleteRequest read;
    read.recoveryToken = in.text("recoveryToken");
    read.password = in.newPassword();
    read.device = in.device("device");
    return read;
  });
}

std::optional<ResetCompleteRequest> resetCompleteOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    ResetCompleteRequest read;
    read.challengeID = in.id("challengeId");
    read.code = in.text("code");
    read.signInSecret = in.bytes("newSignInSecret");
    read.salt = in.bytes("newPasswordSalt");
    read.kdf = in.kdf("kdf");
    return read;
  });
}

std::optional<base::Bytes> passwordProofOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.bytes("currentSignInSecret"); });
}

std::optional<DeleteRequest> accountDeleteOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    DeleteRequest read;
    read.currentSignInSecret = in.bytes("currentSignInSecret");
    read.sealedAt = in.optionalText("sealedAt");
    if (const JSONArray* seals = in.optionalArray("accountSeals")) {
      for (const auto& value : *seals) {
        if (!value.object()) {
          in.fail();
          break;
        }
        Wire::Reader one(*value.object());
        AccountDeletionSeal seal;
        Wire::readRequestFields(one, seal);
        if (one.failed()) in.fail();
        read.accountSeals.push_back(std::move(seal));
      }
    }
    return read;
  });
}

std::optional<NewRecoveryKey> keysRecoveryOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    return NewRecoveryKey{in.bytes("recoverySecret"), in.copy("recoveryCopy"), in.sealed("recoveryKeyCopy")};
  });
}

std::optional<SealedBytes> keysRecoveryKeyCopyOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.sealed("recoveryKeyCopy"); });
}

std::optional<bool> accountSettingsOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.flag("usageReporting"); });
}

std::optional<EventBatch> eventsOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    EventBatch read;
    auto sentAt = Wire::moment(in.text("sentAt"));
    if (!sentAt) in.fail();
    read.sentAt = sentAt.value_or(EventBatch{}.sentAt);
    if (const JSONArray* events = in.array("events")) {
      for (const auto& event : *events) {
        if (!event.object()) {
          in.fail();
          break;
        }
        read.events.push_back(*event.object());
      }
    }
    return read;
  });
}

std::optional<CrashReport> diagnosticsOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) {
    const JSONObject* report = in.object("report");
    if (!report) return CrashReport{};
    auto read = marlowgate::fromJSON<CrashReport>(JSONValue(*report));
    if (!read) in.fail();
    return read.value_or(CrashReport{});
  });
}

JSONObject challengeAnswer(const base::UUID& challengeID) { return Wire::challenge(challengeID); }

JSONObject sessionAnswer(const ServiceSession& session) { return {{"session", rulesWireSession(session)}}; }

JSONObject paramsAnswer(const SignInParameters& parameters) {
  auto kdf = marlowgate::toJSON(parameters.kdf);
  return {{"passwordSalt", Wire::base64url(parameters.salt)}, {"kdf", kdf ? std::move(*kdf) : JSONValue()}};
}

JSONObject signInAnswer(const SignedIn& signedIn) {
  return {{"session", rulesWireSession(signedIn.session)},
          {"account", JSONObject{{"id", Wire::idText(signedIn.accountID)},
                                 {"email", signedIn.email},
                                 {"passwordCopyStale", signedIn.passwordCopyStale}}}};
}

JSONObject keysAnswer(const ServiceKeys& keys) {
  JSONObject out{{"passwordCopyStale", keys.passwordCopyStale}};
  if (keys.passwordCopy) out.emplace("passwordCopy", Wire::copy(*keys.passwordCopy));
  if (keys.recoveryCopy) out.emplace("recoveryCopy", Wire::copy(*keys.recoveryCopy));
  Wire::putOptional(out, "publicKey", keys.publicKey);
  if (keys.privateKeyCopy) out.emplace("privateKeyCopy", Wire::sealed(*keys.privateKeyCopy));
  if (keys.recoveryKeyCopy) out.emplace("recoveryKeyCopy", Wire::sealed(*keys.recoveryKeyCopy));
  Wire::putOptional(out, "recoveryKeyMadeAt", keys.recoveryKeyMadeAt);
  if (keys.copies) {
    JSONArray words;
    for (auto kind : *keys.copies) words.emplace_back(rulesWireCopyWord(kind));
    out.emplace("copies", std::move(words));
  }
  return out;
}

JSONObject recoveryOpenAnswer(const RecoveryOpened& opened) {
  return {{"recoveryCopy", Wire::copy(opened.recoveryCopy)}, {"recoveryToken", opened.recoveryToken}};
}

JSONObject keysRecoveryAnswer(std::chrono::system_clock::time_point madeAt) {
  return {{"recoveryKeyMadeAt", Wire::momentText(madeAt)}};
}

JSONObject accountSettingsAnswer(bool usageReporting) { return {{"usageReporting", usageReporting}}; }

JSONObject eventsAnswer(const EventsAnswer& answer) {
  JSONArray accepted;
  for (const auto& id : answer.accepted) accepted.emplace_back(Wire::idText(id));
  JSONArray rejected;
  for (const auto& event : answer.rejected)
    rejected.emplace_back(JSONObject{{"eventID", Wire::idText(event.eventID)}, {"reason", event.reason}});
  JSONObject out{{"accepted", std::move(accepted)}, {"rejected", std::move(rejected)}};
  Wire::putOptional(out, "usageReporting", answer.usageReporting);
  return out;
}

JSONObject diagnosticsAnswer(const DiagnosticsAnswer& answer) { return Wire::fieldsObject(answer); }

JSONObject allowanceAnswer(const TranscriptionAllowanceAnswer& answer) { return Wire::fieldsObject(answer); }

std::optional<ApprovalRequestBody> approvalRequestOf(base::ByteView body) {
  return requestRecord<ApprovalRequestBody>(body);
}

std::optional<ApprovalOffer> approvalOfferOf(base::ByteView body) { return requestRecord<ApprovalOffer>(body); }

std::optional<base::Bytes> approvalProveOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.bytes("srpM1"); });
}

std::optional<base::Bytes> approvalRetryOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.bytes("srpA"); });
}

std::optional<ApprovalGrant> approvalApproveOf(base::ByteView body) { return requestRecord<ApprovalGrant>(body); }

std::optional<ApprovalEndReason> approvalEndOf(base::ByteView body) {
  auto reason = rulesWireRead(body, [](RulesWireIn& in) { return in.text("reason"); });
  if (!reason) return std::nullopt;
  return base::fromText<ApprovalEndReason>(*reason);
}

std::optional<HandoverRequest> handoverMakeOf(base::ByteView body) { return requestRecord<HandoverRequest>(body); }

JSONObject approvalTicketAnswer(const ApprovalTicket& ticket) { return Wire::fieldsObject(ticket); }

JSONObject pendingAnswer(const std::vector<PendingApproval>& pending) {
  return {{"requests", Wire::fieldsArray(pending)}};
}

JSONObject approvalAnswer(const ApprovalStatus& status) {
  auto out = Wire::fieldsObject(status);
  if (status.offer) {
    out.emplace("salt", Wire::base64url(status.offer->salt));
    out.emplace("srpB", Wire::base64url(status.offer->srpB));
    out.emplace("approverPublicKey", Wire::base64url(status.offer->publicKey));
  }
  if (status.session) out.emplace("session", rulesWireSession(*status.session));
  if (status.accountID && status.email)
    out.emplace("account", JSONObject{{"id", Wire::idText(*status.accountID)}, {"email", *status.email}});
  return out;
}

JSONObject wrongCodesAnswer(std::int64_t wrongCodes) { return {{"wrongCodes", wrongCodes}}; }

JSONObject devicesAnswer(const std::vector<AccountDevice>& devices) {
  return {{"devices", Wire::fieldsArray(devices)}};
}

JSONObject handoverAnswer(const std::string& code, std::chrono::system_clock::time_point expiresAt) {
  return {{"code", code}, {"expiresAt", Wire::momentText(expiresAt)}};
}

}  // namespace tallowmere::RulesWire
