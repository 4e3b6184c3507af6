/*
 * Runs both libcurl transports against a scripted HTTPS server on this machine and checks what
 * came back as well as what the server saw. A test scripts an answer or a fault, makes a blocking
 * call, then inspects the outcome and the requests recorded. The certificate settings decide
 * whether the connection gets as far as a request. Failures are told apart by three things:
 * whether the whole body went out, whether a trace or metrics exist, and whether the certificate
 * was the cause.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/Transcription/CurlKeyCheckTransport.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using tallowmere::platform::CurlKeyCheckTransport;
using tallowmere::platform::CurlSettings;
using tallowmere::platform::CurlTranscriptionTransport;
using Server = tallowmere::testing::ScriptedHttpsServer;

// Settings that accept the scripted server's own certificate, without which the calls end in the
// handshake. The idle default equals that of CurlSettings; tests that wait for a stall pass a
// short one.
CurlSettings trusting(const Server& server, std::chrono::seconds idle = std::chrono::seconds(1800)) {
  CurlSettings settings;
  settings.certificateAuthorities = server.certificateFile();
  settings.idleTimeout = idle;
  return settings;
}

// The bytes run 3, 10, 17 and so on, wrapping past 255 (index 36 gives 255, index 37 gives 6). As
// 7 is odd, all 256 values occur before the pattern repeats, zero and line breaks among them, so a
// body cut at a zero byte or shifted would not compare equal.
base::Bytes bodyOf(std::size_t size) {
  base::Bytes body(size);
  for (std::size_t i = 0; i < size; ++i) body[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return body;
}

// Collects the reported fractions in order. The function it hands out keeps a pointer to this
// object, which must therefore outlive the call that reports to it.
struct Progress {
  std::mutex lock;
  std::vector<double> fractions;
  TranscriptionTransport::Progress function() {
    return [this](double f) {
      std::lock_guard guard(lock);
      fractions.push_back(f);
    };
  }
};

// The key and content type are fixed here, and the tests compare what the server received with
// these same strings.
TransportRequest requestTo(const std::string& address, const base::Bytes& body) {
  return TransportRequest{body, "multipart/form-data; boundary=B", address, "sk-key", {{"X-Tallowmere-Client", "t/1"}}};
}

TEST(CurlTranscriptionTransport, EveryStatusIsAReplyWithItsBodyAndHeaders) {
  struct Case {
    int status;
    std::map<std::string, std::string> headers;
    std::string body;
  };
  // Error statuses stand beside 200 because the transport does not judge them: 401 and 500 must
  // come back as replies with their bodies, and Retry-After must survive for the caller to read.
  const std::vector<Case> cases{
      {200, {{"Content-Type", "application/json"}}, R"({"segments": []})"},
      {401, {}, R"({"error": "bad key"})"},
      {429, {{"Retry-After", "7"}}, ""},
      {500, {}, "boom"},
      {503, {{"Retry-After", "12"}, {"X-Tallowmere-Allowance", "90/600"}}, R"({"code": "transcription.busy"})"},
  };
  Server server;
  CurlTranscriptionTransport transport(trusting(server));
  for (const auto& c : cases) {
    server.answer({c.status, c.headers, c.body});
    auto outcome = transport.send(requestTo(server.address("v1/audio/transcriptions"), bodyOf(1000)), nullptr, {});
    auto* reply = std::get_if<TransportReply>(&outcome);
    ASSERT_TRUE(reply) << c.status;
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(base::textOf(reply->body), c.body);
    // Only the scripted headers are looked up, so others the server adds do no harm.
    for (const auto& [name, value] : c.headers) EXPECT_EQ(reply->headers.at(name), value) << name;
    ASSERT_TRUE(reply->trace && reply->trace->metrics);
    EXPECT_EQ(reply->trace->sentBytes, 1000);
    EXPECT_FALSE(reply->trace->error);
    EXPECT_TRUE(reply->trace->metrics->connected);
    EXPECT_TRUE(reply->trace->metrics->responseStarted);
    EXPECT_EQ(reply->trace->metrics->networkProtocol, TransportTrace::NetworkProtocol::h1);
  }
}

TEST(CurlTranscriptionTransport, TheRequestCarriesTheBodyAndOnlyTheGivenHeaders) {
  Server server;
  // The cookie comes with the first answer so that the second request, sent through the same
  // transport, would show it if it had been kept.
  server.answer({200, {{"Set-Cookie", "session=1"}}, "{}"});
  server.answer({200, {}, "{}"});
  CurlTranscriptionTransport transport(trusting(server));
  const auto body = bodyOf(300'000);
  Progress progress;
  transport.send(requestTo(server.address("v1/audio/transcriptions"), body), progress.function(), {});
  transport.send(requestTo(server.address("v1/audio/transcriptions"), body), nullptr, {});
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& first = requests[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/v1/audio/transcriptions");
  EXPECT_EQ(first.headers.at("authorization"), "Bearer sk-key");
  // Counted on the raw lines, since a lookup by name in the map could not show that the header
  // went out twice.
  EXPECT_EQ(
      std::ranges::count_if(first.headerLines, [](const std::string& l) { return l.starts_with("Authorization"); }), 1);
  EXPECT_EQ(first.headers.at("content-type"), "multipart/form-data; boundary=B");
  EXPECT_EQ(first.headers.at("x-tallowmere-client"), "t/1");
  EXPECT_EQ(first.headers.count("expect"), 0u);
  EXPECT_EQ(first.body, base::textOf(body));
  EXPECT_EQ(requests[1].headers.count("cookie"), 0u) << "a cookie is never kept or sent back";

  std::lock_guard guard(progress.lock);
  ASSERT_FALSE(progress.fractions.empty());
  EXPECT_TRUE(std::ranges::is_sorted(progress.fractions));
  // Exact equality holds because the transport reports a literal 1.0 once the body is out, not a
  // quotient.
  EXPECT_EQ(progress.fractions.back(), 1.0);
  // For 300,000 bytes a report needs 3,000 more than the last one. A first report, 99 such steps
  // and a short final one make 101, so the bound leaves one to spare.
  EXPECT_LE(progress.fractions.size(), 102u) << "reports are thinned";
}

TEST(CurlTranscriptionTransport, FailuresTellWhetherTheWholeBodyWentOut) {
  Server server;
  const auto small = bodyOf(2000);
  // Were it small enough to fit in the buffers, libcurl could hand over everything though the
  // server had stopped reading, and the call would count as fully sent.
  const auto large = bodyOf(32 * 1024 * 1024);  // more than any socket buffers hold

  // The server reads everything and then says nothing: the idle time-out fires after the upload.
  server.fault(Server::Fault::stallAfterRequest);
  // One second of silence is enough here; the default would hold the test for half an hour.
  auto stalled = CurlTranscriptionTransport(trusting(server, std::chrono::seconds(1)))
                     .send(requestTo(server.address("x"), small), nullptr, {});
  ASSERT_TRUE(std::holds_alternative<TransportTimedOutAfterUpload>(stalled));
  EXPECT_EQ(std::get<TransportTimedOutAfterUpload>(stalled).trace->sentBytes, 2000);
  // The outcome is chosen by libcurl's time-out code, and the trace carries that same code as a
  // number.
  EXPECT_EQ(std::get<TransportTimedOutAfterUpload>(stalled).trace->error, 28);

  // The server stops reading part way: the idle time-out fires while the body is going out.
  server.fault(Server::Fault::stallWhileReading);
  auto stuck = CurlTranscriptionTransport(trusting(server, std::chrono::seconds(1)))
                   .send(requestTo(server.address("x"), large), nullptr, {});
  ASSERT_TRUE(std::holds_alternative<TransportNoReply>(stuck));
  EXPECT_FALSE(std::get<TransportNoReply>(stuck).bodyFullySent);
  EXPECT_LT(std::get<TransportNoReply>(stuck).trace->sentBytes, std::int64_t(large.size()));

  // The connection is dropped after the whole request: no answer, the body went out.
  server.fault(Server::Fault::dropAfterRequest);
  // Keeps the long idle limit, so the call ends because the connection closes and not by a
  // time-out. With all 2000 bytes out, that gives no reply with the body fully sent.
  auto dropped = CurlTranscriptionTransport(trusting(server)).send(requestTo(server.address("x"), small), nullptr, {});
  ASSERT_TRUE(std::holds_alternative<TransportNoReply>(dropped));
  EXPECT_TRUE(std::get<TransportNoReply>(dropped).bodyFullySent);
  EXPECT_TRUE(std::get<TransportNoReply>(dropped).trace->error);
}

TEST(CurlTranscriptionTransport, RefusesWhatWouldLeakTheKeyOrFollowTheServerElsewhere) {
  Server server;
  CurlTranscriptionTransport transport(trusting(server));

  // A redirect comes back as the answer it is; nothing follows it.
  server.answer({302, {{"Location", "https://127.0.0.1:1/elsewhere"}}, ""});
  auto redirected = transport.send(requestTo(server.address("x"), bodyOf(10)), nullptr, {});
  ASSERT_TRUE(std::holds_alternative<TransportReply>(redirected));
  // The Location names a port where nothing listens, so a redirect that was followed would end in
  // an error without a reply. Getting the 302 itself shows that it was not.
  EXPECT_EQ(std::get<TransportReply>(redirected).status, 302);
  EXPECT_EQ(server.requests().size(), 1u);

  struct Case {
    const char* name;
    TransportRequest request;
  };
  const auto tiny = bodyOf(10);
  // Uses the port the server really listens on, so the refusal is due to the scheme and not to a
  // closed port.
  auto plain = requestTo("http://127.0.0.1:" + std::to_string(server.port()) + "/x", tiny);
  auto brokenKey = requestTo(server.address("x"), tiny);
  // Written out as it stands, this key would end its own header line and begin another.
  // performCurlCall refuses it before it makes a handle, so the result has neither status nor
  // error.
  brokenKey.bearer = "sk\r\nX-Injected: 1";
  auto brokenHeader = requestTo(server.address("x"), tiny);
  brokenHeader.headers["X-Client"] = "a\nb";
  for (const auto& c : std::vector<Case>{{"plain http", plain},
                                         {"a key with a line break", brokenKey},
                                         {"a header with a line break", brokenHeader}}) {
    auto outcome = transport.send(c.request, nullptr, {});
    ASSERT_TRUE(std::holds_alternative<TransportNoReply>(outcome)) << c.name;
    EXPECT_FALSE(std::get<TransportNoReply>(outcome).bodyFullySent) << c.name;
  }
  EXPECT_EQ(server.requests().size(), 1u) << "nothing more reached the server";

  // Without the test's certificate the server is not trusted.
  server.answer({200, {}, "{}"});
  // Default settings trust the system's certificates alone. The handshake fails before the request
  // goes out, so the server's count stays at 1, yet the trace holds an error because a connection
  // was tried.
  auto untrusted = CurlTranscriptionTransport().send(requestTo(server.address("x"), bodyOf(10)), nullptr, {});
  ASSERT_TRUE(std::holds_alternative<TransportNoReply>(untrusted));
  EXPECT_TRUE(std::get<TransportNoReply>(untrusted).trace->error);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CurlTranscriptionTransport, AStopEndsACallInFlightAndKeepsTheNextFromStarting) {
  Server server;
  server.fault(Server::Fault::stallAfterRequest);
  CurlTranscriptionTransport transport(trusting(server));  // the idle time-out alone would take half an hour
  std::stop_source stop;
  // Stops only once the server has the request, so the call is truly in flight and its 100 bytes
  // are out. The stop must come from another thread, as send blocks this one.
  std::thread stopper([&] {
    if (server.waitForRequests(1)) stop.request_stop();
  });
  auto outcome = transport.send(requestTo(server.address("x"), bodyOf(100)), nullptr, stop.get_token());
  stopper.join();
  ASSERT_TRUE(std::holds_alternative<TransportNoReply>(outcome));
  // A stop is reported like a lost connection: the bytes sent decide this flag, so the caller
  // learns that the server may have the whole body.
  EXPECT_TRUE(std::get<TransportNoReply>(outcome).bodyFullySent);

  // The client's next attempt under the same stop connects nowhere.
  server.answer({200, {}, "{}"});
  auto again = transport.send(requestTo(server.address("x"), bodyOf(100)), nullptr, stop.get_token());
  ASSERT_TRUE(std::holds_alternative<TransportNoReply>(again));
  const auto& unsent = std::get<TransportNoReply>(again);
  EXPECT_FALSE(unsent.bodyFullySent);
  // An error but no metrics: the stop is seen before a handle exists, and the call ends as
  // aborted. A refused address or header differs in having no trace at all.
  ASSERT_TRUE(unsent.trace);
  EXPECT_FALSE(unsent.trace->metrics) << "no connection was made";
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CurlTranscriptionTransport, AnAnswerPastThirtyTwoMebibytesIsNoReplyAndIsNotReadOn) {
  const std::string block(64 * 1024, 'x');
  constexpr std::uint64_t atTheLimit = 32 * 16;  // 32 MiB in 64 KiB blocks
  struct Case {
    const char* what;
    std::uint64_t blocks;
    bool announcesLength;
    bool whole;
  };
  // The limit is inclusive: 512 blocks of 64 KiB make 32 MiB and pass, while 513 do not. The last
  // case, 8192 blocks with no length given, can be caught only by counting the bytes as they
  // arrive.
  const std::vector<Case> cases{
      {"exactly the limit", atTheLimit, true, true},
      {"one block more, its length announced", atTheLimit + 1, true, false},
      {"512 MiB without a length", 512 * 16, false, false},
  };
  Server server;
  CurlTranscriptionTransport transport(trusting(server));
  for (const auto& c : cases) {
    // The server's count runs on across the cases, so each one is measured from its own start.
    const auto sentBefore = server.bodyBytesSent();
    server.answer({200, {}, block, c.blocks, c.announcesLength});
    auto outcome = transport.send(requestTo(server.address("x"), bodyOf(10)), nullptr, {});
    if (c.whole) {
      auto* reply = std::get_if<TransportReply>(&outcome);
      ASSERT_TRUE(reply) << c.what;
      EXPECT_EQ(reply->body.size(), atTheLimit * block.size()) << c.what;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<TransportNoReply>(outcome)) << c.what;
    // The status line said 200, but refusing a block makes libcurl end the call with a write
    // error, and a status is passed on only when the call ended well.
    EXPECT_TRUE(std::get<TransportNoReply>(outcome).trace->error) << c.what;
    // The connection's buffers let a few MiB more out, never the rest of a large answer.
    EXPECT_LT(server.bodyBytesSent() - sentBefore, (atTheLimit + 16 * 16) * block.size()) << c.what;
  }
}

TEST(CurlKeyCheckTransport, GivesTheStatusOfOneAuthorizedGetOrNone) {
  Server server;
  CurlKeyCheckTransport check(trusting(server, std::chrono::seconds(15)));
  for (int status : {200, 401, 404, 500}) {
    // Every answer sets a cookie, so the second to fourth requests would carry one if the checks
    // shared any state.
    server.answer({status, {{"Set-Cookie", "a=b"}}, "{}"});
    EXPECT_EQ(check.ask(server.address("v1/models"), "sk-key"), (CurlKeyCheckTransport::Answer{status, false}));
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/v1/models");
    EXPECT_EQ(request.headers.at("authorization"), "Bearer sk-key");
    EXPECT_EQ(request.headers.count("cookie"), 0u);
    EXPECT_TRUE(request.body.empty());
  }
  // Without an HTTP answer the status is empty, not zero, and the certificate flag stays false
  // because no handshake took place.
  EXPECT_EQ(check.ask("https://127.0.0.1:1/v1/models", "sk-key"), (CurlKeyCheckTransport::Answer{std::nullopt, false}))
      << "nothing listens there";
}

// A server whose certificate this computer does not trust is told apart from one that does not
// answer, by the key check and by the transcription transport alike; nothing reaches the former.
TEST(CurlTransports, ACertificateNotTrustedIsNotAServerThatDidNotAnswer) {
  struct Case {
    const char* name;
    bool trusted;          // false: only the system's certificates, which do not hold the server's own
    bool listening;        // false: the address is a closed port
    bool dropsConnection;  // the server reads the request and closes without an answer
    bool certificateRefused;
  };
  const std::vector<Case> cases{
      {"certificate not trusted", false, true, false, true},
      {"closed port", true, false, false, false},
      {"connection dropped after the request", true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so its record of requests begins empty and the check at the end
    // covers this case alone.
    Server server;
    if (c.dropsConnection) server.fault(Server::Fault::dropAfterRequest);
    CurlSettings settings = c.trusted ? trusting(server, std::chrono::seconds(15)) : CurlSettings{};
    // Matters for the untrusted case, whose default settings would otherwise allow half an hour of
    // silence.
    settings.idleTimeout = std::chrono::seconds(15);
    const std::string address = c.listening ? server.address("v1/models") : "https://127.0.0.1:1/v1/models";

    auto answer = CurlKeyCheckTransport(settings).ask(address, "sk-key");
    EXPECT_EQ(answer, (CurlKeyCheckTransport::Answer{std::nullopt, c.certificateRefused}));

    if (c.dropsConnection) server.fault(Server::Fault::dropAfterRequest);
    auto sent = CurlTranscriptionTransport(settings).send(requestTo(address, bodyOf(100)), nullptr, {});
    ASSERT_TRUE(std::holds_alternative<TransportNoReply>(sent));
    const auto& noReply = std::get<TransportNoReply>(sent);
    // A certificate failure is sorted out before the count of bytes sent is looked at; otherwise
    // it would pass for an ordinary broken upload, since none of the 100 bytes went out.
    EXPECT_EQ(noReply.certificateRefused, c.certificateRefused);
    if (c.certificateRefused) {
      EXPECT_FALSE(noReply.bodyFullySent);
      // Covers both calls above: neither the key check's GET nor the transcription POST, and so
      // neither key header, got past the handshake.
      EXPECT_TRUE(server.requests().empty()) << "nothing is sent to a server not trusted";
    }
  }
}

}  // namespace
