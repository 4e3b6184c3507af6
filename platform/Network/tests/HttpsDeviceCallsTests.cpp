// The device calls of the HTTPS client on the wire, byte for byte, against a real HTTPS server on
// loopback: the account's devices, signing one out, and the web application's hand-over.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;
using DeviceServer = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

// Parsed from capitals, while the paths and bodies below expect small letters, so the client's own
// formatting of an id is what gets compared.
const base::UUID deviceA = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID deviceB = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

// One row of the table: the call to make, the answer the server is given beforehand, and the
// request that must arrive. The path is relative to the service's address, so the test puts "/tm/"
// in front of it.
struct DeviceCall {
  std::string name;
  std::function<void(ServiceClient&)> run;  // calls the operation and checks what it gave
  DeviceServer::Answer answer;
  std::string method;
  std::string path;
  // With nullopt the request must have an empty body and no content-type header.
  std::optional<std::string> body;
};

std::vector<DeviceCall> deviceCalls() {
  // Three items go in and two come out. The second one's approver does not parse and merely
  // becomes absent, while the third has "soon" as lastSeenAt and is left out whole. The first item
  // has its own id in capitals and its approver in small letters, and both must equal the parsed
  // constants.
  const std::string devices =
      R"({"devices":[)"
      R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","kind":"linux","model":"ThinkPad","firstSeenAt":"2025-03-01T10:00:00Z",)"
      R"("lastSeenAt":"2025-03-02T10:00:00.250Z","approvedByDeviceId":"0f8fad5b-d9cb-469f-a165-70867728950e",)"
      R"("approvedAt":"2025-03-01T10:00:00Z","current":true},)"
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","kind":"web","firstSeenAt":"2025-03-01T09:00:00Z",)"
      R"("lastSeenAt":"2025-03-01T09:30:00Z","approvedByDeviceId":"not an id","current":false},)"
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","kind":"mac","firstSeenAt":"2025-03-01T09:00:00Z",)"
      R"("lastSeenAt":"soon","current":false}]})";
  return {
      {"devices: items read in the service's order, an unreadable moment drops its item",
       [](ServiceClient& s) {
         auto listed = s.approvals().devices("token-1");
         ASSERT_TRUE(listed);
         // Guards the indexing below. ASSERT returns from this lambda only, so the test still goes
         // on to check the request that was sent.
         ASSERT_EQ(listed->size(), 2u);
         const auto& first = (*listed)[0];
         EXPECT_EQ(first.id, deviceA);
         EXPECT_EQ(first.model, "ThinkPad");
         EXPECT_EQ(first.firstSeenAt, sys_days{2025y / March / 1} + 10h);
         // The .250 of the answer must arrive as 250 ms; a reader that cut moments to whole
         // seconds would fail here.
         EXPECT_EQ(first.lastSeenAt, sys_days{2025y / March / 2} + 10h + 250ms);
         EXPECT_EQ(first.approvedBy, deviceB);
         EXPECT_TRUE(first.current);
         EXPECT_FALSE(first.isBrowser());
         const auto& second = (*listed)[1];
         EXPECT_EQ(second.approvedBy, std::nullopt) << "an approver that is no id is absent";
         EXPECT_EQ(second.model, std::nullopt);
         EXPECT_TRUE(second.isBrowser());
       },
       {200, {}, devices},
       "GET",
       "v1/devices",
       std::nullopt},
      {"signOutDevice: a DELETE without a body, the id in lower case",
       [](ServiceClient& s) { EXPECT_TRUE(s.approvals().signOutDevice("token-1", deviceA)); },
       {204, {}, ""},
       "DELETE",
       "v1/devices/6b29fc40-ca47-1067-b31d-00dd010662da/sessions",
       std::nullopt},
      {"makeHandover without a record: the sealed key and nonce only",
       [](ServiceClient& s) {
         // FB FF is the bit groups 111110, 111111 and 1111 filled up with 00, so 62, 63 and 60,
         // which base64url without padding writes as "-_8"; ordinary base64 would give "+/8=". The
         // nonce 1, 2, 3 becomes "AQID". The sealed key is the first of the two arguments,
         // although the nonce comes first in the body.
         EXPECT_EQ(s.approvals().makeHandover("token-1", base::Bytes{0xFB, 0xFF}, base::Bytes{1, 2, 3}, std::nullopt),
                   "H4ND");
       },
       {200, {}, R"({"code":"H4ND","expiresAt":"2025-03-01T10:05:00Z"})"},
       "POST",
       "v1/handovers",
       R"({"nonce":"AQID","sealedAccountKey":"-_8"})"},
      {"makeHandover with a record: its id in lower case",
       [](ServiceClient& s) {
         // Key and nonce hold the same bytes here, so it is the row above that tells the two
         // apart. This one adds recordId, which stands between them because the names are in
         // alphabetical order.
         EXPECT_EQ(s.approvals().makeHandover("token-1", base::Bytes{1, 2, 3}, base::Bytes{1, 2, 3}, deviceB), "C0DE");
       },
       {200, {}, R"({"code":"C0DE","expiresAt":"2025-03-01T10:05:00Z"})"},
       "POST",
       "v1/handovers",
       R"({"nonce":"AQID","recordId":"0f8fad5b-d9cb-469f-a165-70867728950e","sealedAccountKey":"AQID"})"},
  };
}

