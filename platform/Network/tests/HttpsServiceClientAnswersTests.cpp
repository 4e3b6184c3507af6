// How the HTTPS client turns every kind of answer, failure and storage reply into a result, against
// a real HTTPS server on loopback.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/Service/AnswerLimits.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

// Transport settings that accept this server's certificate. The one idle limit is used for calls
// and for parts alike, so a test that needs a quick timeout passes a single value.
CurlServiceTransport::Settings trusting(const Server& server, std::chrono::seconds idle = std::chrono::seconds(60)) {
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = server.certificateFile();
  settings.callIdle = idle;
  settings.partIdle = idle;
  return settings;
}

// A client of the server's "tm/" service over a transport of its own.
struct Service {
  explicit Service(Server& server, CurlServiceTransport::Settings settings)
      : transport(std::make_shared<CurlServiceTransport>(std::move(settings))),
        client(*ServiceEnvironment::configured(server.address("tm/")), "2.1", "417", transport) {}
  // Has to stay above client, whose initialiser reads it: members are initialised in the order of
  // declaration.
  std::shared_ptr<CurlServiceTransport> transport;
  HttpsServiceClient client;
};

// Compared with the id that the sign-up answer carries as text.
const base::UUID challenge = *base::UUID::fromText("6b29fc40-ca47-1067-b31d-00dd010662da");
const ServiceError unreachable = ServiceUnreachable{};
const ServiceError badAnswer = ServiceBadAnswer{};
using ReadResult = std::expected<std::optional<base::Bytes>, ServiceError>;

// Shortens the expected values below. Without seconds it stands for a refusal that names no wait.
ServiceError refused(int status, std::string code, std::optional<std::int64_t> seconds = std::nullopt) {
  return ServiceRefused{status, std::move(code), seconds};
}

