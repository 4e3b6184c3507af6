// The device-approval calls of the HTTPS client on the wire, byte for byte, against a real HTTPS
// server on loopback, and how their answers read.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <stop_token>
#include <variant>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;
using ApprovalServer = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

// Two different ids, so that a call which mixes up the approval and the device shows. They are
// written in upper case here while the requests must carry lower case; the scripted answers use
// both, so reading has to accept either.
const base::UUID approvalTestID = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID approvalOtherID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

// One call with the answer it gets and the request it must make. `run` checks the value the client
// returns; the loop over the table checks the request.
struct ApprovalCall {
  std::string name;
  std::function<void(ServiceClient&)> run;
  ApprovalServer::Answer answer;
  std::string method;
  // Relative to the service's address: the loop puts the "/tm/" of the test server in front.
  std::string path;
  // The bare token, to which the loop adds "Bearer "; none means the call must go out without a
  // credential.
  std::optional<std::string> token;
  // Compared as text, so the order of the keys counts: they come sorted by name. None means
  // neither a body nor a content type.
  std::optional<std::string> body;
};

std::unique_ptr<HttpsServiceClient> approvalClient(ApprovalServer& server) {
  CurlServiceTransport::Settings settings;
  // The loopback server's certificate is its own, so the client has to be told to trust it.
  settings.certificateAuthorities = server.certificateFile();
  return std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(server.address("tm/")), "2.1", "417",
                                              std::make_shared<CurlServiceTransport>(settings));
}

