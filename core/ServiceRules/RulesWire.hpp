#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/DeviceApproval.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/AccountDevice.hpp"
#include "core/Service/ServiceApprovals.hpp"
#include "core/Service/ServiceKeys.hpp"
#include "core/Service/ServiceReports.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/SyncObjects.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::RulesWire {

// The other half of the service's JSON bodies, as the double's loopback front needs it: requests
// read back into the values the client wrote them from, and answers written the way the client's
// readers take them. Each reader gives none for a body that is not the request's form, by the
// same rules the client reads answers (a missing, null or mistyped required member, bytes that
// are not base64url, an id that is not a UUID).

std::optional<std::string> emailOf(base::ByteView body);
std::optional<base::UUID> challengeOf(base::ByteView body);
std::optional<SignUpRequest> signUpCompleteOf(base::ByteView body);

std::optional<SignInRequest> signInOf(base::ByteView body);
std::optional<std::string> refreshOf(base::ByteView body);

std::optional<PasswordRequest> keysPasswordOf(base::ByteView body);

std::optional<RecoveryOpenRequest> recoveryOpenOf(base::ByteView body);

std::optional<RecoveryCompleteRequest> recoveryCompleteOf(base::ByteView body);

std::optional<ResetCompleteRequest> resetCompleteOf(base::ByteView body);

std::optional<base::Bytes> passwordProofOf(base::ByteView body);

std::optional<AccountDeleteRequest> accountDeleteOf(base::ByteView body);

std::optional<NewRecoveryKey> keysRecoveryOf(base::ByteView body);
std::optional<SealedBytes> keysRecoveryKeyCopyOf(base::ByteView body);
std::optional<bool> accountSettingsOf(base::ByteView body);
std::optional<EventBatch> eventsOf(base::ByteView body);
std::optional<CrashReport> diagnosticsOf(base::ByteView body);

// Device approval's requests.
std::optional<ApprovalRequestBody> approvalRequestOf(base::ByteView body);
std::optional<ApprovalOffer> approvalOfferOf(base::ByteView body);
std::optional<base::Bytes> approvalProveOf(base::ByteView body);
std::optional<base::Bytes> approvalRetryOf(base::ByteView body);
std::optional<ApprovalGrant> approvalApproveOf(base::ByteView body);
std::optional<ApprovalEndReason> approvalEndOf(base::ByteView body);
std::optional<HandoverRequest> handoverMakeOf(base::ByteView body);

// Answers.
marlowgate::JSONObject challengeAnswer(const base::UUID& challengeID);
marlowgate::JSONObject sessionAnswer(const ServiceSession& session);
marlowgate::JSONObject paramsAnswer(const SignInParameters& parameters);
marlowgate::JSONObject signInAnswer(const SignedIn& signedIn);
marlowgate::JSONObject keysAnswer(const ServiceKeys& keys);
marlowgate::JSONObject recoveryOpenAnswer(const RecoveryOpened& opened);
marlowgate::JSONObject keysRecoveryAnswer(std::chrono::system_clock::time_point madeAt);
marlowgate::JSONObject accountSettingsAnswer(bool usageReporting);
marlowgate::JSONObject eventsAnswer(const EventsAnswer& answer);
marlowgate::JSONObject diagnosticsAnswer(const DiagnosticsAnswer& answer);
marlowgate::JSONObject allowanceAnswer(const TranscriptionAllowanceAnswer& answer);

marlowgate::JSONObject approvalTicketAnswer(const ApprovalTicket& ticket);
marlowgate::JSONObject pendingAnswer(const std::vector<PendingApproval>& pending);
marlowgate::JSONObject approvalAnswer(const ApprovalStatus& status);
marlowgate::JSONObject wrongCodesAnswer(std::int64_t wrongCodes);
marlowgate::JSONObject devicesAnswer(const std::vector<AccountDevice>& devices);
// The code, with an expiry the double does not keep (the client only checks it is there).
marlowgate::JSONObject handoverAnswer(const std::string& code, std::chrono::system_clock::time_point expiresAt);

}  // namespace tallowmere::RulesWire
