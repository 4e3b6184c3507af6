// Device approval, the device list and the web hand-over answer the same through the double's
// loopback front, over the program's own HTTPS client, as in process; and each logged body is the
// client's canonical one.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "base/EnumText.hpp"
#include "core/Account/ApprovalApprover.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/Service/AccountWire.hpp"
#include "core/Service/ApprovalsWire.hpp"
#include "core/Service/DevicesWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesApprovals.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "platform/ServiceDouble/tests/FrontFixture.hpp"

namespace tallowmere::testing {
namespace {

// The sign-up, the approver's grants and the requester's final open all take this one account ID,
// and both runs use it, so their lines can be compared as text.
const char* const approvalRoadAccount = "a0000000-0000-4000-8000-00000000000a";
const char* const approvalRoadLaptop = "11111111-2222-4333-8444-555555555555";

// Turns a status into one line: the state, the count of wrong codes, then a word for each optional
// part that is there. Proofs, grants and sessions are random and differ between runs, so only
// their presence is written; the e-mail address and device model are fixed by the road and are
// written out. An offered request with no wrong code reads "offered 0 offer".
std::string approvalRoadStatus(const ApprovalStatus& status) {
  std::string line = std::string(base::toText(status.state)) + " " + std::to_string(status.wrongCodes);
  if (status.endedReason) line += " " + *status.endedReason;
  line += status.offer ? " offer" : "";
  line += status.srpA ? " A" : "";
  line += status.srpM1 ? " M1" : "";
  line += status.grant ? " grant" : "";
  line += status.session ? " session" : "";
  if (status.email) line += " " + *status.email;
  if (status.deviceModel) line += " " + *status.deviceModel;
  return line;
}

// Plays one approval from start to delivery, then the device list, the hand-over and two requests
// that end early, and returns a line per step. Each step works on the state the earlier ones left
// in the service, so moving or dropping one changes the lines after it.
std::vector<std::string> approvalRoad(FrontReached& reached) {
  ServiceClient& client = reached.client();
  FakeService& service = *reached.service;
  const std::string email = "ada@example.com";
  const std::string approverToken = reached.signUp(email, approvalRoadAccount, approvalRoadLaptop);
  // With the e-mailed code fixed, the road knows that "246810" is right and "000000" is wrong, and
  // need not read the code back from the service.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.fixedCode = "246810"; });
  std::vector<std::string> lines;
  auto note = [&](const std::string& step, std::string line) { lines.push_back(step + ": " + std::move(line)); };
  // For answers whose value is random, such as a challenge ID: the line then holds the outcome
  // alone.
  auto none = [](auto&) { return std::string(); };
  const ServiceDevice newComputer{*base::UUID::fromText("21111111-2222-4333-8444-555555555555"), "linux", std::nullopt,
                                  std::nullopt, "Framework 13"};

  // Plays the new computer. One object has to last from the first srpA() to open(), because the
  // proofs and the opening of the grant rest on what it holds.
  ApprovalRequester requester;
  // The capitals differ from the address signed up with; the delivered line pinned below still
  // carries the lower-case one.
  auto challenge = client.approvals().approvalStart("Ada@Example.com");
  note("start", frontLine(challenge, none));
  // A failed step leaves a blank value here and in the steps below, so the road runs on and the
  // failure shows as a line that differs instead of ending the run.
  const base::UUID challengeID = challenge.value_or(base::UUID{});
  note("wrong e-mailed code", frontLine(client.approvals().requestApproval(challengeID, "000000", newComputer,
                                                                           requester.srpA(), requester.publicKey()),
                                        none));
  // Uses the same challenge as the wrong code above: one wrong e-mailed code does not spend it.
  auto ticket =
      client.approvals().requestApproval(challengeID, "246810", newComputer, requester.srpA(), requester.publicKey());
  // The token is random, so only its length is noted. The expiry is written in full and agrees
  // only if both runs stand at the same moment.
  note("request", frontLine(ticket, [&](const ApprovalTicket& t) {
         return std::to_string(t.token.size()) + " " + Wire::momentText(t.expiresAt);
       }));
  const base::UUID id = ticket ? ticket->id : base::UUID{};
  const std::string token = ticket ? ticket->token : "";
  // The approver's session asks here, not the new computer. The count comes first, so a second
  // pending request would show, and the first entry is read only when there is one.
  note("pending",
       frontLine(client.approvals().pendingApprovals(approverToken, 0), [&](const std::vector<PendingApproval>& p) {
         return std::to_string(p.size()) + " " +
                (p.empty() ? "" : p[0].deviceKind + " " + p[0].deviceModel.value_or(""));
       }));

  // Plays the signed-in laptop. "135791" is the code the new computer's proof must be made from;
  // it has nothing to do with the e-mailed "246810".
  ApprovalApprover approver(id, "135791");
  // Kept in a variable because the requester must build its proof on the very offer that was sent
  // to the service.
  auto offer = approver.offer().value_or(ApprovalOffer{});
  note("offer", frontDone(client.approvals().offerApproval(approverToken, id, offer)));
  note("new computer reads", frontLine(client.approvals().approval(id, token), approvalRoadStatus));
  // The service takes this proof without judging it: the status read next is "proving 0", still
  // with no wrong code counted. Only the approver can tell that it came from another code.
  note("wrong proof", frontDone(client.approvals().proveApproval(
                          token, id, requester.prove("000000", id, offer).value_or(base::Bytes{}))));
  // The two sides see different parts of one request: the new computer's read above shows the
  // offer, while this one shows the srpA, the proof and the device model.
  auto judged = client.approvals().approval(id, approverToken);
  note("approver reads", frontLine(judged, approvalRoadStatus));
  // All three parts are dereferenced below. If one is missing the line is left out, and the pinned
  // "refused" line then fails the test.
  if (judged && judged->srpM1 && judged->srpA && judged->publicKey) {
    // The key is a throwaway, since the proof came from "000000" and the check has to refuse it.
    auto verdict = approver.approve(*judged->srpM1, *judged->srpA, *judged->publicKey, AccountKey::make(),
                                    *base::UUID::fromText(approvalRoadAccount));
    note("the approver's check", verdict ? "grant" : "refused");
  }
  // The approver reports the wrong code, and this is what raises the count: the answer is 1, and
  // the new computer then reads "retrying 1".
  note("wrong code", frontLine(client.approvals().wrongApprovalCode(approverToken, id),
                               [](std::int64_t n) { return std::to_string(n); }));
  note("retrying", frontLine(client.approvals().approval(id, token), approvalRoadStatus));
  // The requester starts its second try before srpA() is read for the service, so the value sent
  // and the later proof belong to the same try.
  requester.retry();
  note("retry", frontDone(client.approvals().retryApproval(token, id, requester.srpA())));
  // The second try needs a new offer; it overwrites the first one so that the next proof cannot be
  // built on the old.
  offer = approver.offer().value_or(ApprovalOffer{});
  note("offer again", frontDone(client.approvals().offerApproval(approverToken, id, offer)));
  note("right proof", frontDone(client.approvals().proveApproval(
                          token, id, requester.prove("135791", id, offer).value_or(base::Bytes{}))));
  // Read again because the earlier status still holds the first try's proof and srpA.
  judged = client.approvals().approval(id, approverToken);
  // Kept by name so that the key the new computer opens at the end can be compared with it.
  const AccountKey key = AccountKey::make();
  // Starts as an error, so that if a part of the status is missing an empty grant is sent and the
  // "approve" line records what the service says to it.
  std::expected<ApprovalGrant, DeviceApprovalError> grant = std::unexpected(DeviceApprovalError::malformed);
  if (judged && judged->srpM1 && judged->srpA && judged->publicKey)
    grant = approver.approve(*judged->srpM1, *judged->srpA, *judged->publicKey, key,
                             *base::UUID::fromText(approvalRoadAccount));
  note("approve", frontDone(client.approvals().approve(approverToken, id, grant.value_or(ApprovalGrant{}))));
  // The grant and session are handed out by one read only: the "again" read below gets 410
  // approval.spent. Everything later that needs them must take them from this variable.
  auto delivered = client.approvals().approval(id, token);
  note("delivered", frontLine(delivered, approvalRoadStatus));
  note("opens", delivered && delivered->grant &&
                        requester.open(*delivered->grant, *base::UUID::fromText(approvalRoadAccount), id) == key
                    ? "the key"
                    : "nothing");
  note("again", frontLine(client.approvals().approval(id, token), approvalRoadStatus));

  // Writes the kind and two marks for each device in the service's order, so the pinned line also
  // fixes that order: the laptop asking comes first, the approved computer second.
  note("devices", frontLine(client.approvals().devices(approverToken), [&](const std::vector<AccountDevice>& devices) {
         std::string line;
         for (const auto& d : devices)
           line += d.kind + (d.current ? " current" : "") + (d.approvedBy ? " approved" : "") + ";";
         return line;
       }));
  // The new computer never signs in by password; its access token comes only with the delivered
  // session.
  const std::string newToken = delivered && delivered->session ? delivered->session->accessToken : "";
  note("handover",
       frontLine(client.approvals().makeHandover(newToken, base::Bytes(48, 7), base::Bytes(12, 8), newComputer.id),
                 [](const std::string& code) { return std::to_string(code.size()); }));
  // One byte short of the 48 accepted above, with a nonce of the same 12 bytes, so the refusal
  // comes from the sealed key's length.
  note("short handover",
       frontLine(client.approvals().makeHandover(newToken, base::Bytes(47), base::Bytes(12), std::nullopt), none));
  // The laptop ends the other computer's session by device ID; the token that just made a
  // hand-over is then refused with 401.
  note("sign the new computer out", frontDone(client.approvals().signOutDevice(approverToken, newComputer.id)));
  note("its next call", frontLine(client.approvals().devices(newToken), none));

  // Two more requests cover the early ends: the new computer cancels the first with its ticket's
  // token, and the laptop turns down the second with its own session. Each starts a challenge of
  // its own.
  ApprovalRequester second;
  auto secondChallenge = client.approvals().approvalStart(email);
  auto cancelled = client.approvals().requestApproval(secondChallenge.value_or(base::UUID{}), "246810", newComputer,
                                                      second.srpA(), second.publicKey());
  note("cancel",
       frontDone(client.approvals().endApproval(
           cancelled ? cancelled->token : "", cancelled ? cancelled->id : base::UUID{}, ApprovalEndReason::cancelled)));
  auto third = client.approvals().requestApproval(client.approvals().approvalStart(email).value_or(base::UUID{}),
                                                  "246810", newComputer, second.srpA(), second.publicKey());
  note("not me", frontDone(client.approvals().endApproval(approverToken, third ? third->id : base::UUID{},
                                                          ApprovalEndReason::notMe)));
  // The ticket still reads a request that was turned down, and that is how the new computer learns
  // the reason: "ended 0 not_me".
  note("ended", frontLine(client.approvals().approval(third ? third->id : base::UUID{}, third ? third->token : ""),
                          approvalRoadStatus));
  // Asked of the service itself, as no client call gives it. The count covers the whole road, in
  // which one of three requests was approved.
  note("notices", std::to_string(service.approvals().noticesSent().size()));
  return lines;
}

// Each run has a service of its own. Comparing the runs catches a difference made by the front;
// the pinned lines catch a fault both runs share.
TEST(DoubleApprovalConformance, TheFrontAnswersAsTheDoubleDoesInProcess) {
  FrontReached inProcess(false);
  FrontReached throughFront(true);
  const auto expected = approvalRoad(inProcess);
  const auto served = approvalRoad(throughFront);
  // Must stop the test on a mismatch, because the loop below indexes both lists by the length of
  // one.
  ASSERT_EQ(served.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(served[i], expected[i]);
  const std::set<std::string> pinned(expected.begin(), expected.end());
  for (const auto* line :
       {"wrong e-mailed code: 400 account.code_wrong", "pending: ok 1 linux Framework 13",
        "new computer reads: ok offered 0 offer", "approver reads: ok proving 0 A M1 Framework 13",
        "the approver's check: refused", "wrong code: ok 1", "retrying: ok retrying 1",
        "delivered: ok approved 1 grant session ada@example.com", "opens: the key", "again: 410 approval.spent",
        "devices: ok linux current;linux approved;", "handover: ok 43", "short handover: 400 request.invalid",
        "its next call: 401 account.session_expired", "ended: ok ended 0 not_me", "notices: 1"})
    EXPECT_TRUE(pinned.contains(line)) << line;
}

// Reads each logged body with the service's reader, writes the value again with the client's
// writer and compares the bytes, so a member lost or added by either side shows.
TEST(DoubleApprovalConformance, EveryLoggedBodyIsTheClientsCanonicalBody) {
  FrontReached throughFront(true);
  (void)approvalRoad(throughFront);
  using Canonical = std::function<std::optional<marlowgate::JSONObject>(base::ByteView)>;
  // Joins a reader and a writer into one function. Both are captured by value because the result
  // outlives this call. A body the reader refuses gives nullopt, which the loop turns into a
  // failure.
  auto via = [](auto read, auto write) -> Canonical {
    return [=](base::ByteView body) -> std::optional<marlowgate::JSONObject> {
      auto value = read(body);
      if (!value) return std::nullopt;
      return write(*value);
    };
  };
  // Takes the approval's ID out of the path so that it can serve as a table key:
  // "/v1/approvals/ID/offer" gives "offer" and "/v1/approvals/ID" gives "end". The fixed paths are
  // tested first, since "/v1/approvals/start" has the same prefix and would otherwise read as
  // "end".
  auto suffixOf = [](const std::string& path) {
    if (path == "/v1/approvals/start" || path == "/v1/approvals" || path == "/v1/handovers") return path;
    if (path.starts_with("/v1/approvals/")) {
      const auto slash = path.find('/', std::string("/v1/approvals/").size());
      return std::string(slash == std::string::npos ? "end" : path.substr(slash + 1));
    }
    return path;
  };
  // A route with a body that joins the road needs an entry here, because the loop passes over
  // routes it does not find. Writers that take separate values are wrapped in a lambda that
  // spreads the read value out.
  const std::map<std::string, Canonical> canonical{
      {"/v1/approvals/start", via(RulesWire::emailOf, Wire::email)},
      {"/v1/approvals", via(RulesWire::approvalRequestOf,
                            [](const ApprovalRequestBody& in) {
                              return Wire::approvalRequest(in.challengeID, in.code, in.device, in.srpA, in.publicKey);
                            })},
      {"offer", via(RulesWire::approvalOfferOf, Wire::approvalOffer)},
      {"prove", via(RulesWire::approvalProveOf, Wire::approvalProve)},
      {"retry", via(RulesWire::approvalRetryOf, Wire::approvalRetry)},
      {"approve", via(RulesWire::approvalApproveOf, Wire::approvalApprove)},
      {"end", via(RulesWire::approvalEndOf, Wire::approvalEnd)},
      {"/v1/handovers",
       via(RulesWire::handoverMakeOf,
           [](const HandoverRequest& in) { return Wire::handoverMake(in.sealedAccountKey, in.nonce, in.recordID); })},
  };
  std::set<std::string> seen;
  for (const auto& request : throughFront.service->requests()) {
    // Plain reads carry no body; this also keeps the status reads, which share their path with the
    // ending of an approval, away from the "end" entry.
    if (request.body.empty()) continue;
    const std::string route = suffixOf(request.path);
    auto found = canonical.find(route);
    if (found == canonical.end()) continue;  // the sign-up that set the account up
    auto again = found->second(request.body);
    ASSERT_TRUE(again) << request.path;
    EXPECT_EQ(base::textOf(*Wire::encode(*again)), base::textOf(request.body)) << request.path;
    seen.insert(route);
  }
  // Each of the eight entries must have been met at least once, or a route that the road no longer
  // calls would count as checked.
  EXPECT_EQ(seen.size(), canonical.size());
}

}  // namespace
}  // namespace tallowmere::testing
