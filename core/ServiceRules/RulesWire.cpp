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
  Wire::Reader in_;
};

// Reads the body as one object with `read`; none when it is not one or a member fails.
template <typename Read>
auto rulesWireRead(base::ByteView body, Read read) {
  return readBody<RulesWireIn>(body, read);
}

JSONValue rulesWireSession(const ServiceSession& session) { return Wire::fieldsObject(session); }

}  // namespace

std::optional<std::string> emailOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.email("email"); });
}

std::optional<base::UUID> challengeOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.id("challengeId"); });
}

std::optional<SignUpRequest> signUpCompleteOf(base::ByteView body) { return requestRecord<SignUpRequest>(body); }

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

std::optional<PasswordRequest> keysPasswordOf(base::ByteView body) { return requestRecord<PasswordRequest>(body); }

std::optional<RecoveryOpenRequest> recoveryOpenOf(base::ByteView body) {
  return withPlausibleEmail(requestRecord<RecoveryOpenRequest>(body));
}

std::optional<RecoveryCompleteRequest> recoveryCompleteOf(base::ByteView body) {
  return requestRecord<RecoveryCompleteRequest>(body);
}

std::optional<ResetCompleteRequest> resetCompleteOf(base::ByteView body) {
  return requestRecord<ResetCompleteRequest>(body);
}

std::optional<base::Bytes> passwordProofOf(base::ByteView body) {
  auto proof = requestRecord<PasswordProof>(body);
  if (!proof) return std::nullopt;
  return proof->currentSignInSecret;
}

std::optional<AccountDeleteRequest> accountDeleteOf(base::ByteView body) {
  return requestRecord<AccountDeleteRequest>(body);
}

std::optional<NewRecoveryKey> keysRecoveryOf(base::ByteView body) { return requestRecord<NewRecoveryKey>(body); }

std::optional<SealedBytes> keysRecoveryKeyCopyOf(base::ByteView body) {
  auto request = requestRecord<RecoveryKeyCopyRequest>(body);
  if (!request) return std::nullopt;
  return request->recoveryKeyCopy;
}

std::optional<bool> accountSettingsOf(base::ByteView body) {
  return rulesWireRead(body, [](RulesWireIn& in) { return in.flag("usageReporting"); });
}

std::optional<EventBatch> eventsOf(base::ByteView body) { return requestRecord<EventBatch>(body); }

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

JSONObject paramsAnswer(const SignInParameters& parameters) { return Wire::fieldsObject(parameters); }

JSONObject signInAnswer(const SignedIn& signedIn) { return Wire::fieldsObject(signedIn); }

JSONObject keysAnswer(const ServiceKeys& keys) { return Wire::fieldsObject(keys); }

JSONObject recoveryOpenAnswer(const RecoveryOpened& opened) { return Wire::fieldsObject(opened); }

JSONObject keysRecoveryAnswer(std::chrono::system_clock::time_point madeAt) {
  return Wire::fieldsObject(RecoveryKeyMade{madeAt});
}

JSONObject accountSettingsAnswer(bool usageReporting) { return {{"usageReporting", usageReporting}}; }

JSONObject eventsAnswer(const EventsAnswer& answer) { return Wire::fieldsObject(answer); }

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

JSONObject approvalAnswer(const ApprovalStatus& status) { return Wire::fieldsObject(status); }

JSONObject wrongCodesAnswer(std::int64_t wrongCodes) { return {{"wrongCodes", wrongCodes}}; }

JSONObject devicesAnswer(const std::vector<AccountDevice>& devices) {
  return {{"devices", Wire::fieldsArray(devices)}};
}

JSONObject handoverAnswer(const std::string& code, std::chrono::system_clock::time_point expiresAt) {
  return {{"code", code}, {"expiresAt", Wire::momentText(expiresAt)}};
}

}  // namespace tallowmere::RulesWire
