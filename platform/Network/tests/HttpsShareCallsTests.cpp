// The share, every-meeting agreement, account-terms and partners-file calls of the HTTPS client
// against a real HTTPS server on loopback: what each puts on the wire and how its answers map.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;
using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

// Made from upper-case text: every path and body must still carry them in lower case.
const base::UUID shareCallsShare = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID shareCallsRecord = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const base::UUID shareCallsAccount = *base::UUID::fromText("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const std::string shareCallsLowerShare = "6b29fc40-ca47-1067-b31d-00dd010662da";
const std::string shareCallsLowerRecord = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string shareCallsLowerAccount = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
// 09:30 UTC on 1 March 2026, the same moment as the "2026-03-01T09:30:00Z" texts below; the claim
// row adds 120 ms to show that a fraction of a second survives the reading.
const ShareMoment shareCallsAt = sys_days{2026y / March / 1} + 9h + 30min;

// A client wired to one scripted server. The server must already be running, since its certificate
// file and address are read while this is built. The address is taken under "tm/", which is why
// every expected target starts with /tm/, and "2.1" and "417" come back in the client header as
// linux/2.1/417.
struct ShareCallsService {
  explicit ShareCallsService(Server& server)
      : transport(std::make_shared<CurlServiceTransport>([&] {
          // The settings are built in a lambda called on the spot, because the transport needs
          // them finished when it is constructed. Without the server's own certificate as an
          // authority, the handshake would fail before any request is sent.
          CurlServiceTransport::Settings settings;
          settings.certificateAuthorities = server.certificateFile();
          return settings;
        }())),
        client(*ServiceEnvironment::configured(server.address("tm/")), "2.1", "417", transport) {}
  // Must stay declared before client: members are initialised in declaration order, and client's
  // initialiser is handed this pointer.
  std::shared_ptr<CurlServiceTransport> transport;
  HttpsServiceClient client;
};

// The bytes FB FF are chosen for their encoding: they give "-_8" in the URL-safe base64 alphabet
// without padding, where the standard alphabet would give "+/8=". The parts are listed manifest
// first, and the expected body keeps that order.
ShareRequest shareCallsRequest() {
  return ShareRequest{shareCallsShare,
                      ShareKind::standing,
                      shareCallsRecord,
                      true,
                      shareCallsAccount,
                      base::Bytes{0xFB, 0xFF},
                      {{"manifest", 40}, {"details", 72}},
                      base::Bytes(32, 0x01)};
}

// The request's 32 bytes of 0x01 in unpadded base64url: ten groups of three bytes give "AQEB" each
// and the last two bytes give "AQE", 43 characters in all.
const std::string shareCallsHash = "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE";
const std::string shareCallsAgreement =
    R"({"id":")" + shareCallsLowerShare + R"(","state":"asked","sharedDeleted":false,"sent":0,"received":0})";

// Only the id is set, so the other fields keep their defaults and must equal what the JSON above
// reads as: asked, nothing deleted, both counts zero. A changed default in SharingAgreement would
// fail the rows that compare with this.
SharingAgreement shareCallsAgreementValue() {
  SharingAgreement agreement;
  agreement.id = shareCallsShare;
  return agreement;
}

TEST(HttpsShareCalls, EachCallSendsItsMethodPathTokenAndBody) {
  // One row per call: run makes the call and checks its result, answer is the body the server
  // replies with under status 200, and the rest is what must have arrived. A body of nullopt means
  // that neither a body nor a content type may be sent.
  struct Call {
    std::string name;
    std::function<void(ServiceClient&)> run;
    std::string answer;
    std::string method, target;
    std::optional<std::string> body;
    bool signedIn = true;
  };
  // Bodies are compared as exact text, so key order counts: keys stand in byte order, which puts
  // "askProof" before "askedAt" because a capital P sorts before a small e.
  const std::vector<Call> calls{
      {"createShare",
       [](ServiceClient& s) {
         // The result follows the order of the answer, details first, although the request listed
         // manifest first. The answer carries no sizes, so 72 and 40 can only come from matching
         // its names to the parts of the request.
         EXPECT_EQ(s.shares().createShare("tok", shareCallsRequest()),
                   (std::vector<SharePartAddress>{{"details", 72, "https://s.example/d?sig=a/b"},
                                                  {"manifest", 40, "https://s.example/m"}}));
       },
       R"({"uploads":[{"name":"details","url":"https://s.example/d?sig=a/b"},{"name":"manifest","url":"https://s.example/m"}],"expiresAt":"e"})",
       "POST", "/tm/v1/shares",
       R"({"asksOngoing":true,"claimTokenHash":")" + shareCallsHash + R"(","id":")" + shareCallsLowerShare +
           R"(","keyWrap":"-_8","kind":"standing","parts":[{"name":"manifest","size":40},{"name":"details","size":72}],"recipientAccountId":")" +
           shareCallsLowerAccount + R"(","recordId":")" + shareCallsLowerRecord + R"("})"},
      {"commitShare", [](ServiceClient& s) { EXPECT_TRUE(s.shares().commitShare("tok", shareCallsShare)); },
       R"({"committedAt":"2026-03-01T09:30:00Z"})", "POST", "/tm/v1/shares/" + shareCallsLowerShare + "/commit",
       std::nullopt},
      {"shares", [](ServiceClient& s) { EXPECT_EQ(s.shares().shares("tok"), AccountShares{}); },
       R"({"sent":[],"claimed":[]})", "GET", "/tm/v1/shares", std::nullopt},
      {"withdrawShare with seals",
       [](ServiceClient& s) {
         // The answer is not JSON and the call still succeeds, so a withdrawal rests on the status
         // alone. The commit differs: an empty object fails it in the next test.
         EXPECT_TRUE(s.shares().withdrawShare("tok", shareCallsShare, false, {{shareCallsRecord, {1}}}));
       },
       "not read", "DELETE", "/tm/v1/shares/" + shareCallsLowerShare,
       R"({"keepMine":false,"shareSeals":[{"seal":"AQ","shareId":")" + shareCallsLowerRecord + R"("}]})"},
      {"withdrawShare without seals",
       [](ServiceClient& s) { EXPECT_TRUE(s.shares().withdrawShare("tok", shareCallsShare, true)); }, "", "DELETE",
       "/tm/v1/shares/" + shareCallsLowerShare, R"({"keepMine":true})"},
      {"claimShare",
       [](ServiceClient& s) {
         // Both nullopt arguments leave no key in the body rather than a null, and the single byte
         // FF travels as "_w".
         EXPECT_EQ(s.shares().claimShare("tok", shareCallsShare, shareCallsRecord, ShareAnswerWord::notAsked,
                                         std::nullopt, {0xFF}, std::nullopt),
                   shareCallsAt + 120ms);
       },
       R"({"claimedAt":"2026-03-01T09:30:00.120Z"})", "POST", "/tm/v1/shares/" + shareCallsLowerShare + "/claim",
       R"({"answer":"notAsked","claimToken":"_w","recordId":")" + shareCallsLowerRecord + R"("})"},
      {"incomingShares",
       [](ServiceClient& s) { EXPECT_EQ(s.shares().incomingShares("tok"), std::vector<IncomingShare>{}); },
       R"({"shares":[]})", "GET", "/tm/v1/shares/incoming", std::nullopt},
      {"share, without a sign-in",
       [](ServiceClient& s) {
         // The one call made without a token, so its row ends in false and the loop checks that no
         // authorization header went out.
         EXPECT_EQ(s.shares().share(shareCallsShare), (ShareOpenedAnswer{ShareServiceState::withdrawn, {}}));
       },
       R"({"state":"withdrawn","kind":"link"})", "GET", "/tm/v1/shares/" + shareCallsLowerShare, std::nullopt, false},
      {"sharing",
       [](ServiceClient& s) { EXPECT_EQ(s.shares().sharing("tok"), std::vector{shareCallsAgreementValue()}); },
       R"({"agreements":[)" + shareCallsAgreement + "]}", "GET", "/tm/v1/sharing", std::nullopt},
      {"askSharing",
       [](ServiceClient& s) {
         // The moment is handed over as text and must arrive unchanged, milliseconds included.
         EXPECT_EQ(s.shares().askSharing("tok", shareCallsAccount, shareCallsShare, {1}, "2026-03-01T09:30:00.000Z"),
                   shareCallsAgreementValue());
       },
       shareCallsAgreement, "POST", "/tm/v1/sharing/asks",
       R"({"accountId":")" + shareCallsLowerAccount +
           R"(","askProof":"AQ","askedAt":"2026-03-01T09:30:00.000Z","id":")" + shareCallsLowerShare + R"("})"},
      {"changeSharing, a stop with its seal",
       [](ServiceClient& s) {
         // The kind of change picks the last path segment, Stop's flag becomes deleteShared, and
         // the seal adds agreementSeal and sealedAt. The byte 2 is written "Ag".
         EXPECT_TRUE(
             s.shares().changeSharing("tok", shareCallsShare, {SharingChange::Stop{true}}, MomentSeal{{2}, "at"}));
       },
       shareCallsAgreement, "POST", "/tm/v1/sharing/" + shareCallsLowerShare + "/stop",
       R"({"agreementSeal":"Ag","deleteShared":true,"sealedAt":"at"})"},
      {"changeSharing, a pause goes without a body",
       [](ServiceClient& s) {
         EXPECT_TRUE(s.shares().changeSharing("tok", shareCallsShare, {SharingChange::Pause{}}));
       },
       shareCallsAgreement, "POST", "/tm/v1/sharing/" + shareCallsLowerShare + "/pause", std::nullopt},
      {"accountTerms",
       [](ServiceClient& s) {
         // The keys missing from the answer come back as nullopt, not as a failure.
         EXPECT_EQ(s.shares().accountTerms("tok"),
                   (AccountTerms{true, true, std::nullopt, std::nullopt, std::nullopt}));
       },
       R"({"required":true,"madeViaShare":true})", "GET", "/tm/v1/account/terms", std::nullopt},
      {"partners",
       [](ServiceClient& s) {
         // The ciphertext "AQ" is the byte 1 and the nonce "Ag" the byte 2, so swapping the two
         // fields would show here.
         EXPECT_EQ(s.shares().partners("tok"), (PartnersRow{SealedBytes{{1}, {2}}, 3}));
       },
       R"({"ciphertext":"AQ","nonce":"Ag","revision":3})", "GET", "/tm/v1/partners", std::nullopt},
      {"writePartners",
       [](ServiceClient& s) {
         // The 3 goes out as baseRevision, while the 4 returned is the revision named in the
         // answer.
         EXPECT_EQ(s.shares().writePartners("tok", {{1}, {2}}, 3), 4);
       },
       R"({"revision":4})", "PUT", "/tm/v1/partners", R"({"baseRevision":3,"ciphertext":"AQ","nonce":"Ag"})"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    // A fresh server for each row, so the count of exactly one request below also shows that the
    // call sent nothing extra.
    Server server;
    server.answer({200, {}, call.answer});
    ShareCallsService service(server);
    call.run(service.client);
    auto requests = server.requests();
    // An ASSERT, since the lines below index the first request; a miss ends the whole test and the
    // later rows do not run.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, call.method);
    EXPECT_EQ(requests[0].target, call.target);
    EXPECT_EQ(requests[0].headers["x-tallowmere-client"], "linux/2.1/417");
    if (call.signedIn)
      EXPECT_EQ(requests[0].headers["authorization"], "Bearer tok");
    else
      EXPECT_FALSE(requests[0].headers.contains("authorization"));
    if (call.body) {
      EXPECT_EQ(requests[0].body, *call.body);
      EXPECT_EQ(requests[0].headers["content-type"], "application/json");
    } else {
      EXPECT_TRUE(requests[0].body.empty());
      EXPECT_FALSE(requests[0].headers.contains("content-type"));
    }
  }
}

