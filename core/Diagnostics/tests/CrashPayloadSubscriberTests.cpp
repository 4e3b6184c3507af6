/*
 * Gives CrashPayloadSubscriber small JSON payloads and checks what one can cause: reports
 * returned, files in a real store, calls of the added handler and log lines. The fixture holds the
 * state that the subscriber's callbacks read and write, so a test sets consent before a call and
 * reads the counters and lists after it. The callbacks capture the fixture by pointer, so a
 * subscriber must not outlive its test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Diagnostics/CrashPayloadSubscriber.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "packages/logging/Log.hpp"

namespace {

using tallowmere::CrashPayloadSubscriber;
using tallowmere::CrashReportStore;

class QuietSubscriberSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// 1204 is the build that crashtest::context() names as the running one, so this payload yields a
// report and the next one does not.
const char* const crashOfThisBuild =
    R"({"crashDiagnostics":[{"diagnosticMetaData":{"appBuildVersion":"1204"},"signal":11}]})";
const char* const crashOfAnotherBuild = R"({"crashDiagnostics":[{"diagnosticMetaData":{"appBuildVersion":"9"}}]})";

class CrashPayloadSubscriberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-crash-subscriber-XXXXXX";
    dataFolder_ = ::mkdtemp(pattern);
    store_ = std::make_shared<CrashReportStore>(dataFolder_, crashtest::uuid("77777777-6666-4555-8444-333333333333"));
  }
  void TearDown() override { std::filesystem::remove_all(dataFolder_); }

  // Each call gives a new subscriber over the same store, log and counters. Consent is read from
  // allowed_ whenever the callback runs, not when the subscriber is made.
  CrashPayloadSubscriber subscriber() {
    return CrashPayloadSubscriber({[this] { return allowed_; },
                                   [this](const marlowgate::Timestamp& endedAt) {
                                     contextsAsked_.push_back(endedAt);
                                     auto context = crashtest::context();
                                     context.occurredAt = endedAt;
                                     // A fresh id for each report keeps two payloads from landing
                                     // in the same file, which the expected count of 2 in the last
                                     // test relies on.
                                     context.makeID = base::UUID::random;
                                     return context;
                                   },
                                   store_, log_, [this] { ++added_; }});
  }

  std::filesystem::path dataFolder_;
  std::shared_ptr<CrashReportStore> store_;
  std::vector<marlowgate::LogLine> lines_;
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) { lines_.push_back(line); },
      std::make_shared<QuietSubscriberSystemLog>());
  bool allowed_ = true;
  int added_ = 0;
  std::vector<marlowgate::Timestamp> contextsAsked_;
};

TEST_F(CrashPayloadSubscriberTest, StoresWhatAPayloadYieldsAtItsEndMomentAndSaysSo) {
  // The sample context has another moment and another offset, so a report that kept the context's
  // own time would fail the comparison below.
  auto ended = crashtest::at("2026-02-28T23:59:59.000-05:00");
  auto reports = subscriber().receive(crashOfThisBuild, ended);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].occurredAt, ended);
  // Equality here also shows that the reports survive being written to the store and read back.
  EXPECT_EQ(store_->waiting(), reports);
  EXPECT_EQ(added_, 1);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(CrashPayloadSubscriberTest, NothingHappensWithoutConsentOrWithoutReportsOfThisBuild) {
  allowed_ = false;
  EXPECT_TRUE(subscriber().receive(crashOfThisBuild, crashtest::at("2026-03-01T00:00:00.000+00:00")).empty());
  // Without consent the subscriber does not even ask for a context.
  EXPECT_TRUE(contextsAsked_.empty());
  allowed_ = true;
  EXPECT_TRUE(subscriber().receive(crashOfAnotherBuild, crashtest::at("2026-03-01T00:00:00.000+00:00")).empty());
  EXPECT_EQ(store_->count(), 0);
  EXPECT_EQ(added_, 0);
  // A payload of another build is an ordinary case and leaves no log line, unlike one that cannot
  // be read.
  EXPECT_TRUE(lines_.empty());
}

TEST_F(CrashPayloadSubscriberTest, AnUnreadablePayloadIsLoggedOnceAndTheNextStillCounts) {
  auto s = subscriber();
  auto ended = crashtest::at("2026-03-01T00:00:00.000+00:00");
  s.receive(crashOfThisBuild, ended);
  // This JSON breaks off in the middle. It costs one log line and no report, and the same
  // subscriber then stores the third payload, which makes 2 reports and 2 calls of the handler.
  EXPECT_TRUE(s.receive("[1,2", ended).empty());
  s.receive(crashOfThisBuild, ended);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0].code, "crash.payload_unreadable");
  EXPECT_EQ(lines_[0].category, "crash");
  EXPECT_EQ(store_->count(), 2);
  EXPECT_EQ(added_, 2);
}

}  // namespace