// The rows outlive this function's locals, so the lambdas that use `computer`, `fb` or `abc`
// capture them by copy; a reference would dangle by the time the loop runs them.
std::vector<ApprovalCall> approvalCalls() {
  // The absent fourth value leaves no key behind in the JSON: the expected device object has only
  // the id, the kind, the local user and the model.
  const ServiceDevice computer{approvalOtherID, "linux", approvalTestID, std::nullopt, "ThinkPad"};
  // FB FF is chosen for its base64url text "-_8", which holds both characters that differ from
  // plain base64 (there "+/8=") and shows that the padding is dropped. The bytes 1, 2, 3 fill one
  // group exactly and read "AQID".
  const base::Bytes fb{0xFB, 0xFF}, abc{1, 2, 3};
  return {
      {"approvalStart: the address as given, no credential",
       [](ServiceClient& s) { EXPECT_EQ(s.approvals().approvalStart(" Ada@example.com"), approvalTestID); },
       {200, {}, R"({"challengeId":"6B29FC40-CA47-1067-B31D-00DD010662DA"})"},
       "POST",
       "v1/approvals/start",
       std::nullopt,
       R"({"email":" Ada@example.com"})"},
      {"requestApproval: the device as an object, ids in lower case, bytes in base64url",
       [=](ServiceClient& s) {
         // The two byte arguments differ, so a swap would show: `fb` has to arrive as "srpA" and
         // `abc` as "publicKey". The expiry keeps its 123 milliseconds.
         auto ticket = s.approvals().requestApproval(approvalTestID, "012345", computer, fb, abc);
         EXPECT_EQ(ticket, (ApprovalTicket{approvalOtherID, "T0K", sys_days{2025y / March / 1} + 10h + 123ms}));
       },
       {200,
        {},
        R"({"requestId":"0F8FAD5B-D9CB-469F-A165-70867728950E","requestToken":"T0K",)"
        R"("expiresAt":"2025-03-01T10:00:00.123Z"})"},
       "POST",
       "v1/approvals",
       std::nullopt,
       R"({"challengeId":"6b29fc40-ca47-1067-b31d-00dd010662da","code":"012345","device":{"id":)"
       R"("0f8fad5b-d9cb-469f-a165-70867728950e","kind":"linux","localUserId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
       R"("model":"ThinkPad"},"publicKey":"AQID","srpA":"-_8"})"},
      {"pendingApprovals: the wait clamped to 25, bad items dropped",
       [](ServiceClient& s) {
         // The 600 asked for goes out as `wait=25`. Of the three items only the middle one is
         // left: the first has an id that does not read, the third a time that does not.
         auto pending = s.approvals().pendingApprovals("access-1", 600);
         ASSERT_TRUE(pending);
         EXPECT_EQ(*pending, (std::vector<PendingApproval>{
                                 {approvalTestID, "linux", std::nullopt, sys_days{2025y / March / 1} + 10h}}));
       },
       {200,
        {},
        R"({"requests":[{"id":"not an id","deviceKind":"mac","requestedAt":"2025-03-01T10:00:00Z"},)"
        R"({"id":"6b29fc40-ca47-1067-b31d-00dd010662da","deviceKind":"linux","requestedAt":"2025-03-01T10:00:00Z"},)"
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","deviceKind":"mac","requestedAt":"yesterday"}]})"},
       "GET",
       "v1/approvals/pending?wait=25",
       "access-1",
       std::nullopt},
      {"pendingApprovals: a negative wait is none",
       [](ServiceClient& s) { EXPECT_EQ(s.approvals().pendingApprovals("access-1", -5)->size(), 0u); },
       {200, {}, R"({"requests":[]})"},
       "GET",
       "v1/approvals/pending?wait=0",
       "access-1",
       std::nullopt},
      {"approval: read with the given token",
       [=](ServiceClient& s) {
         auto status = s.approvals().approval(approvalTestID, "request-1");
         ASSERT_TRUE(status);
         EXPECT_EQ(status->state, ApprovalState::approved);
         // In the order of the answer's "srpM2", "sealedAccountKey" and "nonce"; the middle value
         // differs from its neighbours, so it cannot trade places unnoticed.
         EXPECT_EQ(status->grant, (ApprovalGrant{abc, fb, abc}));
         // The answer has none of the offer's keys, which is no error: the offer is simply absent.
         EXPECT_EQ(status->offer, std::nullopt);
         EXPECT_EQ(status->accountID, approvalOtherID);
         EXPECT_EQ(status->email, "ada@example.com");
         ASSERT_TRUE(status->session);
         EXPECT_EQ(status->session->deviceID, approvalOtherID);
       },
       {200,
        {},
        R"({"state":"approved","wrongCodes":1,"srpM2":"AQID","sealedAccountKey":"-_8","nonce":"AQID",)"
        R"("session":{"accessToken":"a","accessExpiresAt":"2025-03-01T10:15:00Z","refreshToken":"r",)"
        R"("deviceId":"0F8FAD5B-D9CB-469F-A165-70867728950E"},)"
        R"("account":{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","email":"ada@example.com"}})"},
       "GET",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da",
       "request-1",
       std::nullopt},
      {"offerApproval",
       [=](ServiceClient& s) {
         // Only the middle value is `fb`, and it must arrive as "srpB". An empty 204 counts as
         // success.
         EXPECT_TRUE(s.approvals().offerApproval("access-1", approvalTestID, {abc, fb, abc}));
       },
       {204, {}, ""},
       "POST",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da/offer",
       "access-1",
       R"({"publicKey":"AQID","salt":"AQID","srpB":"-_8"})"},
      {"proveApproval",
       [=](ServiceClient& s) { EXPECT_TRUE(s.approvals().proveApproval("request-1", approvalTestID, fb)); },
       {200, {}, ""},
       "POST",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da/prove",
       "request-1",
       R"({"srpM1":"-_8"})"},
      {"wrongApprovalCode: no body, the count answered",
       [](ServiceClient& s) { EXPECT_EQ(s.approvals().wrongApprovalCode("access-1", approvalTestID), 2); },
       {200, {}, R"({"wrongCodes":2})"},
       "POST",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da/wrong",
       "access-1",
       std::nullopt},
      {"retryApproval",
       [=](ServiceClient& s) { EXPECT_TRUE(s.approvals().retryApproval("request-1", approvalTestID, abc)); },
       {204, {}, ""},
       "POST",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da/retry",
       "request-1",
       R"({"srpA":"AQID"})"},
      {"approve",
       [=](ServiceClient& s) {
         // The first value must arrive as "srpM2", matching the order in which the approval answer
         // above is read into its grant.
         EXPECT_TRUE(s.approvals().approve("access-1", approvalTestID, {fb, abc, abc}));
       },
       {204, {}, ""},
       "POST",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da/approve",
       "access-1",
       R"({"nonce":"AQID","sealedAccountKey":"AQID","srpM2":"-_8"})"},
      {"endApproval: a DELETE with a JSON body",
       [](ServiceClient& s) {
         // The reason travels as snake-case text: `notMe` becomes "not_me".
         EXPECT_TRUE(s.approvals().endApproval("access-1", approvalTestID, ApprovalEndReason::notMe));
       },
       {204, {}, ""},
       "DELETE",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da",
       "access-1",
       R"({"reason":"not_me"})"},
      {"endApproval: cancelled by the new computer",
       [](ServiceClient& s) {
         // The same route as above from the other side: the new computer has no access token yet
         // and shows its request token instead.
         EXPECT_TRUE(s.approvals().endApproval("request-1", approvalTestID, ApprovalEndReason::cancelled));
       },
       {204, {}, ""},
       "DELETE",
       "v1/approvals/6b29fc40-ca47-1067-b31d-00dd010662da",
       "request-1",
       R"({"reason":"cancelled"})"},
  };
}

