/*
 * Drives a CrashReportSender through drains, refusals, waits and changes of consent without a
 * network or real time. Tests put reports into a store in a temporary folder, script the service's
 * answers and call the sender, which reads consent, terms and sign-in through callbacks onto
 * fixture fields, so a test changes them by plain assignment. A drain runs inside the call that
 * asks for it, while a retry is just recorded: the test moves the manual clock and then runs the
 * retry by hand. Results are read back from the recorded requests, the log lines, the counters and
 * the store.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "core/Service/CrashReportSender.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/Log.hpp"

namespace {

using tallowmere::CrashReport;
using tallowmere::CrashReportSender;
using tallowmere::DiagnosticsAnswer;
using tallowmere::ServiceError;
using tallowmere::ServiceRefused;
using tallowmere::ServiceResult;

// Reports itself disabled and discards what it is given, so the tests judge logging by the lines
// the fixture's callback collects.
class QuietSenderSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// The service's diagnostics call, answering from a script (accepting everything once it runs out)
// and remembering what it was sent.
class ScriptedDiagnosticsService final : public tallowmere::ServiceClient, public tallowmere::IntakeService {
 public:
  tallowmere::IntakeService& intake() override { return *this; }

  struct Request {
    std::string reportID;
    std::optional<std::string> token;
  };
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
  // This call and the allowance call below exist to satisfy the interface; failing as unreachable
  // keeps them from looking like a working service.
  ServiceResult<tallowmere::ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(tallowmere::ServiceUnreachable{}));
  }
  ServiceResult<tallowmere::TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(tallowmere::ServiceUnreachable{}));
  }
  ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                   const std::optional<std::string>& token) override {
    // The request is recorded before an answer is chosen, so refused and failed sends count in
    // `requests` as well as accepted ones.
    requests.push_back({report.reportID.text(), token});
    if (answers.empty()) return DiagnosticsAnswer{true, std::nullopt};
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Consumed from the front, one per request. A test that scripts one refusal for two reports
  // therefore has the first refused and the second accepted.
  std::deque<ServiceResult<DiagnosticsAnswer>> answers;
  std::vector<Request> requests;
};

ServiceResult<DiagnosticsAnswer> refusal(int status, std::optional<std::int64_t> retryAfter = std::nullopt) {
  return std::unexpected(ServiceError(ServiceRefused{status, "request.failed", retryAfter}));
}

// The prefix has 24 characters and the number is padded to 12, giving the 36 of a UUID and fitting
// the buffer with its terminator. The result is compared as a string with `reportID.text()`, so
// the capital A matters.
std::string reportNumber(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "A0000000-0000-4000-8000-%012d", n);
  return text;
}

class CrashReportSenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-crash-sender-XXXXXX";
    // mkdtemp fills in the X's in place, which is why `pattern` is a writable array and not a
    // pointer to a literal. The path copies the name before the array goes out of scope.
    dataFolder_ = ::mkdtemp(pattern);
    store_ = std::make_shared<tallowmere::CrashReportStore>(dataFolder_, base::UUID{});
    // The consent, sign-in, random and terms callbacks read their fields when called, not now, so
    // a test can change a field after the sender is built.
    sender_ = CrashReportSender::make({store_, service_, [this] { return consent_; }, [this] { return signedIn_; },
                                       [this](const CrashReportSender::Call& call) {
                                         // Counts how often a send went through the account.
                                         // Signed-out sends must leave this at zero.
                                         ++authorized_;
                                         return call("access-token");
                                       },
                                       [this] { ++turnedOff_; }, log_, clock_,
                                       [this](std::function<void()> work) {
                                         ++drains_;
                                         work();  // a drain runs at once, on the test's thread
                                       },
                                       [this](double seconds, std::function<void()> work) {
                                         // Keeps the work instead of timing it. Nothing is retried
                                         // until a test calls `work` itself, and the clock has to
                                         // be moved separately.
                                         retries_.push_back({seconds, std::move(work)});
                                       },
                                       [this] { return random_; }, [this] { return termsAgreed_; }, nullptr});
  }
  void TearDown() override { std::filesystem::remove_all(dataFolder_); }

  // Reports 1..count, oldest first.
  void addReports(int count, int first = 1) {
    // The second argument is the first report number, not the last: addReports(1, 5) adds report 5
    // alone.
    for (int n = first; n < first + count; ++n) {
      char moment[40];
      // The number doubles as the seconds of the moment, so a higher number is a later report. It
      // must stay below 60 to give a valid time.
      std::snprintf(moment, sizeof moment, "2026-03-01T10:00:%02d.000+00:00", n);
      store_->add({crashtest::stallAt(reportNumber(n).c_str(), moment)});
    }
  }
  std::vector<std::string> requested() const {
    // Kept in sending order and with repeats, so a report that was refused and sent again appears
    // twice.
    std::vector<std::string> ids;
    for (const auto& request : service_->requests) ids.push_back(request.reportID);
    return ids;
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> out;
    for (const auto& line : lines_) out.push_back(line.code);
    return out;
  }
  void advance(double seconds) {
    // The cast is needed because fractional seconds do not convert implicitly to a clock duration
    // counted in whole ticks.
    clock_->advance(std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(seconds)));
  }
  struct Retry {
    double seconds;
    std::function<void()> work;
  };

  std::filesystem::path dataFolder_;
  std::shared_ptr<tallowmere::CrashReportStore> store_;
  std::shared_ptr<ScriptedDiagnosticsService> service_ = std::make_shared<ScriptedDiagnosticsService>();
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  // Declared before `log_`, whose callback appends here, so it is built first and destroyed after
  // the log.
  std::vector<marlowgate::LogLine> lines_;
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) { lines_.push_back(line); }, std::make_shared<QuietSenderSystemLog>());
  std::shared_ptr<CrashReportSender> sender_;
  bool consent_ = true;
  bool termsAgreed_ = true;
  bool signedIn_ = false;
  // Feeds the stretch added to a backoff wait. At 0.5 a first failure waits 60 * 1.1 = 66 seconds.
  double random_ = 0.5;
  int authorized_ = 0;
  int turnedOff_ = 0;
  int drains_ = 0;
  std::vector<Retry> retries_;
};

TEST_F(CrashReportSenderTest, AnEmptyStoreSendsNothing) {
  EXPECT_EQ(sender_->sendOnce(), CrashReportSender::Outcome(CrashReportSender::NothingToSend{}));
  sender_->kick();
  EXPECT_TRUE(service_->requests.empty());
  EXPECT_TRUE(lines_.empty());
}

TEST_F(CrashReportSenderTest, ADrainSendsEveryReportOldestFirstWithoutATokenWhenSignedOut) {
  addReports(3);
  sender_->start();
  sender_->start();  // once only
  EXPECT_EQ(drains_, 1);
  EXPECT_EQ(requested(), (std::vector<std::string>{reportNumber(1), reportNumber(2), reportNumber(3)}));
  EXPECT_EQ(service_->requests[0].token, std::nullopt);
  EXPECT_EQ(authorized_, 0);
  EXPECT_EQ(sender_->sentSinceLaunch(), 3);
  // Equality holds because the manual clock stands still unless a test advances it.
  EXPECT_EQ(sender_->lastSentAt(), clock_->now());
  EXPECT_EQ(sender_->waiting(), 0);
  EXPECT_EQ(codes(), std::vector<std::string>(3, "crash.report_sent"));
  EXPECT_EQ(*lines_[0].values.at("stored").boolean(), true);
}

TEST_F(CrashReportSenderTest, SignedInSendsCarryTheAccountsToken) {
  signedIn_ = true;
  addReports(1);
  sender_->kick();
  ASSERT_EQ(service_->requests.size(), 1u);
  EXPECT_EQ(service_->requests[0].token, "access-token");
  EXPECT_EQ(authorized_, 1);
}

TEST_F(CrashReportSenderTest, ARefused400Or413IsDroppedAndTheNextGoesAtOnce) {
  for (int status : {400, 413}) {
    // Both rounds use reports 1 and 2, so the store and the recorded requests are cleared in
    // between. The dropped count runs on across rounds, hence the comparison with `droppedBefore`.
    store_->removeAll();
    service_->requests.clear();
    addReports(2);
    int droppedBefore = sender_->droppedSinceLaunch();
    // Just the first report meets the refusal; the script is then empty and the second is accepted
    // in the same drain.
    service_->answers = {refusal(status)};
    sender_->kick();
    EXPECT_EQ(requested(), (std::vector<std::string>{reportNumber(1), reportNumber(2)})) << status;
    EXPECT_EQ(sender_->droppedSinceLaunch(), droppedBefore + 1) << status;
    EXPECT_EQ(sender_->waiting(), 0) << status;
    EXPECT_TRUE(retries_.empty()) << status;
  }
  // The log lines are not cleared between rounds, so the first one still belongs to the 400 round.
  EXPECT_EQ(lines_[0].code, "crash.report_refused");
  EXPECT_EQ(*lines_[0].values.at("status").integer(), 400);
}

TEST_F(CrashReportSenderTest, RetryAfterIsObeyedExactlyAndAKickMeanwhileSendsNothing) {
  addReports(1);
  service_->answers = {refusal(429, 120)};
  sender_->kick();
  ASSERT_EQ(retries_.size(), 1u);
  // Exactly 120 although `random_` is 0.5: neither the stretch nor the 66 seconds of an ordinary
  // first failure applies when the service names the wait.
  EXPECT_EQ(retries_[0].seconds, 120.0);
  EXPECT_EQ(codes(), std::vector<std::string>{"crash.send_failed"});
  EXPECT_EQ(*lines_[0].values.at("status").integer(), 429);

  addReports(1, 2);
  // One second short of the wait. A newly added report must not cut it short either.
  advance(119);
  sender_->reportAdded();
  EXPECT_EQ(service_->requests.size(), 1u);

  // The clock now stands at exactly 120 seconds, which already counts as the end of the wait.
  advance(1);
  retries_[0].work();
  EXPECT_EQ(requested(), (std::vector<std::string>{reportNumber(1), reportNumber(1), reportNumber(2)}));
  EXPECT_EQ(sender_->waiting(), 0);
}

// The wait is min(60 * 2^(failures - 1), 21600) * (1 + 0.2 * random). Three failures at 0.5 give
// 240 * 1.1 = 264. Ten would give 30720 and are cut to 21600; the stretch comes after the cap, so
// eleven at 0.999 reach 21600 * 1.1998 = 25915.68.
TEST_F(CrashReportSenderTest, FailuresBackOffExponentiallyWithAStretchAndACap) {
  // (failures so far, random) -> wait
  struct Case {
    int failure;
    double random;
    double wait;
  };
  const Case cases[] = {
      {1, 0.0, 60},    {2, 0.0, 120},    {3, 0.5, 264},         {1, 0.999, 71.988},
      {9, 0.0, 15360}, {10, 0.0, 21600}, {11, 0.999, 25915.68}, {40, 0.0, 21600},
  };
  for (const auto& c : cases) {
    // Consent given again resets the count (its drain finds nothing); then fail up to the case.
    store_->removeAll();
    // The store has to be emptied first, or this drain would send the report kept from the
    // previous case.
    sender_->consentChanged();
    addReports(1);
    random_ = c.random;
    std::optional<double> wait;
    for (int i = 0; i < c.failure; ++i) {
      // Set again on each pass because an empty script accepts, which would end the run of
      // failures.
      service_->answers = {std::unexpected(ServiceError(tallowmere::ServiceUnreachable{}))};
      // sendOnce tries at once even though the previous failure set a wait and the clock has not
      // moved; kick would hold back here.
      auto outcome = sender_->sendOnce();
      wait = std::get<CrashReportSender::Kept>(outcome).waitSeconds;
    }
    EXPECT_NEAR(*wait, c.wait, 1e-6) << c.failure << " failures, random " << c.random;
  }
  EXPECT_EQ(sender_->waiting(), 1);  // failed sends keep the report

  // A bad answer and a refusal without Retry-After back off too; the log says 0 for what was no
  // refusal.
  store_->removeAll();
  sender_->consentChanged();
  addReports(1);
  // Makes index 0 below the bad answer and index 1 the 503, free of lines from the cases above.
  lines_.clear();
  service_->answers = {std::unexpected(ServiceError(tallowmere::ServiceBadAnswer{})), refusal(503)};
  random_ = 0.0;
  EXPECT_EQ(sender_->sendOnce(), CrashReportSender::Outcome(CrashReportSender::Kept{60}));
  EXPECT_EQ(sender_->sendOnce(), CrashReportSender::Outcome(CrashReportSender::Kept{120}));
  EXPECT_EQ(*lines_[0].values.at("status").integer(), 0);
  EXPECT_EQ(*lines_[1].values.at("status").integer(), 503);
}

TEST_F(CrashReportSenderTest, TheNetworkComingBackEndsTheWait) {
  addReports(1);
  service_->answers = {refusal(503)};
  sender_->kick();
  ASSERT_EQ(retries_.size(), 1u);
  sender_->kick();
  EXPECT_EQ(service_->requests.size(), 1u);
  // Sends with the clock unmoved and the recorded retry not run, where the kick just before sent
  // nothing.
  sender_->networkReturned();
  EXPECT_EQ(service_->requests.size(), 2u);
  EXPECT_EQ(sender_->waiting(), 0);
}

TEST_F(CrashReportSenderTest, WithdrawnConsentEmptiesTheStoreAndNothingIsSent) {
  addReports(2);
  consent_ = false;
  sender_->consentChanged();
  EXPECT_EQ(sender_->waiting(), 0);
  addReports(1, 5);
  // The store still takes report 5 after consent is gone; it is this attempt that refuses to send
  // and empties the store again.
  EXPECT_EQ(sender_->sendOnce(), CrashReportSender::Outcome(CrashReportSender::NotAllowed{}));
  EXPECT_EQ(sender_->waiting(), 0);
  EXPECT_TRUE(service_->requests.empty());

  consent_ = true;
  addReports(1, 6);
  sender_->consentChanged();
  // Reports 1, 2 and 5 were deleted while consent was missing, so giving it back does not revive
  // them.
  EXPECT_EQ(requested(), std::vector<std::string>{reportNumber(6)});
}

// Crash reporting allowed (by an earlier version's default) is not enough: before the current terms
// are agreed nothing leaves, and the reports wait rather than go.
TEST_F(CrashReportSenderTest, ReportsWaitUntilTheTermsAreAgreed) {
  addReports(2);
  termsAgreed_ = false;
  // Each of these entry points must leave the reports in place. Missing consent deletes them,
  // whereas unanswered terms only hold them.
  sender_->start();
  sender_->networkReturned();
  sender_->consentChanged();
  EXPECT_EQ(sender_->sendOnce(), CrashReportSender::Outcome(CrashReportSender::AwaitingTerms{}));
  EXPECT_TRUE(service_->requests.empty());
  EXPECT_TRUE(retries_.empty()) << "no retry is timed while the terms are unanswered";
  EXPECT_EQ(sender_->waiting(), 2);

  termsAgreed_ = true;
  // The sender is not told of the agreement by the field itself; this call makes it look again and
  // drain.
  sender_->consentChanged();
  EXPECT_EQ(requested(), (std::vector<std::string>{reportNumber(1), reportNumber(2)}));
  EXPECT_EQ(sender_->waiting(), 0);
}

TEST_F(CrashReportSenderTest, AnAccountThatTurnedReportingOffEmptiesTheStoreSilently) {
  addReports(3);
  // The second value, false, is what says the account has reporting off. It outweighs the
  // accepting first value: the drain stops after one request, the other two reports are deleted
  // unsent, and nothing is counted as sent or logged.
  service_->answers = {DiagnosticsAnswer{true, false}};
  sender_->kick();
  EXPECT_EQ(turnedOff_, 1);
  EXPECT_EQ(service_->requests.size(), 1u);
  EXPECT_EQ(sender_->waiting(), 0);
  EXPECT_EQ(sender_->sentSinceLaunch(), 0);
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
