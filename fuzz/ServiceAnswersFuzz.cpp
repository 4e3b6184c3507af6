// Every reader of the service's answers over any body. What a reader takes, written back the way
// the service writes it, reads again; after that one pass it reads the same however often it is
// written and read (the service writes moments to the millisecond, so the first pass may round).
// A body a reader refuses is an empty value, never a crash, and every moment read is one the
// clock holds, which the writing checks by doing arithmetic on it.
#include <string>

#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/DevicesWire.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/ReportsWire.hpp"
#include "core/Service/SharesWire.hpp"
#include "core/Service/SharingWire.hpp"
#include "core/ServiceRules/RulesObjectsWire.hpp"
#include "core/ServiceRules/RulesReportsWire.hpp"
#include "core/ServiceRules/RulesSharesWire.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "fuzz/FuzzTarget.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

// Reads the body; if it reads, writes and reads twice more and requires the last two to agree.
template <typename Read, typename Write>
void answerRoundTrips(base::ByteView body, Read read, Write write, const char* property) {
  const auto first = read(body);
  if (!first) return;
  auto pass = [&](const auto& value) {
    const auto written = Wire::encode(write(*value));
    require(written.has_value(), "an answer read can be written");
    return read(*written);
  };
  const auto second = pass(first);
  require(second.has_value(), property);
  require(pass(second) == second, property);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteView body(data, size);
  namespace D = RulesWire;
  answerRoundTrips(body, Wire::challengeAnswer, D::challengeAnswer, "a challenge round-trips");
  answerRoundTrips(body, Wire::sessionAnswer, D::sessionAnswer, "a session round-trips");
  answerRoundTrips(body, Wire::paramsAnswer, D::paramsAnswer, "sign-in parameters round-trip");
  answerRoundTrips(body, Wire::signInAnswer, D::signInAnswer, "a sign-in round-trips");
  answerRoundTrips(body, Wire::keysAnswer, D::keysAnswer, "keys round-trip");
  answerRoundTrips(body, Wire::recoveryOpenAnswer, D::recoveryOpenAnswer, "a recovery opening round-trips");
  answerRoundTrips(body, Wire::keysRecoveryAnswer, D::keysRecoveryAnswer, "a recovery key's date round-trips");
  answerRoundTrips(body, Wire::accountSettingsAnswer, D::accountSettingsAnswer, "account settings round-trip");
  answerRoundTrips(body, Wire::eventsAnswer, D::eventsAnswer, "an events answer round-trips");
  answerRoundTrips(body, Wire::diagnosticsAnswer, D::diagnosticsAnswer, "a diagnostics answer round-trips");
  answerRoundTrips(body, Wire::approvalTicketAnswer, D::approvalTicketAnswer, "an approval ticket round-trips");
  answerRoundTrips(body, Wire::pendingAnswer, D::pendingAnswer, "pending approvals round-trip");
  answerRoundTrips(body, Wire::approvalAnswer, D::approvalAnswer, "an approval round-trips");
  answerRoundTrips(body, Wire::wrongCodesAnswer, D::wrongCodesAnswer, "wrong codes round-trip");
  answerRoundTrips(body, Wire::devicesAnswer, D::devicesAnswer, "devices round-trip");
  answerRoundTrips(
      body, Wire::handoverAnswer, [](const std::string& code) { return D::handoverAnswer(code, {}); },
      "a handover code round-trips");
  answerRoundTrips(
      body, Wire::uploadAnswer, [](const StartedUpload& started) { return D::uploadAnswer(started, {}); },
      "an upload round-trips");
  answerRoundTrips(body, Wire::revisionAnswer, D::revisionAnswer, "a revision round-trips");
  answerRoundTrips(body, Wire::rowAnswer, D::rowAnswer, "an object row round-trips");
  answerRoundTrips(body, Wire::changesAnswer, D::changesAnswer, "a page of changes round-trips");
  answerRoundTrips(
      body, Wire::recordingUploadAnswer, [](const base::UUID& id) { return D::recordingUploadAnswer(id, {}); },
      "a recording upload round-trips");
  answerRoundTrips(body, Wire::partAddressesAnswer, D::partAddressesAnswer, "part addresses round-trip");
  answerRoundTrips(body, Wire::uploadedPartsAnswer, D::uploadedPartsAnswer, "uploaded parts round-trip");
  answerRoundTrips(body, Wire::reportCreatedAnswer, D::reportCreatedAnswer, "a created report round-trips");
  answerRoundTrips(body, Wire::reportListAnswer, D::reportListAnswer, "a report list round-trips");
  answerRoundTrips(body, Wire::reportDetailAnswer, D::reportDetailAnswer, "a report's detail round-trips");
  answerRoundTrips(body, Wire::reportMessagesAnswer, D::reportMessagesAnswer, "report messages round-trip");
  answerRoundTrips(body, Wire::reportMessageAnswer, D::reportMessageAnswer, "a report message round-trips");
  answerRoundTrips(body, Wire::unseenReportsAnswer, D::unseenReportsAnswer, "unseen reports round-trip");
  answerRoundTrips(body, Wire::agreementAnswer, D::agreementAnswer, "an agreement round-trips");
  answerRoundTrips(body, Wire::agreementsAnswer, D::agreementsAnswer, "agreements round-trip");
  answerRoundTrips(body, Wire::sharesListAnswer, D::sharesListAnswer, "the account's shares round-trip");
  answerRoundTrips(body, Wire::shareClaimAnswer, D::shareClaimAnswer, "a claim's moment round-trips");
  answerRoundTrips(body, Wire::incomingSharesAnswer, D::incomingSharesAnswer, "incoming shares round-trip");
  answerRoundTrips(body, Wire::shareOpenedAnswer, D::shareOpenedAnswer, "an opened share round-trips");
  // The service's writer of these is not in the double; they are read for the checks alone.
  (void)Wire::reportSettingsAnswer(body);
  (void)Wire::allowanceAnswer(body);
  (void)Wire::shareCommitAnswer(body);
  (void)Wire::accountTermsAnswer(body);
  (void)Wire::partnersAnswer(body);
  return 0;
}
