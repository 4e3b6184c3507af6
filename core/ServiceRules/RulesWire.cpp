/*
 * Turns request bodies into typed requests and typed results into JSON answers, without touching
 * any stored state. Readers go through `requestRecord`, either for the whole record or through
 * `rulesWireOne` for a single member, and a body that doesn't fit comes back as an empty optional.
 * A few readers also check the e-mail address, so a caller can't tell a malformed body from an
 * implausible address. Writers go the other way: they wrap loose values in the record that lists
 * their wire fields and hand it to `Wire::fieldsObject`, the challenge answer excepted.
 */
#include "core/ServiceRules/RulesWire.hpp"

#include "base/EnumText.hpp"

#include "core/Service/AccountWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONObject;

namespace {

// A request of one member: none when the body is not that record.
template <typename Request, typename Member>
std::optional<Member> rulesWireOne(base::ByteView body, Member Request::*member) {
  // Both template types are deduced from the member pointer, so a caller names just the member:
  // `&RefreshRequest::refreshToken` picks the record to read as well as the value to return.
  auto request = requestRecord<Request>(body);
  if (!request) return std::nullopt;
  // Unary `*` binds tighter than `.*`, so this is the member of the unwrapped request. Moving it
  // out is fine because the local record is dropped here.
  return std::move(*request.*member);
}

}  // namespace

std::optional<std::string> emailOf(base::ByteView body) {
  // The address is tested only when the body was read; an empty result falls through and is
  // returned as it is.
  auto email = rulesWireOne(body, &EmailRequest::email);
  // An address the service could not mail fails the body before any rule sees it.
  if (email && !plausibleEmail(*email)) return std::nullopt;
  return email;
}

std::optional<base::UUID> challengeOf(base::ByteView body) {
  return rulesWireOne(body, &ChallengeRequest::challengeID);
}

// Returns the record as read, with no check here on whether an address is plausible, unlike
// `signInOf` and `recoveryOpenOf`.
std::optional<SignUpRequest> signUpCompleteOf(base::ByteView body) { return requestRecord<SignUpRequest>(body); }

namespace {

// A request whose address the service could not mail is refused before any rule sees it.
template <typename Request>
std::optional<Request> withPlausibleEmail(std::optional<Request> request) {
  // Works for any request with an `email` member. An empty optional passes straight through, so it
  // can wrap `requestRecord` directly.
  if (request && !plausibleEmail(request->email)) return std::nullopt;
  return request;
}

}  // namespace

std::optional<SignInRequest> signInOf(base::ByteView body) {
  return withPlausibleEmail(requestRecord<SignInRequest>(body));
}

std::optional<std::string> refreshOf(base::ByteView body) { return rulesWireOne(body, &RefreshRequest::refreshToken); }

std::optional<PasswordRequest> keysPasswordOf(base::ByteView body) { return requestRecord<PasswordRequest>(body); }

std::optional<RecoveryOpenRequest> recoveryOpenOf(base::ByteView body) {
  return withPlausibleEmail(requestRecord<RecoveryOpenRequest>(body));
}

// The whole record is returned, and unlike the opening step it passes no address check.
std::optional<RecoveryCompleteRequest> recoveryCompleteOf(base::ByteView body) {
  return requestRecord<RecoveryCompleteRequest>(body);
}

std::optional<ResetCompleteRequest> resetCompleteOf(base::ByteView body) {
  return requestRecord<ResetCompleteRequest>(body);
}

// The body is a record of its own, but callers need only the proof's bytes, so the wrapper is
// dropped.
std::optional<base::Bytes> passwordProofOf(base::ByteView body) {
  return rulesWireOne(body, &PasswordProof::currentSignInSecret);
}

std::optional<AccountDeleteRequest> accountDeleteOf(base::ByteView body) {
  return requestRecord<AccountDeleteRequest>(body);
}

std::optional<NewRecoveryKey> keysRecoveryOf(base::ByteView body) { return requestRecord<NewRecoveryKey>(body); }

std::optional<SealedBytes> keysRecoveryKeyCopyOf(base::ByteView body) {
  return rulesWireOne(body, &RecoveryKeyCopyRequest::recoveryKeyCopy);
}

// Two layers of truth: a body that turns reporting off gives an optional holding `false`, while an
// unreadable body gives an empty one. Callers must test `has_value()` before the value, or a valid
// "off" looks like a bad request.
std::optional<bool> accountSettingsOf(base::ByteView body) {
  return rulesWireOne(body, &UsageReportingSetting::usageReporting);
}