// Runs the rows one after another through a single client and server, so what one call leaves
// behind is there for the next.
TEST(HttpsApprovalCalls, EachSendsItsMethodPathCredentialAndBodyAndReadsItsAnswer) {
  ApprovalServer server;
  auto client = approvalClient(server);
  for (const auto& c : approvalCalls()) {
    SCOPED_TRACE(c.name);
    server.answer(c.answer);
    // The server keeps the requests of earlier rows, so each row is measured against the count
    // before it. Exactly one more is allowed: a call that quietly repeated itself would fail here.
    const auto before = server.requests().size();
    c.run(*client);
    // Held in a local because `request` below refers into it.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.target, "/tm/" + c.path);
    // A missing header is compared as empty text, which lets one check serve the rows with and
    // without a token.
    EXPECT_EQ(request.headers.count("authorization") ? request.headers.at("authorization") : "",
              c.token ? "Bearer " + *c.token : "");
    EXPECT_EQ(request.headers.count("content-type") ? request.headers.at("content-type") : "",
              c.body ? "application/json" : "");
    EXPECT_EQ(request.body, c.body.value_or(""));
  }
}

// How an approval answer reads: the state decides, the offer and the grant come only whole, and a
// part that does not read leaves only itself out.
TEST(HttpsApprovalCalls, ApprovalAnswersReadByTheirParts) {
  ApprovalServer server;
  auto client = approvalClient(server);
  struct Row {
    const char* name;
    std::string body;
    std::function<void(const ServiceResult<ApprovalStatus>&)> check;
  };
  // The server did answer with 200, so the failure has to be a bad answer and not a refusal or an
  // unreachable service. The assertion leaves only this lambda, which is enough to keep `error()`
  // from being read on a success.
  const auto bad = [](const ServiceResult<ApprovalStatus>& read) {
    ASSERT_FALSE(read);
    EXPECT_TRUE(std::holds_alternative<ServiceBadAnswer>(read.error()));
  };
  // The first five rows break something the whole answer depends on and must fail. The others
  // damage or omit an optional part, or give an end its reason, and must still read.
  const Row rows[] = {
      {"a state that is none of the seven", R"({"state":"paused","wrongCodes":0})", bad},
      {"no wrongCodes", R"({"state":"waiting"})", bad},
      {"wrongCodes as text", R"({"state":"waiting","wrongCodes":"1"})", bad},
      {"an account without its e-mail", R"({"state":"approved","wrongCodes":0,"account":{"id":"x"}})", bad},
      {"not JSON", "waiting", bad},
      {"an offer without the approver's key", R"({"state":"offered","wrongCodes":0,"salt":"AQID","srpB":"AQID"})",
       [](const ServiceResult<ApprovalStatus>& read) {
         // The salt and "srpB" read well, but without the public key they make no offer; the state
         // is kept all the same.
         ASSERT_TRUE(read);
         EXPECT_EQ(read->state, ApprovalState::offered);
         EXPECT_EQ(read->offer, std::nullopt);
       }},
      {"a byte text one longer than a multiple of four",
       R"({"state":"proving","wrongCodes":0,"srpA":"AQIDB","publicKey":"AQID","srpM1":"AQIDBAUGB"})",
       [](const ServiceResult<ApprovalStatus>& read) {
         // Five and nine characters are each one more than a multiple of four, and the one left
         // over carries 6 bits, too few for a byte. Both values are dropped, while the public key
         // beside them still reads as 1, 2, 3.
         ASSERT_TRUE(read);
         EXPECT_EQ(read->srpA, std::nullopt);
         EXPECT_EQ(read->srpM1, std::nullopt);
         EXPECT_EQ(read->publicKey, (base::Bytes{1, 2, 3}));
       }},
      {"an account id that is no id keeps the e-mail",
       R"({"state":"approved","wrongCodes":0,"account":{"id":"not an id","email":"ada@example.com"}})",
       [](const ServiceResult<ApprovalStatus>& read) {
         // The counterpart of the account without an e-mail above: a missing e-mail spoils the
         // whole answer, an unreadable id only itself.
         ASSERT_TRUE(read);
         EXPECT_EQ(read->accountID, std::nullopt);
         EXPECT_EQ(read->email, "ada@example.com");
       }},
      {"a session whose expiry does not read",
       R"({"state":"approved","wrongCodes":0,"endedReason":null,"session":{"accessToken":"a","accessExpiresAt":)"
       R"("2025-03-01 10:00:00","refreshToken":"r","deviceId":"6b29fc40-ca47-1067-b31d-00dd010662da"}})",
       [](const ServiceResult<ApprovalStatus>& read) {
         // The expiry has a space where the "T" belongs and no time zone. A session is taken whole
         // or not at all, so its readable tokens go too. The null "endedReason" does no harm.
         ASSERT_TRUE(read);
         EXPECT_EQ(read->session, std::nullopt);
         EXPECT_EQ(read->state, ApprovalState::approved);
       }},
      {"an end with its reason", R"({"state":"ended","wrongCodes":3,"endedReason":"wrong_codes"})",
       [](const ServiceResult<ApprovalStatus>& read) {
         // The reason stays the service's own text and is not turned into a value of an
         // enumeration.
         ASSERT_TRUE(read);
         EXPECT_EQ(read->endedReason, "wrong_codes");
         EXPECT_EQ(read->wrongCodes, 3);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.answer({200, {}, row.body});
    row.check(client->approvals().approval(approvalTestID, "t"));
  }
}

// Goes through the three ways a call can fail: a 200 that does not read is a bad answer, a 410 is
// a refusal that keeps its code, and a 503 counts as unreachable. Each answer is queued just
// before the call that takes it.
TEST(HttpsApprovalCalls, OtherAnswersThatDoNotReadAreBadAnswersAndRefusalsPassOn) {
  ApprovalServer server;
  auto client = approvalClient(server);
  const ServiceError bad = ServiceBadAnswer{};
  server.answer({200, {}, ""});
  EXPECT_EQ(client->approvals().wrongApprovalCode("t", approvalTestID),
            ServiceResult<std::int64_t>(std::unexpected(bad)))
      << "an empty body answers nothing";
  // Only the id is wrong here and only the expiry in the next answer, so each is shown to be
  // enough to reject the ticket.
  server.answer({200, {}, R"({"requestId":"x","requestToken":"t","expiresAt":"2025-03-01T10:00:00Z"})"});
  EXPECT_FALSE(client->approvals().requestApproval(approvalTestID, "1", ServiceDevice{}, {}, {}));
  server.answer(
      {200, {}, R"({"requestId":"6b29fc40-ca47-1067-b31d-00dd010662da","requestToken":"t","expiresAt":"soon"})"});
  EXPECT_FALSE(client->approvals().requestApproval(approvalTestID, "1", ServiceDevice{}, {}, {}));
  // A missing list fails the call, whereas an unreadable item within a list is merely left out.
  server.answer({200, {}, R"({})"});
  EXPECT_FALSE(client->approvals().pendingApprovals("t", 5));
  // Status and code reach the caller unchanged, so it can tell a spent approval from other
  // refusals.
  server.answer({410, {}, R"({"code":"approval.spent"})"});
  EXPECT_EQ(client->approvals().approval(approvalTestID, "t"),
            ServiceResult<ApprovalStatus>(
                std::unexpected(ServiceError{ServiceRefused{410, "approval.spent", std::nullopt}})));
  // Although the server did answer, the caller sees the same error as when there is no connection.
  server.answer({503, {}, ""});
  EXPECT_EQ(client->approvals().proveApproval("t", approvalTestID, {}),
            ServiceDone(std::unexpected(ServiceError{ServiceUnreachable{}})));
}

// The long poll is held by the service; the watcher's stop (the program's quit) cancels the
// request under way instead of waiting out the hold or leaving a thread behind.
TEST(HttpsApprovalCalls, AStopEndsALongPollTheServiceHolds) {
  ApprovalServer server;
  auto client = approvalClient(server);
  // The server takes the request and then stays silent, standing in for a service that holds the
  // poll.
  server.fault(ApprovalServer::Fault::stallAfterRequest);
  std::stop_source stop;
  // Declared last and so destroyed first: the future of `std::async` waits for its thread, which
  // uses `stop` and `client` by reference.
  auto poll =
      std::async(std::launch::async, [&] { return client->approvals().pendingApprovals("t", 25, stop.get_token()); });
  // The stop has to come after the request has arrived; otherwise the test could pass on a call
  // that was stopped before it was sent.
  ASSERT_TRUE(server.waitForRequests(1));
  stop.request_stop();
  // Bounded well inside the transport's idle limit of a minute, after which it would give up by itself.
  ASSERT_EQ(poll.wait_for(seconds(30)), std::future_status::ready) << "the poll waits out the hold";
  // A future gives its value only once, so it is kept for both checks.
  auto answer = poll.get();
  ASSERT_FALSE(answer);
  EXPECT_TRUE(std::holds_alternative<ServiceUnreachable>(answer.error()));
}

// Makes every approval call that the table above covers; a new call needs a line here as well.
TEST(HttpsApprovalCalls, WithoutAServiceNothingIsSent) {
  NoService none;
  // Generic because the calls return different result types. Success is ruled out first, since
  // `error()` may be read only on a failure.
  const auto unreachable = [](const auto& result) {
    return !result && std::holds_alternative<ServiceUnreachable>(result.error());
  };
  EXPECT_TRUE(unreachable(none.approvals().approvalStart("a@b")));
  EXPECT_TRUE(unreachable(none.approvals().requestApproval(approvalTestID, "1", {}, {}, {})));
  EXPECT_TRUE(unreachable(none.approvals().pendingApprovals("t", 25)));
  EXPECT_TRUE(unreachable(none.approvals().approval(approvalTestID, "t")));
  EXPECT_TRUE(unreachable(none.approvals().offerApproval("t", approvalTestID, {})));
  EXPECT_TRUE(unreachable(none.approvals().proveApproval("t", approvalTestID, {})));
  EXPECT_TRUE(unreachable(none.approvals().wrongApprovalCode("t", approvalTestID)));
  EXPECT_TRUE(unreachable(none.approvals().retryApproval("t", approvalTestID, {})));
  EXPECT_TRUE(unreachable(none.approvals().approve("t", approvalTestID, {})));
  EXPECT_TRUE(unreachable(none.approvals().endApproval("t", approvalTestID, ApprovalEndReason::cancelled)));
}

}  // namespace
