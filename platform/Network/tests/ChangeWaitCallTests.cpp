// The long poll of the change feed on the wire: its request, its answer, and a stop that ends a
// request the service still holds, against a real HTTPS server on loopback.

#include <gtest/gtest.h>

#include <future>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

class ChangeWaitCallTest : public ::testing::Test {
 protected:
  tallowmere::HttpsServiceClient client() {
    tallowmere::platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = server.certificateFile();
    // No idle limit ends a held request within any test's time: only the stop can.
    settings.callIdle = std::chrono::seconds(3600);
    return tallowmere::HttpsServiceClient(tallowmere::ServiceEnvironment{server.address("tm/")}, "2.1", "417",
                                          std::make_shared<tallowmere::platform::CurlServiceTransport>(settings));
  }
  tallowmere::testing::ScriptedHttpsServer server;
};

TEST_F(ChangeWaitCallTest, AsksPastTheRevisionItHasAndReadsTheNewest) {
  server.answer({200, {}, R"({"revision":9})"});
  server.answer({200, {}, R"({"revision":"9"})"});
  server.answer({404, {}, R"({"code":"request.not_found"})"});
  auto https = client();
  EXPECT_EQ(https.objects().awaitChanges("a1", 7, 25, {}), 9);
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/tm/v1/changes/wait?after=7&wait=25");
  EXPECT_EQ(request.headers.at("authorization"), "Bearer a1");
  EXPECT_EQ(https.objects().awaitChanges("a1", 7, 25, {}),
            std::unexpected(tallowmere::ServiceError(tallowmere::ServiceBadAnswer{})));
  EXPECT_EQ(https.objects().awaitChanges("a1", 7, 25, {}),
            std::unexpected(tallowmere::ServiceError(tallowmere::ServiceRefused{404, "request.not_found", {}})));
}

TEST_F(ChangeWaitCallTest, AStopEndsARequestTheServiceHolds) {
  server.fault(tallowmere::testing::ScriptedHttpsServer::Fault::stallAfterRequest);
  auto https = client();
  std::stop_source stop;
  auto held =
      std::async(std::launch::async, [&] { return https.objects().awaitChanges("a1", 7, 25, stop.get_token()); });
  ASSERT_TRUE(server.waitForRequests(1));
  EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "held by the service";
  stop.request_stop();
  EXPECT_EQ(held.get(), tallowmere::serviceUnreachable());
}

}  // namespace
