// The crash-report sender of a watch that is made before the real sender: what is asked before the
// sender comes is passed on once, consent first, and nothing reaches a sender after the release.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/App/ForwardingCrashReportSending.hpp"

namespace {

using tallowmere::CrashReportSending;
using tallowmere::ForwardingCrashReportSending;

// Writes down every call it is given, in order.
class ListeningCrashSending final : public CrashReportSending {
 public:
  void start() override { calls.push_back("start"); }
  void reportAdded() override { calls.push_back("reportAdded"); }
  void consentChanged() override { calls.push_back("consentChanged"); }
  int sentSinceLaunch() const override { return 3; }
  std::optional<base::Clock::WallTime> lastSentAt() const override {
    return base::Clock::WallTime{} + std::chrono::hours(1);
  }
  std::vector<std::string> calls;
};

using ForwardingAsk = std::function<void(ForwardingCrashReportSending&)>;
const ForwardingAsk forwardingStart = [](ForwardingCrashReportSending& s) { s.start(); };
const ForwardingAsk forwardingAdded = [](ForwardingCrashReportSending& s) { s.reportAdded(); };
const ForwardingAsk forwardingConsent = [](ForwardingCrashReportSending& s) { s.consentChanged(); };

TEST(ForwardingCrashReportSending, WhatWasAskedBeforeTheSenderCameReachesItOnceConsentFirst) {
  struct Case {
    const char* name;
    std::vector<ForwardingAsk> before;
    std::vector<std::string> passedOn;
  };
  const std::vector<Case> cases = {
      {"nothing asked, nothing passed on", {}, {}},
      {"the watch's start after its collection", {forwardingStart}, {"start"}},
      {"reports added, however many, are one kick",
       {forwardingAdded, forwardingAdded, forwardingAdded},
       {"reportAdded"}},
      {"a consent change goes before the start it came after",
       {forwardingStart, forwardingAdded, forwardingConsent},
       {"consentChanged", "start", "reportAdded"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ForwardingCrashReportSending forwarding;
    for (const auto& ask : c.before) ask(forwarding);
    auto target = std::make_shared<ListeningCrashSending>();
    forwarding.forwardTo(target);
    EXPECT_EQ(target->calls, c.passedOn);
    // Once there, every call goes straight to the sender.
    target->calls.clear();
    forwarding.reportAdded();
    forwarding.consentChanged();
    forwarding.start();
    EXPECT_EQ(target->calls, (std::vector<std::string>{"reportAdded", "consentChanged", "start"}));
  }
}

TEST(ForwardingCrashReportSending, TheCountsAreTheSendersAndNoneBeforeOrAfterIt) {
  ForwardingCrashReportSending forwarding;
  EXPECT_EQ(forwarding.sentSinceLaunch(), 0);
  EXPECT_EQ(forwarding.lastSentAt(), std::nullopt);
  auto target = std::make_shared<ListeningCrashSending>();
  forwarding.forwardTo(target);
  EXPECT_EQ(forwarding.sentSinceLaunch(), 3);
  EXPECT_EQ(forwarding.lastSentAt(), target->lastSentAt());

  forwarding.forwardTo(nullptr);
  EXPECT_EQ(forwarding.sentSinceLaunch(), 0);
}

TEST(ForwardingCrashReportSending, AfterTheReleaseNothingReachesASender) {
  ForwardingCrashReportSending forwarding;
  auto first = std::make_shared<ListeningCrashSending>();
  forwarding.forwardTo(first);
  forwarding.forwardTo(nullptr);
  forwarding.reportAdded();
  forwarding.start();
  EXPECT_TRUE(first->calls.empty());
  EXPECT_EQ(first.use_count(), 1) << "the released sender is no longer held";

  // A sender given after the release is not taken, and hears nothing of what was asked.
  auto second = std::make_shared<ListeningCrashSending>();
  forwarding.forwardTo(second);
  forwarding.consentChanged();
  EXPECT_TRUE(second->calls.empty());
}

}  // namespace