std::optional<EventBatch> eventsOf(base::ByteView body) { return requestRecord<EventBatch>(body); }

// The report sits inside the request as one member and is returned without that wrapper.
std::optional<CrashReport> diagnosticsOf(base::ByteView body) {
  return rulesWireOne(body, &DiagnosticsRequest::report);
}

// Built by the shared `Wire::challenge` rather than from a field-listing record like the other
// answers.
JSONObject challengeAnswer(const base::UUID& challengeID) { return Wire::challenge(challengeID); }

JSONObject sessionAnswer(const ServiceSession& session) { return Wire::fieldsObject(SessionAnswer{session}); }

JSONObject paramsAnswer(const SignInParameters& parameters) { return Wire::fieldsObject(parameters); }

JSONObject signInAnswer(const SignedIn& signedIn) { return Wire::fieldsObject(signedIn); }

JSONObject keysAnswer(const ServiceKeys& keys) { return Wire::fieldsObject(keys); }

JSONObject recoveryOpenAnswer(const RecoveryOpened& opened) { return Wire::fieldsObject(opened); }

// The bare time is wrapped in `RecoveryKeyMade`, which supplies the member's name and form on the
// wire.
JSONObject keysRecoveryAnswer(std::chrono::system_clock::time_point madeAt) {
  return Wire::fieldsObject(RecoveryKeyMade{madeAt});
}

// Uses the same record `accountSettingsOf` reads, so the setting has one form in both directions.
JSONObject accountSettingsAnswer(bool usageReporting) {
  return Wire::fieldsObject(UsageReportingSetting{usageReporting});
}

JSONObject eventsAnswer(const EventsAnswer& answer) { return Wire::fieldsObject(answer); }

JSONObject diagnosticsAnswer(const DiagnosticsAnswer& answer) { return Wire::fieldsObject(answer); }

JSONObject allowanceAnswer(const TranscriptionAllowanceAnswer& answer) { return Wire::fieldsObject(answer); }

std::optional<ApprovalRequestBody> approvalRequestOf(base::ByteView body) {
  return requestRecord<ApprovalRequestBody>(body);
}

std::optional<ApprovalOffer> approvalOfferOf(base::ByteView body) { return requestRecord<ApprovalOffer>(body); }

// Proving and retrying carry different values: a proof brings `srpM1`, a retry a new `srpA`. Both
// come back as plain bytes, so the compiler won't notice if a caller swaps the two readers.
std::optional<base::Bytes> approvalProveOf(base::ByteView body) { return rulesWireOne(body, &ApprovalProof::srpM1); }

std::optional<base::Bytes> approvalRetryOf(base::ByteView body) { return rulesWireOne(body, &ApprovalRetry::srpA); }

std::optional<ApprovalGrant> approvalApproveOf(base::ByteView body) { return requestRecord<ApprovalGrant>(body); }

std::optional<ApprovalEndReason> approvalEndOf(base::ByteView body) { return rulesWireOne(body, &ApprovalEnd::reason); }

std::optional<HandoverRequest> handoverMakeOf(base::ByteView body) { return requestRecord<HandoverRequest>(body); }

JSONObject approvalTicketAnswer(const ApprovalTicket& ticket) { return Wire::fieldsObject(ticket); }

// The list goes in as a member of a record, since an answer is a JSON object and can't be a bare
// array.
JSONObject pendingAnswer(const std::vector<PendingApproval>& pending) {
  return Wire::fieldsObject(PendingApprovals{pending});
}

JSONObject approvalAnswer(const ApprovalStatus& status) { return Wire::fieldsObject(status); }

JSONObject wrongCodesAnswer(std::int64_t wrongCodes) { return Wire::fieldsObject(WrongCodes{wrongCodes}); }

JSONObject devicesAnswer(const std::vector<AccountDevice>& devices) {
  return Wire::fieldsObject(DevicesAnswer{devices});
}

// `HandoverCode` holds its expiry as text, so the time is formatted here before the record is
// built.
JSONObject handoverAnswer(const std::string& code, std::chrono::system_clock::time_point expiresAt) {
  return Wire::fieldsObject(HandoverCode{code, Wire::momentText(expiresAt)});
}

}  // namespace tallowmere::RulesWire
