// The crash-report sender against the real service client, over HTTPS on loopback: what each
// answer of the diagnostics call does to the waiting reports.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/Log.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using tallowmere::CrashReport;
using tallowmere::CrashReportSender;
using Server = tallowmere::testing::ScriptedHttpsServer;

// Reports every level as disabled and discards what is written, so the sender's log lines stay out
// of the system's log.
class QuietWireSenderSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Builds a filled-in stall report whose id and time follow from `n`: 2 gives an id ending in
// 000000000002 and the time 1772357402000. The same `n` gives the same id again, so a test can
// work out the expected ids by calling this a second time.
CrashReport wireStall(int n) {
  CrashReport report;
  char id[40];
  // Twelve padded digits fill the last group of the UUID; its 36 characters and the terminator fit
  // in the 40.
  std::snprintf(id, sizeof id, "A0000000-0000-4000-8000-%012d", n);
  report.reportID = *base::UUID::fromText(id);
  report.installID = *base::UUID::fromText("B0000000-0000-4000-8000-000000000002");
  report.occurredAt = marlowgate::Timestamp{1772357400000 + n * 1000, 3600};
  report.appVersion = "1.4.2";
  report.build = 1204;
  report.channel = "release";
  report.osVersion = "Debian GNU/Linux 12 (bookworm)";
  report.platform = "linux";
  report.kind = CrashReport::Kind::stall;
  report.hangSeconds = 2.5;
  return report;
}

// Joins a real store, client and server, but plays the sender's threads and timers by hand: work
// runs inline and delays are only recorded. What `kick` starts has therefore finished when it
// returns, and a test can check the outcome at once.
class CrashReportSenderWireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-crash-wire-XXXXXX";
    // `mkdtemp` writes the folder's name over the X's, so the pattern has to be a writable array.
    // A fresh folder keeps one test's reports from another's counts.
    dataFolder_ = ::mkdtemp(pattern);
    store_ = std::make_shared<tallowmere::CrashReportStore>(dataFolder_, base::UUID{});
    tallowmere::platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = server_.certificateFile();
    auto client = std::make_shared<tallowmere::HttpsServiceClient>(
        *tallowmere::ServiceEnvironment::configured(server_.address("tm/")), "1.4.2", "1204",
        std::make_shared<tallowmere::platform::CurlServiceTransport>(settings));
    // The callbacks read the fixture through `this` at each call, so a test may change `signedIn_`
    // between two sends.
    sender_ =
        CrashReportSender::make({store_, client, [] { return true; }, [this] { return signedIn_; },
                                 [](const CrashReportSender::Call& call) { return call("token-7"); },
                                 [this] { ++turnedOff_; }, log_, clock_, [](std::function<void()> work) { work(); },
                                 [this](double seconds, std::function<void()> work) {
                                   waits_.push_back(seconds);
                                   // Only the latest postponed work is kept; a test lets the delay
                                   // end by calling `retry_`.
                                   retry_ = std::move(work);
                                 },
                                 [] { return 0.0; }, nullptr, nullptr});
  }
  void TearDown() override { std::filesystem::remove_all(dataFolder_); }

  // The ids of the reports the server was sent, in order.
  std::vector<std::string> sentIDs() const {
    std::vector<std::string> ids;
    for (const auto& request : server_.requests()) {
      auto body = marlowgate::JSONValue::parse(request.body);
      const marlowgate::JSONValue* report = body ? body->member("report") : nullptr;
      // A request without a readable report still adds an entry, so the list stays as long as the
      // number of requests and a stray one shows up.
      ids.push_back(report && report->member("reportID") ? *report->member("reportID")->string() : "<no report>");
    }
    return ids;
  }

  Server server_;
  std::filesystem::path dataFolder_;
  std::shared_ptr<tallowmere::CrashReportStore> store_;
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<QuietWireSenderSystemLog>());
  std::shared_ptr<CrashReportSender> sender_;
  bool signedIn_ = false;
  int turnedOff_ = 0;
  std::vector<double> waits_;
  std::function<void()> retry_;
};

// One `kick` sends all three reports in order. The 413 and the 400 each drop theirs, which makes
// two dropped; the 429 keeps the third and turns its Retry-After of 120 into the recorded wait.
TEST_F(CrashReportSenderWireTest, RefusalsDropRetryAfterWaitsAndAcceptedReportsGo) {
  store_->add({wireStall(1), wireStall(2), wireStall(3)});
  server_.answer({413, {}, R"({"error":{"code":"report.too_large"}})"});
  server_.answer({400, {}, "{}"});
  server_.answer({429, {{"Retry-After", "120"}}, "{}"});
  sender_->kick();
  EXPECT_EQ(sentIDs(), (std::vector<std::string>{wireStall(1).reportID.text(), wireStall(2).reportID.text(),
                                                 wireStall(3).reportID.text()}));
  EXPECT_EQ(sender_->droppedSinceLaunch(), 2);
  EXPECT_EQ(waits_, std::vector<double>{120});

  // The body is the report alone under "report", sent without a token while signed out.
  const auto first = server_.requests().front();
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/tm/v1/diagnostics");
  EXPECT_FALSE(first.headers.count("authorization"));
  auto body = marlowgate::JSONValue::parse(first.body);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->object()->size(), 1u);
  EXPECT_EQ(*body->member("report")->member("osVersion")->string(), "Debian GNU/Linux 12 (bookworm)");

  signedIn_ = true;
  server_.answer({200, {}, R"({"stored":true})"});
  // The wait is played in two steps: the clock moves by the 120 s asked for, then the kept work
  // runs. Only the third report is left, and it now carries the token, as the person has signed in
  // meanwhile.
  clock_->advance(std::chrono::seconds(120));
  retry_();
  EXPECT_EQ(sender_->sentSinceLaunch(), 1);
  EXPECT_EQ(sender_->waiting(), 0);
  EXPECT_EQ(server_.requests().back().headers.at("authorization"), "Bearer token-7");
}

// The 503 stops the run after one request: both reports stay and a wait of 60 s is recorded.
TEST_F(CrashReportSenderWireTest, ServerFailuresBackOffAndAnAccountWithReportingOffEmptiesTheStore) {
  store_->add({wireStall(1), wireStall(2)});
  server_.answer({503, {}, ""});
  sender_->kick();
  EXPECT_EQ(waits_, std::vector<double>{60});
  EXPECT_EQ(sender_->waiting(), 2);

  server_.answer({200, {}, R"({"stored":true,"usageReporting":false})"});
  // Sends again without `retry_` being called. The answer says reporting is off, so both reports
  // go although only one was sent: two requests in all, and none counted as sent despite `stored`.
  sender_->networkReturned();
  EXPECT_EQ(turnedOff_, 1);
  EXPECT_EQ(sender_->waiting(), 0);
  EXPECT_EQ(sender_->sentSinceLaunch(), 0);
  EXPECT_EQ(server_.requests().size(), 2u);
}

}  // namespace