// Each row sends the same sign-up call and changes only what the server does. Statuses of 500 and
// above, like a broken connection, give "unreachable" and drop any code; the other failures keep
// their status.
TEST(HttpsServiceClientAnswers, StatusesMapToTheBodyOrOneError) {
  struct Case {
    std::string name;
    // Either an answer or a fault: the dropped connection has no answer, only the fault.
    Server::Step step;
    std::expected<base::UUID, ServiceError> challengeResult;
  };
  const std::string challengeBody = R"({"challengeId":"6b29fc40-ca47-1067-b31d-00dd010662da"})";
  // The Retry-After rows fix how the number is read: "+30" is 30 and "-5" stays -5, so callers may
  // be handed a negative wait. "1.5" and a date are not whole numbers and give no wait, yet the
  // refusal itself stands. The code and the wait are independent: "slow down" is no JSON, but its
  // 30 seconds are kept.
  const std::vector<Case> cases{
      {"200 with the body", {Server::Answer{200, {}, challengeBody}, {}}, challenge},
      {"201 with the body", {Server::Answer{201, {}, challengeBody}, {}}, challenge},
      {"204 to a call that reads a body", {Server::Answer{204, {}, ""}, {}}, std::unexpected(badAnswer)},
      {"200 with a body of another form",
       {Server::Answer{200, {}, R"({"challenge":"x"})"}, {}},
       std::unexpected(badAnswer)},
      {"304 without a body", {Server::Answer{304, {}, ""}, {}}, std::unexpected(refused(304, "request.failed"))},
      {"401 with a code",
       {Server::Answer{401, {}, R"({"code":"account.session_expired"})"}, {}},
       std::unexpected(refused(401, "account.session_expired"))},
      {"429, plain text, 30 seconds",
       {Server::Answer{429, {{"Retry-After", "30"}}, "slow down"}, {}},
       std::unexpected(refused(429, "request.failed", 30))},
      {"429, +30",
       {Server::Answer{429, {{"Retry-After", "+30"}}, R"({"code":"account.code_rate_limited"})"}, {}},
       std::unexpected(refused(429, "account.code_rate_limited", 30))},
      {"429, a header name in lower case",
       {Server::Answer{429, {{"retry-after", "7"}}, ""}, {}},
       std::unexpected(refused(429, "request.failed", 7))},
      {"429, a negative number",
       {Server::Answer{429, {{"Retry-After", "-5"}}, ""}, {}},
       std::unexpected(refused(429, "request.failed", -5))},
      {"429, 1.5",
       {Server::Answer{429, {{"Retry-After", "1.5"}}, ""}, {}},
       std::unexpected(refused(429, "request.failed"))},
      {"429, a date",
       {Server::Answer{429, {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, ""}, {}},
       std::unexpected(refused(429, "request.failed"))},
      {"302 is not followed",
       {Server::Answer{302, {{"Location", "/tm/elsewhere"}}, ""}, {}},
       std::unexpected(refused(302, "request.failed"))},
      {"499", {Server::Answer{499, {}, R"({"code":"x.y"})"}, {}}, std::unexpected(refused(499, "x.y"))},
      {"500", {Server::Answer{500, {}, R"({"code":"server.broken"})"}, {}}, std::unexpected(unreachable)},
      {"503 whatever its body",
       {Server::Answer{503, {{"Retry-After", "10"}}, R"({"code":"x"})"}, {}},
       std::unexpected(unreachable)},
      {"a dropped connection", {std::nullopt, Server::Fault::dropAfterRequest}, std::unexpected(unreachable)},
  };
  Server server;
  Service service(server, trusting(server));
  for (const auto& c : cases) {
    server.script(c.step);
    // The server is shared by all rows, so each one is measured from the count before it.
    const auto before = server.requests().size();
    // The address is only a filler; the outcome depends on the scripted step alone.
    EXPECT_EQ(service.client.account().signUpStart("a@example.org"), c.challengeResult) << c.name;
    EXPECT_EQ(server.requests().size(), before + 1) << c.name;  // one request, never a retry or a redirect
  }

  // A call whose answer is ignored completes on any status from 200 to 299, whatever its body.
  for (int status : {200, 204, 299}) {
    // A 204 has no body in HTTP, so that round sends none; the others send a text that a reading
    // call would turn down.
    server.answer({status, {}, status == 204 ? "" : "not json"});
    EXPECT_TRUE(service.client.account().signOut("t")) << status;
  }
  // Ignoring the body of a success does not extend to refusals: their code is still read.
  server.answer({401, {}, R"({"code":"account.session_expired"})"});
  EXPECT_EQ(service.client.account().signOut("t"), std::unexpected(refused(401, "account.session_expired")));
}

// 512 MiB sent in 64 KiB pieces, the server holding one piece: with its length announced, or
// running until the connection ends.
Server::Answer hugeAnswer(int status, bool announcesLength) {
  // The piece is 65,536 bytes and goes out 8,192 times, which makes 536,870,912 bytes without the
  // server having to build them in memory.
  return Server::Answer{status, {}, std::string(std::size_t{64} << 10, 'x'), 8192, announcesLength};
}

// An answer larger than its call can carry is a bad answer, whatever its status, and the reading
// stops near the call's limit rather than after 512 MiB (the bytes the server got out are what the
// client took in, give or take the connection's buffers).
TEST(HttpsServiceClientAnswers, AnAnswerOverItsCallsLimitIsABadAnswerAndIsNotReadOn) {
  struct Case {
    std::string name;
    Server::Answer answer;
    // The limit that the client is expected to put on this kind of call; it is used only for the
    // check on the bytes sent.
    std::int64_t limit;
    // Makes the call and tells whether it gave a bad answer. The server is passed in because the
    // storage calls need an address on it, and each row has a server of its own. Inside Case the
    // name hides the helper function refused.
    std::function<bool(HttpsServiceClient&, const Server&)> refused;
  };
  const auto json = AnswerLimits::json;
  const auto object = AnswerLimits::syncedObject;
  const std::vector<Case> cases{
      {"a JSON call, length announced", hugeAnswer(200, true), json,
       [](HttpsServiceClient& client, const Server&) {
         return client.account().signUpStart("a@example.org") == std::unexpected(badAnswer);
       }},
      {"a JSON call, no length", hugeAnswer(200, false), json,
       [](HttpsServiceClient& client, const Server&) {
         return client.account().keys("t") == std::unexpected(badAnswer);
       }},
      {"a refusal with a huge body", hugeAnswer(403, false), json,
       [](HttpsServiceClient& client, const Server&) {
         return client.account().keys("t") == std::unexpected(badAnswer);
       }},
      {"the configuration", hugeAnswer(200, false), json,
       [](HttpsServiceClient& client, const Server&) {
         return client.configuration(std::nullopt) == ServiceResult<ConfigurationAnswer>(std::unexpected(badAnswer));
       }},
      {"a synced object, no length", hugeAnswer(200, false), object,
       [](HttpsServiceClient& client, const Server& server) {
         // For an object, too large is an error and not the empty optional, which stands for an
         // object that cannot be had.
         return client.objects().getObject(server.address("o/1")) == ReadResult(std::unexpected(badAnswer));
       }},
      {"a storage reply to a PUT", hugeAnswer(200, false), AnswerLimits::storageReply,
       [](HttpsServiceClient& client, const Server& server) {
         return client.objects().putObject(base::bytesOf("sealed"), server.address("o/1")) ==
                ServiceDone(std::unexpected(badAnswer));
       }},
  };
  for (const auto& c : cases) {
    // A new server per row, so the count of bytes sent belongs to this answer alone.
    Server server;
    Service service(server, trusting(server));
    server.answer(c.answer);
    EXPECT_TRUE(c.refused(service.client, server)) << c.name;
    // The client can return while the server is still writing, so the count is read only after the
    // server has finished with this answer.
    ASSERT_TRUE(server.waitForServed(1)) << c.name;
    // The extra 64 MiB leaves room for what the server wrote into buffers and the client did not
    // take. Reading to the end would count 512 MiB.
    EXPECT_LT(server.bodyBytesSent(), static_cast<std::uint64_t>(c.limit + (std::int64_t{64} << 20))) << c.name;
  }
}

// At the transport: an answer over the request's limit keeps none of its body; one at the limit
// is whole.
TEST(CurlServiceTransport, AnAnswerOverTheLimitKeepsNothingAndOneAtTheLimitIsWhole) {
  Server server;  // each answer on a connection of its own: one without a length ends with it
  CurlServiceTransport transport(trusting(server));
  struct Case {
    std::string name;
    std::size_t bodySize;
    bool announcesLength;
    // Whether the answer must be reported as over the limit.
    bool over;
  };
  // The body sizes sit right at this edge: 100,000 bytes pass and 100,001 do not. Both are tried
  // with and without an announced length, since without one the excess shows only while reading.
  const std::int64_t limit = 100'000;
  for (const auto& c : {Case{"at the limit", 100'000, true, false}, Case{"one byte over", 100'001, true, true},
                        Case{"one byte over, no length", 100'001, false, true},
                        Case{"at the limit, no length", 100'000, false, false}}) {
    server.answer({200, {}, std::string(c.bodySize, 'b'), 1, c.announcesLength});
    // Given by position: method, address, headers, body, kind of transfer and the limit in bytes.
    ServiceRequest request{"GET", server.address("big"), {}, std::nullopt, TransferKind::call, limit};
    auto answer = transport.perform(request);
    // Too large is not a transport failure: perform still returns an answer with its status, and
    // bodyOverLimit tells the caller that the body was dropped.
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, 200) << c.name;
    EXPECT_EQ(answer->bodyOverLimit, c.over) << c.name;
    // Nothing is kept rather than the first 100,000 bytes, so a cut-off body cannot be taken for a
    // whole one.
    EXPECT_EQ(answer->body.size(), c.over ? 0u : c.bodySize) << c.name;
  }
}

TEST(HttpsServiceClientAnswers, AStalledAnswerEndsAsUnreachableOnceTheIdleLimitPasses) {
  Server server;
  // One second instead of the helper's 60, as the test has to sit through the whole limit.
  Service service(server, trusting(server, std::chrono::seconds(1)));
  // The server takes the request and then stays silent, so the idle limit is what ends the call.
  server.fault(Server::Fault::stallAfterRequest);
  EXPECT_EQ(service.client.account().keys("t"), std::unexpected(unreachable));
}

// Each call here must fail before it reaches the network. The result is the same "unreachable" a
// dead connection gives, so the empty request list at the end is what shows that nothing was sent.
TEST(HttpsServiceClientAnswers, NothingGoesOutThatCannotBeSentAsIs) {
  Server server;
  Service service(server, trusting(server));
  // A text that is not UTF-8 cannot be written as JSON unchanged.
  EXPECT_EQ(service.client.account().signUpStart(std::string("zo\xff@example.org")), std::unexpected(unreachable));
  // A token with a line break would add a header of its own.
  EXPECT_EQ(service.client.account().keys("t\r\nX-Evil: 1"), std::unexpected(unreachable));
  // Storage addresses that are not https with a host.
  const auto plain = "http://127.0.0.1:" + std::to_string(server.port()) + "/o";
  // Plain http to the live server's own port: a client that did try would have something to
  // connect to.
  EXPECT_EQ(service.client.objects().getObject(plain), std::unexpected(unreachable));
  EXPECT_EQ(service.client.recordings().putPart({1}, plain), std::unexpected(unreachable));
  const auto file = std::filesystem::temp_directory_path() / "tallowmere-service-put-test";
  // Clears away a file left by an earlier run, which would otherwise look like one written by the
  // call below.
  std::filesystem::remove(file);
  // libcurl can also handle file addresses, and an upload to one writes a local file. The check
  // that follows shows that the transfer was not started.
  EXPECT_EQ(service.client.objects().putObject({1}, "file://" + file.string()), std::unexpected(unreachable));
  EXPECT_FALSE(std::filesystem::exists(file));
  // The scheme in capitals is turned down as well, so storage addresses have to begin with it in
  // small letters.
  EXPECT_EQ(service.client.recordings().getRange("HTTPS://127.0.0.1:" + std::to_string(server.port()) + "/o", {0, 1}),
            std::unexpected(unreachable));
  EXPECT_TRUE(server.requests().empty());
}

// The configuration call reads statuses in its own way: 304 and 404 are results here, not refusals
// as they are for the account calls. It also goes out without a token, as it needs no account.
TEST(HttpsServiceClientAnswers, TheConfigurationMapsItsOwnStatusesAndSendsItsTagQuoted) {
  struct Case {
    std::string name;
    // The tag of the configuration the caller already holds, without quotes; nullopt when there is
    // none.
    std::optional<std::string> tag;
    Server::Answer answer;
    std::expected<ConfigurationAnswer, ServiceError> result;
  };
  // An empty body with 200 is an empty envelope and still a success, whereas 204 is a refusal even
  // though it lies between 200 and 299. For 429 the code is kept but the wait is dropped, unlike
  // in the account calls.
  const std::vector<Case> cases{
      {"200 without a tag",
       std::nullopt,
       {200, {}, "signed envelope"},
       ConfigurationEnvelope{base::bytesOf("signed envelope")}},
      {"200 with an empty body", "v7", {200, {}, ""}, ConfigurationEnvelope{}},
      {"304", "v7", {304, {}, ""}, ConfigurationNotModified{}},
      {"404", "v7", {404, {}, R"({"code":"request.not_found"})"}, ConfigurationNotPublished{}},
      {"204", std::nullopt, {204, {}, ""}, std::unexpected(refused(204, "request.failed"))},
      {"429 reads no Retry-After",
       std::nullopt,
       {429, {{"Retry-After", "30"}}, R"({"code":"rate"})"},
       std::unexpected(refused(429, "rate"))},
      {"503", std::nullopt, {503, {}, ""}, std::unexpected(unreachable)},
  };
  Server server;
  Service service(server, trusting(server));
  for (const auto& c : cases) {
    // The answer is set before the call, and the call's own request is then the last one in the
    // list.
    server.answer(c.answer);
    EXPECT_EQ(service.client.configuration(c.tag), c.result) << c.name;
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "GET") << c.name;
    EXPECT_EQ(request.target, "/tm/v1/configuration") << c.name;
    EXPECT_EQ(request.headers.at("x-tallowmere-client"), "linux/2.1/417") << c.name;
    EXPECT_FALSE(request.headers.count("authorization")) << c.name;
    EXPECT_EQ(request.headers.count("if-none-match") ? request.headers.at("if-none-match") : "<none>",
              c.tag ? "\"" + *c.tag + "\"" : "<none>")
        << c.name;
  }
}

// Uploads of an object and of a recording's part follow the same rules, so each row runs both
// ways.
TEST(HttpsServiceClientStorage, PutsCarryTheBytesAloneAndAreJudgedByStatus) {
  struct Case {
    std::string name;
    Server::Answer answer;
    ServiceDone result;
  };
  // Neither the code "expired" nor the Retry-After of 5 reaches the caller: a storage refusal has
  // its fixed code and no wait. The redirect is a refusal too, so the bytes do not travel on to
  // another address.
  const std::vector<Case> cases{
      {"200 with any body", {200, {}, "<xml/>"}, {}},
      {"201", {201, {}, ""}, {}},
      {"403", {403, {}, R"({"code":"expired"})"}, std::unexpected(refused(403, "storage.refused"))},
      {"302", {302, {{"Location", "/elsewhere"}}, ""}, std::unexpected(refused(302, "storage.refused"))},
      {"503", {503, {{"Retry-After", "5"}}, ""}, std::unexpected(unreachable)},
  };
  base::Bytes bytes(300 * 1024);
  // The sum wraps at 256: i = 8 gives 255 and i = 9 gives 286, so 30. As 31 is odd, any 256
  // neighbouring bytes hold every value once, zero and line breaks among them, so a transfer that
  // treated the body as text would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  Server server;
  Service service(server, trusting(server));
  for (const auto& c : cases) {
    for (bool part : {false, true}) {
      SCOPED_TRACE(c.name + (part ? ", part" : ", object"));
      server.answer(c.answer);
      // The query holds an escaped slash. Decoding it or escaping it again would change the
      // address, and with it what a signature covers.
      const auto address = server.address("bucket/o?X-Sig=a%2Fb&t=1");
      EXPECT_EQ(part ? service.client.recordings().putPart(bytes, address)
                     : service.client.objects().putObject(bytes, address),
                c.result);
      const auto request = server.requests().back();
      EXPECT_EQ(request.method, "PUT");
      EXPECT_EQ(request.target, "/bucket/o?X-Sig=a%2Fb&t=1");  // verbatim
      EXPECT_EQ(request.body, base::textOf(bytes));
      // The first two belong to the service and must not reach the storage. The "expect" header is
      // one libcurl can add to larger uploads by itself, so the transport has to hold it back.
      for (const char* ours : {"x-tallowmere-client", "authorization", "content-type", "expect"})
        EXPECT_FALSE(request.headers.count(ours)) << ours;
    }
  }
}

// Reading an object has three outcomes: its bytes, nothing when the storage refuses, or an error
// when the storage cannot be reached.
TEST(HttpsServiceClientStorage, ObjectsAreReadWholeAndRefusalsGiveNothing) {
  Server server;
  Service service(server, trusting(server));
  server.answer({200, {}, "sealed bytes"});
  EXPECT_EQ(service.client.objects().getObject(server.address("o/1?sig=x")), ReadResult(base::bytesOf("sealed bytes")));
  const auto request = server.requests().back();
  EXPECT_EQ(request.target, "/o/1?sig=x");
  // The list includes "range": a read of the whole object must not ask for a part of it.
  for (const char* ours : {"x-tallowmere-client", "authorization", "content-type", "range"})
    EXPECT_FALSE(request.headers.count(ours)) << ours;
  server.answer({404, {}, "gone"});
  // The text "gone" that came with the 404 is not mistaken for the object.
  EXPECT_EQ(service.client.objects().getObject(server.address("o/1")), ReadResult(std::nullopt));
  server.answer({500, {}, ""});
  EXPECT_EQ(service.client.objects().getObject(server.address("o/1")), std::unexpected(unreachable));
}

// A range read hands over bytes only when their number is exactly what was asked for; the status
// alone does not settle it.
TEST(HttpsServiceClientStorage, RangesGiveExactlyTheirBytesOrNothing) {
  const std::string file(200, 'f');
  struct Case {
    std::string name;
    // The end is not part of the range, while the HTTP header names the last byte: {76, 100} is 24
    // bytes and goes out as "bytes=76-99".
    ByteRange range;
    std::string range_header;
    Server::Answer answer;
    // An empty optional is a success without bytes; an error is expected only for the 502.
    std::expected<std::optional<base::Bytes>, ServiceError> result;
  };
  // The check on the length works both ways. A server that ignores the range and sends all 200
  // bytes for the 76 asked gives nothing, and so do 75 bytes with a 206. A 200 that carries just
  // the 24 bytes asked for is accepted.
  const std::vector<Case> cases{
      {"206 with the header's bytes",
       {0, 76},
       "bytes=0-75",
       {206, {}, file.substr(0, 76)},
       std::optional(base::bytesOf(file.substr(0, 76)))},
      {"200 with exactly the range",
       {76, 100},
       "bytes=76-99",
       {200, {}, file.substr(0, 24)},
       std::optional(base::bytesOf(file.substr(0, 24)))},
      {"a whole file sent with 200", {0, 76}, "bytes=0-75", {200, {}, file}, std::optional<base::Bytes>()},
      {"a short answer", {0, 76}, "bytes=0-75", {206, {}, file.substr(0, 75)}, std::optional<base::Bytes>()},
      {"a sealed part", {76, 8388712}, "bytes=76-8388711", {416, {}, ""}, std::optional<base::Bytes>()},
      {"403", {0, 76}, "bytes=0-75", {403, {}, "expired"}, std::optional<base::Bytes>()},
      {"502", {0, 76}, "bytes=0-75", {502, {}, ""}, std::unexpected(unreachable)},
  };
  Server server;
  Service service(server, trusting(server));
  for (const auto& c : cases) {
    server.answer(c.answer);
    EXPECT_EQ(service.client.recordings().getRange(server.address("file?sig=1"), c.range), c.result) << c.name;
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "GET") << c.name;
    EXPECT_EQ(request.target, "/file?sig=1") << c.name;
    EXPECT_EQ(request.headers.count("range") ? request.headers.at("range") : "", c.range_header) << c.name;
    for (const char* ours : {"x-tallowmere-client", "authorization", "content-type"})
      EXPECT_FALSE(request.headers.count(ours)) << c.name << ": " << ours;
  }
  // A range with no bytes in it asks for nothing.
  const auto before = server.requests().size();
  // As a header this range would read "bytes=10-9", which HTTP does not allow, so the client
  // answers with nothing by itself. The unchanged request count confirms it.
  EXPECT_EQ(service.client.recordings().getRange(server.address("file"), {10, 10}), ReadResult(std::nullopt));
  EXPECT_EQ(server.requests().size(), before);
}

// Opening a connection costs a TCP and a TLS handshake, so requests that follow one another have
// to share one.
TEST(CurlServiceTransport, KeepsOneConnectionForCallAfterCall) {
  // This server must leave the connection open after an answer, or the client would have nothing
  // to use again.
  Server server(Server::Connections::keptOpen);
  Service service(server, trusting(server));
  for (int i = 0; i < 5; ++i) {
    server.answer({200, {}, R"({"usageReporting":true})"});
    EXPECT_EQ(service.client.intake().usageReporting("t"), true) << i;
  }
  server.answer({200, {}, ""});
  // A storage upload after the service calls: it differs in kind and path but goes to the same
  // host and port, so it has to use the same connection.
  EXPECT_TRUE(service.client.objects().putObject({1, 2, 3}, server.address("o")));
  EXPECT_EQ(server.requests().size(), 6u);
  // Six requests over a single connection; a transport that set up a new one for each call would
  // show 6 here.
  EXPECT_EQ(server.connectionCount(), 1u);
}

// Two moments for a stop: while the server holds the request, and before perform is called. Both
// give "stopped", which keeps a caller's own decision apart from a network failure.
TEST(CurlServiceTransport, AStopEndsARequestInFlightAndOneAskedBeforeItStartsSendsNothing) {
  Server server;
  auto transport = std::make_shared<CurlServiceTransport>(trusting(server));
  // The request is taken but not answered, so it remains in flight until the stop ends it.
  server.fault(Server::Fault::stallAfterRequest);
  std::stop_source stop;
  // Written by the caller thread and read here only after join, so it needs no lock.
  std::expected<ServiceAnswer, TransportFailure> outcome;
  std::thread caller([&] {
    outcome = transport->perform(
        {"GET", server.address("slow"), {}, std::nullopt, TransferKind::call, AnswerLimits::json}, stop.get_token());
  });
  // Without this wait the stop could come before the request was sent, and the test would check
  // the second case twice.
  ASSERT_TRUE(server.waitForRequests(1));
  stop.request_stop();
  caller.join();
  EXPECT_EQ(outcome, std::unexpected(TransportFailure::stopped));

  std::stop_source early;
  early.request_stop();
  EXPECT_EQ(
      transport->perform({"GET", server.address("never"), {}, std::nullopt, TransferKind::call, AnswerLimits::json},
                         early.get_token()),
      std::unexpected(TransportFailure::stopped));
  // Still the one request from the first half; the second call did not reach the server.
  EXPECT_EQ(server.requests().size(), 1u);
}

// A network that is down until the test says otherwise, and tells when someone waits for it.
class ScriptedPath final : public platform::NetworkPath {
 public:
  // Returns true once the network is reachable, and false when the deadline or the stop comes
  // first. Several threads may wait at once.
  bool waitUntilReachable(std::chrono::steady_clock::time_point deadline, std::stop_token stop) override {
    std::unique_lock held(lock_);
    // Counted under the lock and before the wait begins, so whoever sees the count knows that the
    // caller has come this far. The wait below gives the lock up, which lets comeOnline in.
    ++waiting_;
    // Wakes waitForAWaiter. Threads waiting for the network sleep on the same condition; they
    // check reachable_ again and go back to sleep.
    changed_.notify_all();
    // Gives back the value of the test on reachable_ at the end, so a stop or a passed deadline
    // yields false while the network is down. If it is already up, this returns at once.
    return changed_.wait_until(held, stop, deadline, [&] { return reachable_; });
  }
  // Blocks the test until some thread has asked for the network. It returns at once if that has
  // already happened, as the count is kept.
  void waitForAWaiter() {
    std::unique_lock held(lock_);
    changed_.wait(held, [&] { return waiting_ > 0; });
  }
  void comeOnline() {
    std::lock_guard guard(lock_);
    // Set under the lock, so a thread that has just found it false cannot miss the wake-up. It is
    // not set back, so later waits return at once.
    reachable_ = true;
    changed_.notify_all();
  }
  // The number of waits begun so far. It does not go down when a wait ends, so 0 means that nobody
  // has asked at all.
  int waiters() {
    std::lock_guard guard(lock_);
    return waiting_;
  }

 private:
  // Guards reachable_ and waiting_.
  std::mutex lock_;
  // The _any variant is needed because only it has a wait that takes a stop token.
  std::condition_variable_any changed_;
  bool reachable_ = false;
  int waiting_ = 0;
};

// A short call is tried at once and may fail, while a recording's part is held back until there is
// a network. The loopback server can be reached throughout; only the scripted path says that the
// network is down.
TEST(CurlServiceTransport, PartsWaitForANetworkWhileCallsDoNot) {
  Server server;
  auto path = std::make_shared<ScriptedPath>();
  auto settings = trusting(server);
  // The path has to be in the settings by now, because the transport receives them when it is
  // built.
  settings.networkPath = path;
  Service service(server, settings);

  server.answer({200, {}, R"({"usageReporting":false})"});
  EXPECT_EQ(service.client.intake().usageReporting("t"), false);
  // The call went through while the path was down and did not even ask it.
  EXPECT_EQ(path->waiters(), 0);

  server.answer({200, {}, ""});
  ServiceDone put;
  // On a thread of its own, because putPart blocks until comeOnline is called further down.
  std::thread uploader([&] { put = service.client.recordings().putPart({9, 9}, server.address("part/1")); });
  // Once this returns, the uploader is known to have reached its wait; without it, the count below
  // could be 1 merely because the thread had not started yet.
  path->waitForAWaiter();
  EXPECT_EQ(server.requests().size(), 1u);  // the part has not gone out while offline
  path->comeOnline();
  // Only after the join may put be read, since the uploader writes it.
  uploader.join();
  EXPECT_TRUE(put);
  // The call and then the part. Had the part been sent more than once, the count would be higher.
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests().back().body, std::string("\x09\x09"));
}

}  // namespace