// Runs the whole table through one server and one client. Bodies are compared as text, so the
// order of the JSON members and the lack of spaces count too.
TEST(HttpsDeviceCalls, EachSendsItsMethodPathAndBodyAndReadsItsAnswer) {
  DeviceServer server;
  CurlServiceTransport::Settings settings;
  // The client connects over TLS, so the transport has to accept the certificate this server
  // presents.
  settings.certificateAuthorities = server.certificateFile();
  HttpsServiceClient client(*ServiceEnvironment::configured(server.address("tm/")), "2.1", "417",
                            std::make_shared<CurlServiceTransport>(settings));
  for (const auto& c : deviceCalls()) {
    SCOPED_TRACE(c.name);
    // The answer must be in place before the call runs, since the call blocks until it is
    // answered.
    server.answer(c.answer);
    // The server keeps its requests across rows, so each row is measured against the count before
    // it.
    const auto before = server.requests().size();
    c.run(client);
    const auto requests = server.requests();
    // Exactly one more request: none would mean the call gave up early, two that it repeated
    // itself. It also guards back() below.
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.target, "/tm/" + c.path);
    // A missing header is compared as an empty text, because at() would throw and end the test
    // without naming the difference.
    EXPECT_EQ(request.headers.count("authorization") ? request.headers.at("authorization") : "", "Bearer token-1");
    EXPECT_EQ(request.headers.count("content-type") ? request.headers.at("content-type") : "",
              c.body ? "application/json" : "");
    EXPECT_EQ(request.body, c.body.value_or(""));
  }
}

// Covers the other side of the table above: a 200 whose body lacks something required is an error
// of the client's own making, while a 404 reaches the caller with its status and code.
TEST(HttpsDeviceCalls, AnswersThatDoNotReadAreBadAnswersAndRefusalsPassOn) {
  DeviceServer server;
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = server.certificateFile();
  HttpsServiceClient client(*ServiceEnvironment::configured(server.address()), "2.1", "417",
                            std::make_shared<CurlServiceTransport>(settings));
  const ServiceError bad = ServiceBadAnswer{};
  struct Row {
    const char* name;
    std::string body;
  };
  // Compare the first test, where an unreadable lastSeenAt costs only its own item: here an item
  // without lastSeenAt, or with a text for current, spoils the whole list.
  const Row devicesRows[] = {
      {"no devices member", R"({})"},
      {"an item without lastSeenAt", R"({"devices":[{"id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"linux",)"
                                     R"("firstSeenAt":"2025-03-01T10:00:00Z","current":true}]})"},
      {"current not a Boolean", R"({"devices":[{"id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"linux",)"
                                R"("firstSeenAt":"2025-03-01T10:00:00Z","lastSeenAt":"2025-03-01T10:00:00Z",)"
                                R"("current":"yes"}]})"},
      {"not JSON", "devices"},
  };
  for (const auto& row : devicesRows) {
    server.answer({200, {}, row.body});
    EXPECT_EQ(client.approvals().devices("token-1"), ServiceResult<std::vector<AccountDevice>>(std::unexpected(bad)))
        << row.name;
  }
  // An empty list is a good answer and must stay distinct from the missing member in the first
  // row.
  server.answer({200, {}, R"({"devices":[]})"});
  EXPECT_EQ(client.approvals().devices("token-1"),
            ServiceResult<std::vector<AccountDevice>>(std::vector<AccountDevice>{}));
  server.answer({200, {}, R"({"code":"H4ND"})"});
  // The result carries only the code, yet an answer that has the code alone is still refused.
  EXPECT_EQ(client.approvals().makeHandover("token-1", base::Bytes(48), base::Bytes(12), std::nullopt),
            ServiceResult<std::string>(std::unexpected(bad)))
      << "expiresAt is required";
  server.answer({404, {}, R"({"code":"request.not_found"})"});
  // The answer has no Retry-After header, so the refusal's last field is empty.
  EXPECT_EQ(client.approvals().signOutDevice("token-1", deviceA),
            ServiceDone(std::unexpected(ServiceError{ServiceRefused{404, "request.not_found", std::nullopt}})));
}

// NoService gives the same interface as the HTTPS client, so callers need no special case: each of
// the three operations answers at once that the service is unreachable. No server or transport
// exists in this test.
TEST(HttpsDeviceCalls, WithoutAServiceNothingIsSent) {
  NoService none;
  const ServiceError unreachable = ServiceUnreachable{};
  EXPECT_EQ(none.approvals().devices("t"), ServiceResult<std::vector<AccountDevice>>(std::unexpected(unreachable)));
  EXPECT_EQ(none.approvals().signOutDevice("t", deviceA), ServiceDone(std::unexpected(unreachable)));
  EXPECT_EQ(none.approvals().makeHandover("t", {}, {}, std::nullopt),
            ServiceResult<std::string>(std::unexpected(unreachable)));
}

}  // namespace
