// The problem-report calls of the HTTPS client against a real HTTPS server on loopback: what each
// puts on the wire and how its answers map.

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

// Both ids are parsed from capitals; the lowerReport and lowerOther texts are how they must look
// on the wire.
const base::UUID reportID = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID otherID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const std::string lowerReport = "6b29fc40-ca47-1067-b31d-00dd010662da";
const std::string lowerOther = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A client for the server's "tm/" service together with its transport. The tests create it once
// the server exists, as it needs the server's certificate file and address.
struct ReportService {
  explicit ReportService(Server& server)
      : transport(std::make_shared<CurlServiceTransport>([&] {
          // The settings are filled in a lambda that runs at once, because the transport takes
          // them in its constructor and an initialiser list has no room for statements.
          CurlServiceTransport::Settings settings;
          settings.certificateAuthorities = server.certificateFile();
          return settings;
        }())),
        client(*ServiceEnvironment::configured(server.address("tm/")), "2.1", "417", transport) {}
  // Must stay declared before client: members are initialised in the order of declaration, and
  // client's initialiser reads transport.
  std::shared_ptr<CurlServiceTransport> transport;
  HttpsServiceClient client;
};

// Built from lowerOther when the program starts, so it has to stay below it: objects of one source
// file are initialised from top to bottom.
const std::string messageBody =
    R"({"id":")" + lowerOther + R"(","author":"you","body":"b","at":"2025-02-03T04:05:06Z"})";

// Checks the request of each operation in full and, in the lambdas, just enough of the result to
// show that the answer was read. A new operation needs a row here with its exact target and body.
TEST(HttpsReportCalls, EachCallSendsItsMethodPathTokenAndBody) {
  struct Call {
    std::string name;
    std::function<void(ServiceClient&)> run;
    // The body the server sends with status 200. It is empty for the calls that only report
    // success.
    std::string answer;
    std::string method, target;
    // With nullopt the request must go out without a body and without a content type.
    std::optional<std::string> body;
  };
  // Some rows give an answer that differs from the obvious one. The "report" answer lacks nearly
  // everything, so its result must be an error while its request is still checked. The
  // "unseenReports" answer has a count of 4 beside an empty list, and the result follows the list.
  // "setReportEmails" sends true, is told false and must return false.
  const std::vector<Call> calls{
      {"createReport",
       [](ServiceClient& s) {
         // The fields are given by position: "t" is the text, 4 the build, "2.1" the app version,
         // "m" the device model, "o" the system version and 1 the words version. The id goes out
         // as clientId, in small letters.
         auto created = s.reports().createReport("tok", ReportRequest{reportID, "t", 4, "2.1", "m", "o", 1, false, {}});
         ASSERT_TRUE(created);
         EXPECT_EQ(created->supportID, "TM-3");
       },
       R"({"id":")" + lowerReport + R"(","supportId":"TM-3","status":"received","attachments":[]})", "POST",
       "/tm/v1/reports",
       R"({"appVersion":"2.1","attachments":[],"build":4,"clientId":")" + lowerReport +
           R"(","deviceModel":"m","osVersion":"o","text":"t","transcriptExpected":false,"wordsVersion":1})"},
      {"completeReportAttachment",
       [](ServiceClient& s) { EXPECT_TRUE(s.reports().completeReportAttachment("tok", reportID, otherID)); }, "",
       "POST", "/tm/v1/reports/" + lowerReport + "/attachments/" + lowerOther + "/complete", std::nullopt},
      {"putReportTranscript without text",
       [](ServiceClient& s) { EXPECT_TRUE(s.reports().putReportTranscript("tok", reportID, std::nullopt)); }, "", "PUT",
       "/tm/v1/reports/" + lowerReport + "/transcript", R"({"state":"unavailable"})"},
      {"reports without a date",
       [](ServiceClient& s) {
         // The list is empty but the count is 2, so the unseen number comes from the answer and is
         // not worked out from the items.
         EXPECT_EQ(s.reports().reports("tok", std::nullopt), (ReportList{{}, 2}));
       },
       R"({"reports":[],"unseen":2})", "GET", "/tm/v1/reports", std::nullopt},
      {"reports before a date",
       [](ServiceClient& s) {
         // 9 h, 30 min and 250 ms after midnight must appear in the query as 09:30:00.250Z, with
         // the milliseconds kept and the colons unescaped.
         EXPECT_TRUE(s.reports().reports("tok", sys_days{2026y / March / 1} + 9h + 30min + 250ms));
       },
       R"({"reports":[],"unseen":0})", "GET", "/tm/v1/reports?before=2026-03-01T09:30:00.250Z", std::nullopt},
      {"report", [](ServiceClient& s) { EXPECT_FALSE(s.reports().report("tok", reportID)); }, R"({"id":"x"})", "GET",
       "/tm/v1/reports/" + lowerReport, std::nullopt},
      {"reportMessages",
       [](ServiceClient& s) { EXPECT_EQ(s.reports().reportMessages("tok", reportID, otherID)->older, true); },
       R"({"messages":[],"olderMessages":true})", "GET",
       "/tm/v1/reports/" + lowerReport + "/messages?before=" + lowerOther, std::nullopt},
      {"addReportMessage",
       [](ServiceClient& s) { EXPECT_EQ(s.reports().addReportMessage("tok", reportID, otherID, "Thanks")->body, "b"); },
       messageBody, "POST", "/tm/v1/reports/" + lowerReport + "/messages",
       R"({"body":"Thanks","clientId":")" + lowerOther + R"("})"},
      {"markReportSeen", [](ServiceClient& s) { EXPECT_TRUE(s.reports().markReportSeen("tok", reportID)); }, "", "POST",
       "/tm/v1/reports/" + lowerReport + "/seen", std::nullopt},
      {"withdrawReport", [](ServiceClient& s) { EXPECT_TRUE(s.reports().withdrawReport("tok", reportID)); }, "",
       "DELETE", "/tm/v1/reports/" + lowerReport, std::nullopt},
      {"unseenReports", [](ServiceClient& s) { EXPECT_EQ(s.reports().unseenReports("tok")->size(), 0u); },
       R"({"count":4,"reports":[]})", "GET", "/tm/v1/reports/unseen", std::nullopt},
      {"reportEmails", [](ServiceClient& s) { EXPECT_EQ(s.reports().reportEmails("tok"), true); },
       R"({"reportEmails":true,"usageReporting":false})", "GET", "/tm/v1/account/settings", std::nullopt},
      {"setReportEmails answers what the service holds",
       [](ServiceClient& s) { EXPECT_EQ(s.reports().setReportEmails("tok", true), false); },
       R"({"reportEmails":false})", "PUT", "/tm/v1/account/settings", R"({"reportEmails":true})"},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    // A fresh server for each row, so that its only request is at index 0 and no answer is left
    // over from the row before.
    Server server;
    server.answer({200, {}, call.answer});
    ReportService service(server);
    call.run(service.client);
    // A copy that is not const, since operator[] on the headers may insert. The server stores the
    // header names in small letters, so they are looked up that way.
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, call.method);
    EXPECT_EQ(requests[0].target, call.target);
    EXPECT_EQ(requests[0].headers["authorization"], "Bearer tok");
    // The platform, then the version and build that ReportService handed to the client.
    EXPECT_EQ(requests[0].headers["x-tallowmere-client"], "linux/2.1/417");
    if (call.body) {
      EXPECT_EQ(requests[0].body, *call.body);
      EXPECT_EQ(requests[0].headers["content-type"], "application/json");
    } else {
      EXPECT_TRUE(requests[0].body.empty());
      // Asked with contains, because operator[] would add the very key whose absence is being
      // checked.
      EXPECT_FALSE(requests[0].headers.contains("content-type"));
    }
  }
}

