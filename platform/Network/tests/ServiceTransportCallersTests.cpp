// How the transport carries many callers on a real HTTPS server on loopback: the connections it
// keeps serve whichever thread calls next, a stop ends one caller's request alone, and a call's
// small body goes out with its head.

#include <gtest/gtest.h>

#include <barrier>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Service/AnswerLimits.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;
using CallOutcome = std::expected<ServiceAnswer, TransportFailure>;

CurlServiceTransport::Settings trustingItsServer(const Server& server) {
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = server.certificateFile();
  return settings;
}

ServiceRequest callTo(const Server& server, const std::string& path) {
  return {"GET", server.address(path), {}, std::nullopt, TransferKind::call, AnswerLimits::json};
}

int answeredStatus(const CallOutcome& outcome) { return outcome ? outcome->status : -1; }

// A call on a thread of its own, waited for.
int statusFromAnotherThread(CurlServiceTransport& transport, const ServiceRequest& request) {
  int status = -1;
  std::thread([&] { status = answeredStatus(transport.perform(request)); }).join();
  return status;
}

TEST(CurlServiceTransportCallers, CallsFromOtherThreadsReuseTheConnectionsKept) {
  struct Case {
    std::string name;
    int callersAtOnce;
    int callsEach;
  };
  const std::vector<Case> cases{
      {"one caller after another", 1, 5},
      {"four callers at once", 4, 5},
  };
  constexpr int laterCalls = 6;
  for (const auto& c : cases) {
    Server server(Server::Connections::keptOpen);
    for (int i = 0; i < c.callersAtOnce * c.callsEach + laterCalls; ++i) server.answer({200, {}, "{}"});
    CurlServiceTransport transport(trustingItsServer(server));

    std::barrier together(c.callersAtOnce);
    std::vector<int> answered(static_cast<std::size_t>(c.callersAtOnce), 0);
    std::vector<std::thread> callers;
    for (int n = 0; n < c.callersAtOnce; ++n)
      callers.emplace_back([&, n] {
        together.arrive_and_wait();
        for (int i = 0; i < c.callsEach; ++i)
          if (answeredStatus(transport.perform(callTo(server, "busy"))) == 200) ++answered[static_cast<std::size_t>(n)];
      });
    for (auto& caller : callers) caller.join();
    for (int n = 0; n < c.callersAtOnce; ++n)
      EXPECT_EQ(answered[static_cast<std::size_t>(n)], c.callsEach) << c.name << ": caller " << n;
    const std::size_t opened = server.connectionCount();
    EXPECT_GE(opened, 1u) << c.name;
    EXPECT_LE(opened, static_cast<std::size_t>(c.callersAtOnce)) << c.name;

    // Each later call comes from a thread that never called before, and finds a connection open.
    for (int i = 0; i < laterCalls; ++i)
      EXPECT_EQ(statusFromAnotherThread(transport, callTo(server, "later")), 200) << c.name << ": later call " << i;
    EXPECT_EQ(server.connectionCount(), opened) << c.name;
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(c.callersAtOnce * c.callsEach + laterCalls)) << c.name;
  }
}

TEST(CurlServiceTransportCallers, AStopEndsOneCallersRequestWhileAnotherThreadsCallsGoOn) {
  Server server;
  server.fault(Server::Fault::stallAfterRequest);
  server.answer({200, {}, "{}"});
  server.answer({201, {}, "{}"});
  CurlServiceTransport transport(trustingItsServer(server));

  std::stop_source stop;
  CallOutcome held = std::unexpected(TransportFailure::noAnswer);
  std::thread holder([&] { held = transport.perform(callTo(server, "held"), stop.get_token()); });
  ASSERT_TRUE(server.waitForRequests(1));
  // The held request holds up no one else's.
  EXPECT_EQ(statusFromAnotherThread(transport, callTo(server, "beside")), 200);
  stop.request_stop();
  holder.join();
  EXPECT_EQ(held, std::unexpected(TransportFailure::stopped));
  // What the stopped request was carried by serves the next caller.
  EXPECT_EQ(statusFromAnotherThread(transport, callTo(server, "after")), 201);
  EXPECT_EQ(server.requests().size(), 3u);
}

// The service reads a call whole on one wake-up: its head and a small body come in one TLS record.
TEST(CurlServiceTransportCallers, ACallsSmallBodyComesWithItsHeadInOneRecord) {
  struct Case {
    std::string name;
    std::string method;
    std::optional<std::string> body;
  };
  const std::vector<Case> cases{
      {"a POST without a body", "POST", std::nullopt},
      {"a POST of a small JSON body", "POST", std::string(215, 'j')},
      {"a PUT of 4 KiB", "PUT", std::string(4096, 'b')},
      {"a DELETE with a body", "DELETE", std::string(40, 'd')},
  };
  Server server(Server::Connections::keptOpen);
  for (std::size_t i = 0; i < cases.size(); ++i) server.answer({200, {}, "{}"});
  CurlServiceTransport transport(trustingItsServer(server));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = callTo(server, "v1/x");
    request.method = c.method;
    const auto bytes = base::bytesOf(c.body.value_or(""));
    if (c.body) request.body = base::ByteView(bytes);
    ASSERT_EQ(answeredStatus(transport.perform(request)), 200);
    const auto received = server.requests().back();
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.body, c.body.value_or(""));
    EXPECT_FALSE(received.headers.contains("content-type")) << "a type the request did not name";
    EXPECT_EQ(received.tlsRecords, 1);
  }
}

}  // namespace
