// A computer whose clock is off from the service's by more than a minute learns it from the
// service's answers, over the real client against the double, and says so once in the log.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceClockWatch.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"

namespace tallowmere::accounttests {
namespace {

// The double's routes as a transport: each request is served in process, headers and all.
class ServiceClockRoutes final : public ServiceTransport {
 public:
  explicit ServiceClockRoutes(std::shared_ptr<FakeService> service) : service_(std::move(service)) {}
  std::expected<ServiceAnswer, TransportFailure> perform(const ServiceRequest& request, std::stop_token) override {
    RulesHttpRequest served;
    served.method = request.method;
    served.path = request.url.substr(std::string_view(base).size() - 1);
    served.path = served.path.substr(0, served.path.find('?'));
    for (const auto& [name, value] : request.headers)
      if (name == "Authorization") served.bearerToken = bearerTokenOf(value);
    if (request.body) served.body.assign(request.body->begin(), request.body->end());
    const auto answer = serveRulesRequest(*service_, served);
    ServiceAnswer answered{answer.status, {{"Content-Type", answer.contentType}}, answer.body, false};
    for (const auto& [name, value] : answer.headers) answered.headers.emplace_back(name, value);
    return answered;
  }
  static constexpr const char* base = "https://service.test/";

 private:
  std::shared_ptr<FakeService> service_;
};

class ServiceClock : public AccountModelTest {
 protected:
  void SetUp() override {
    AccountModelTest::SetUp();
    double_ = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
    watch_ = std::make_shared<ServiceClockWatch>([clock = clock] { return clock->now(); });
    https_ = std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(ServiceClockRoutes::base), "1.0", "1",
                                                  std::make_shared<ServiceClockRoutes>(double_), nullptr, watch_);
    client = https_;
    make();
  }
  // One answer of the double whose clock is set off by `seconds`, then the model's look at it.
  void answerSetOff(std::int64_t seconds) {
    double_->changeKnobs([&](DoubleKnobs& knobs) { knobs.dateOffsetSeconds = seconds; });
    // Any answer carries the date, a refusal too.
    (void)https_->account().signUpStart("clock" + std::to_string(++asked_) + "@example.com");
    model->sync().noticeServiceClock();
  }
  std::vector<std::string> clockLines() {
    std::vector<std::string> lines;
    for (auto& line : logged("account"))
      if (line.starts_with("service.clock")) lines.push_back(line);
    return lines;
  }

  std::shared_ptr<FakeService> double_;
  std::shared_ptr<ServiceClockWatch> watch_;
  std::shared_ptr<HttpsServiceClient> https_;
  int asked_ = 0;
};

TEST_F(ServiceClock, ItsAnswersTellHowFarThisComputersClockIsOffBeyondAMinute) {
  struct Case {
    const char* name;
    std::int64_t serviceAhead;  // seconds the service's clock is ahead of this computer's
    std::optional<std::int64_t> minutes;
  };
  const Case cases[] = {
      {"the same clock", 0, std::nullopt},
      {"half a minute apart", 30, std::nullopt},
      {"the service two hours ahead: this computer is slow", 7200, -120},
      {"the service two hours behind: this computer is fast", -7200, 120},
      {"ten minutes apart", -600, 10},
      {"within a minute again", -45, std::nullopt},
  };
  for (const auto& c : cases) {
    answerSetOff(c.serviceAhead);
    EXPECT_EQ(model->sync().clockOffMinutes(), c.minutes) << c.name;
  }
}

TEST_F(ServiceClock, EachChangeIsLoggedOnceAndASyncReportLooksAgain) {
  answerSetOff(7200);
  answerSetOff(7200);
  ASSERT_EQ(clockLines().size(), 1u);
  EXPECT_TRUE(clockLines().front().starts_with("service.clock_differs seconds=-719")) << clockLines().front();
  // The sync's report after its look at the service reads the watch again.
  double_->changeKnobs([&](DoubleKnobs& knobs) { knobs.dateOffsetSeconds = 0; });
  (void)https_->account().signUpStart("clock-again@example.com");
  model->sync().reportSync(SyncStatus{});
  EXPECT_EQ(model->sync().clockOffMinutes(), std::nullopt);
  EXPECT_EQ(clockLines().back(), "service.clock_agrees");
}

}  // namespace
}  // namespace tallowmere::accounttests