// An upload goes to an address the service handed out, with the headers that came with it. The
// storage reply's body plays no part in the outcome: only the status decides, and the client's own
// token and identification stay off the request.
TEST(HttpsReportCalls, UploadsCarryTheStorageHeadersButNeverOursAndAreJudgedByStatus) {
  Server server;
  // The three answers are queued and used up in order, one for each upload below.
  server.answer({200, {}, "ignored"});
  server.answer({403, {}, R"({"code":"something.else"})"});
  server.answer({502, {}, ""});
  ReportService service(server);
  // The header names are in mixed case and the content length is wrong on purpose of the check:
  // 999 is claimed for 4 bytes. The odd spelling shows that the name is matched without regard to
  // case when it is left out.
  ReportCreated::Upload upload{server.address("put/1?sig=abc"),
                               {{"Content-Type", "audio/mp4"}, {"CONTENT-length", "999"}, {"x-amz-meta-md5", "abc"}}};
  const base::Bytes bytes{1, 2, 3, 4};
  EXPECT_TRUE(service.client.reports().putReportAttachment(bytes, upload));
  // The body's own code, "something.else", is not passed on; a storage refusal has the fixed code
  // "storage.refused" and keeps just the status.
  EXPECT_EQ(service.client.reports().putReportAttachment(bytes, upload),
            std::unexpected(ServiceError(ServiceRefused{403, "storage.refused", std::nullopt})));
  // A 502 counts as the storage being out of reach, not as a refusal.
  EXPECT_EQ(service.client.reports().putReportAttachment(bytes, upload),
            std::unexpected(ServiceError(ServiceUnreachable{})));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "PUT");
  // The query has to arrive unchanged, together with the path.
  EXPECT_EQ(requests[0].target, "/put/1?sig=abc");
  EXPECT_EQ(requests[0].body, std::string("\x01\x02\x03\x04", 4));
  EXPECT_EQ(requests[0].headers["content-type"], "audio/mp4");
  EXPECT_EQ(requests[0].headers["x-amz-meta-md5"], "abc");
  EXPECT_EQ(requests[0].headers["content-length"], "4") << "the length follows from the bytes";
  EXPECT_FALSE(requests[0].headers.contains("authorization"));
  EXPECT_FALSE(requests[0].headers.contains("x-tallowmere-client"));

  // An address that is not https is never sent to.
  ReportCreated::Upload plain{"http://127.0.0.1:" + std::to_string(server.port()) + "/put/2", {}};
  // The port is the live server's, so the unchanged count of 3 below shows that the client turned
  // the address down before sending.
  EXPECT_EQ(service.client.reports().putReportAttachment(bytes, plain),
            std::unexpected(ServiceError(ServiceUnreachable{})));
  EXPECT_EQ(server.requests().size(), 3u);
}