TEST(HttpsShareCalls, AnswersThatDoNotConvertAreBadAnswersAndRefusalsKeepTheirCodes) {
  const ServiceError bad(ServiceBadAnswer{});
  struct Case {
    std::string name;
    Server::Answer answer;
    std::function<std::optional<ServiceError>(ServiceClient&)> run;
    ServiceError expected;
  };
  // Drops the value so that calls with different result types fit one signature. An unexpected
  // success becomes nullopt, which equals no expected error and so fails the comparison in the
  // loop.
  auto errorOf = [](const auto& result) -> std::optional<ServiceError> {
    if (result) return std::nullopt;
    return result.error();
  };
  // The first five rows answer 200 with JSON that lacks something needed or holds a value that
  // cannot be converted, and all give the bad answer. The last three turn on the status instead.
  const std::vector<Case> cases{
      {"createShare with fewer uploads than parts",
       {200, {}, R"({"uploads":[{"name":"manifest","url":"https://s.example/m"}],"expiresAt":"e"})"},
       [&](ServiceClient& s) { return errorOf(s.shares().createShare("tok", shareCallsRequest())); },
       bad},
      {"commitShare answered by an empty object",
       {200, {}, "{}"},
       [&](ServiceClient& s) { return errorOf(s.shares().commitShare("tok", shareCallsShare)); },
       bad},
      {"claimShare with a date alone",
       {200, {}, R"({"claimedAt":"2026-03-01"})"},
       [&](ServiceClient& s) {
         return errorOf(s.shares().claimShare("tok", shareCallsShare, shareCallsRecord, ShareAnswerWord::agree,
                                              std::nullopt, {1}, std::nullopt));
       },
       bad},
      {"share in a state of no word",
       {200, {}, R"({"state":"expired","kind":"link"})"},
       [&](ServiceClient& s) { return errorOf(s.shares().share(shareCallsShare)); },
       bad},
      {"partners written but unreadable",
       {200, {}, R"({"revision":2})"},
       [&](ServiceClient& s) { return errorOf(s.shares().partners("tok")); },
       bad},
      {"a share that is gone",
       {404, {}, R"({"code":"share.not_found"})"},
       [&](ServiceClient& s) { return errorOf(s.shares().share(shareCallsShare)); },
       ServiceError(ServiceRefused{404, "share.not_found", std::nullopt})},
      {"a partners write on an old revision",
       {409, {{"Retry-After", "3"}}, R"({"code":"partners.conflict"})"},
       [&](ServiceClient& s) {
         // The Retry-After text "3" arrives in the refusal as the number 3; the 404 row above has
         // no such header and expects nullopt there.
         return errorOf(s.shares().writePartners("tok", {{1}, {2}}, 1));
       },
       ServiceError(ServiceRefused{409, "partners.conflict", 3})},
      {"a change the service is down for",
       {503, {}, ""},
       [&](ServiceClient& s) {
         // A 503 maps to unreachable, not to a refusal with a status and code like the 404 and 409
         // above.
         return errorOf(s.shares().changeSharing("tok", shareCallsShare, {SharingChange::Resume{}}));
       },
       ServiceError(ServiceUnreachable{})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server server;
    server.answer(c.answer);
    ShareCallsService service(server);
    EXPECT_EQ(c.run(service.client), c.expected);
  }
}

TEST(HttpsShareCalls, ObjectsAreReadUpToTheGivenSizeWithoutOurHeaders) {
  Server server;
  // Answers are used up in the order queued, so these four lines must match the order of the four
  // reads below.
  server.answer({200, {}, "12345"});
  server.answer({200, {}, "123456"});
  server.answer({404, {}, ""});
  server.answer({500, {}, ""});
  ShareCallsService service(server);
  using Read = ServiceResult<std::optional<base::Bytes>>;
  // The limit is inclusive: five bytes under a limit of 5 are returned whole.
  EXPECT_EQ(service.client.objects().getObjectUpTo(server.address("p/1"), 5), Read(base::bytesOf("12345")));
  // Six bytes are one too many and give an empty optional, neither a cut-off body nor an error.
  // The 404 after it gives the same result, so a caller cannot tell the two apart; only the 500 is
  // an error.
  EXPECT_EQ(service.client.objects().getObjectUpTo(server.address("p/2"), 5), Read(std::nullopt));
  EXPECT_EQ(service.client.objects().getObjectUpTo(server.address("p/3"), 5), Read(std::nullopt));
  EXPECT_EQ(service.client.objects().getObjectUpTo(server.address("p/4"), 5),
            Read(std::unexpected(ServiceUnreachable{})));
  auto first = server.requests().at(0);
  // The object's address is called as given, with neither the account's token nor the client name
  // added.
  EXPECT_FALSE(first.headers.contains("authorization"));
  EXPECT_FALSE(first.headers.contains("x-tallowmere-client"));
}

}  // namespace