// A read has three outcomes: the bytes, nothing (the attachment cannot be had) or an error. The
// limit of 5 passed with each address is the size declared for the attachment.
TEST(HttpsReportCalls, AttachmentsAreReadUpToTheirDeclaredSize) {
  Server server;
  // The queue matches the reads below one to one: 5 bytes, 6 bytes, then the statuses 404, 403 and
  // 500.
  server.answer({200, {}, "12345"});
  server.answer({200, {}, "123456"});
  server.answer({404, {}, ""});
  server.answer({403, {}, ""});
  server.answer({500, {}, ""});
  ReportService service(server);
  using Read = ServiceResult<std::optional<base::Bytes>>;
  // Five bytes against a limit of 5: the limit itself is still allowed.
  EXPECT_EQ(service.client.reports().reportAttachment(server.address("a/1"), 5), Read(base::bytesOf("12345")));
  EXPECT_EQ(service.client.reports().reportAttachment(server.address("a/2"), 5), Read(std::nullopt))
      << "a body larger than the page declared is not taken";
  // For 404 and 403 the result is a success that holds nothing, so callers must look inside the
  // optional as well as at the expected.
  EXPECT_EQ(service.client.reports().reportAttachment(server.address("a/3"), 5), Read(std::nullopt));
  EXPECT_EQ(service.client.reports().reportAttachment(server.address("a/4"), 5), Read(std::nullopt));
  // Only here is there an error: a 500 says nothing about whether the attachment exists.
  EXPECT_EQ(service.client.reports().reportAttachment(server.address("a/5"), 5),
            Read(std::unexpected(ServiceUnreachable{})));
  EXPECT_FALSE(server.requests()[0].headers.contains("authorization"));
}

// A refusal takes its code from the JSON body and its wait from the Retry-After header, each of
// them on its own.
TEST(HttpsReportCalls, RefusalsCarryTheServiceCodeAndWait) {
  Server server;
  server.answer({404, {{"Retry-After", "120"}}, R"({"code":"report.not_found"})"});
  server.answer({409, {}, "not json"});
  ReportService service(server);
  // The header's "120" arrives as the number 120.
  EXPECT_EQ(service.client.reports().withdrawReport("tok", reportID),
            std::unexpected(ServiceError(ServiceRefused{404, "report.not_found", 120})));
  // A body that is not JSON has no code to read, so "request.failed" takes its place; without the
  // header there is no wait. The status is kept either way.
  EXPECT_EQ(service.client.reports().withdrawReport("tok", reportID),
            std::unexpected(ServiceError(ServiceRefused{409, "request.failed", std::nullopt})));
}

}  // namespace
