// The remote configuration, the account's usage setting, and the intake of events and crash
// reports on the double.

#include <gtest/gtest.h>

#include "core/Service/ReportsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesIntake.hpp"

namespace tallowmere::testing {
namespace {

// Drives the configuration, the usage setting, the events and the crash reports through calls in
// process. The tests compare what the caller is told with what the double stored and with the
// bodies it received, since the three can differ: an event may be accepted but not kept, and a
// refused body is still recorded as sent. Knobs script the answers, and the helpers build small
// valid events and reports whose one free text can be stretched or spoiled.
class IntakeTest : public DoubleTest {
 protected:
  // Padding lands in the locale member and is left out when empty, so the body's size can be set
  // without touching the name or id.
  static marlowgate::JSONObject event(const std::string& name, const base::UUID& id = base::UUID::random(),
                                      const std::string& padding = "") {
    marlowgate::JSONObject out{{"eventID", id.text()}, {"name", name}, {"properties", marlowgate::JSONObject{}}};
    if (!padding.empty()) out.emplace("locale", padding);
    return out;
  }
  EventBatch batch(std::vector<marlowgate::JSONObject> events) const {
    return EventBatch{clock.now(), std::move(events)};
  }

  // The ids are random, so two calls give two different reports; to post a duplicate, a test must
  // send the same object again. The detail becomes the termination reason, the field used to carry
  // oversized or unstripped text.
  static CrashReport report(const std::string& detail = "stack") {
    CrashReport out;
    out.reportID = base::UUID::random();
    out.installID = base::UUID::random();
    out.appVersion = "1.0";
    out.build = 7;
    out.channel = "release";
    out.osVersion = "Debian 12";
    out.platform = "linux";
    out.terminationReason = detail;
    return out;
  }
};

TEST_F(IntakeTest, TheConfigurationIsServedByVersion) {
  using Answer = ConfigurationAnswer;
  EXPECT_EQ(*service->configuration(std::nullopt), Answer(ConfigurationNotPublished{}));
  // Holding a version makes no difference while nothing is published.
  EXPECT_EQ(*service->configuration("v1"), Answer(ConfigurationNotPublished{}));
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.servedConfiguration = ServedConfiguration{bytes("env"), "v2"}; });
  EXPECT_EQ(*service->configuration(std::nullopt), Answer(ConfigurationEnvelope{bytes("env")}));
  // A version other than the served one gets the whole envelope, just as holding none does.
  EXPECT_EQ(*service->configuration("v1"), Answer(ConfigurationEnvelope{bytes("env")}));
  EXPECT_EQ(*service->configuration("v2"), Answer(ConfigurationNotModified{}));
}

TEST_F(IntakeTest, TheUsageSettingIsReadAndWrittenByTokenOrByAddress) {
  auto session = signUp("ada@example.com");
  EXPECT_EQ(service->intake().setUsageReporting(session.accessToken, false), false);
  // The comparison with false is against a held value. A refusal would not compare equal, so this
  // cannot pass by failing.
  EXPECT_EQ(service->intake().usageReporting(session.accessToken), false);
  // The lookup by address ignores case, here and in the setter below.
  EXPECT_EQ(service->account().usageReportingOf("ADA@EXAMPLE.COM"), false);
  service->account().setUsageReportingOf("Ada@example.com", true);
  EXPECT_EQ(service->intake().usageReporting(session.accessToken), true);
  EXPECT_EQ(outcomeText(service->intake().usageReporting("no such token")), "401 account.session_expired");
}

TEST_F(IntakeTest, AnEventsBodyOf262144BytesIsTakenAndOneByteMoreRefused) {
  // Measures the body with one letter of padding, then swaps that letter for as many as are
  // needed. If the measured body were 150 bytes, a target of 262144 would take 262144 - 150 + 1 =
  // 261995 letters. This works because the letter x is one byte in JSON.
  auto sized = [&](std::size_t size) {
    auto padded = batch({event("app_launched", base::UUID::random(), "x")});
    const std::size_t base = Wire::encode(Wire::eventsBody(padded))->size();
    padded.events[0]["locale"] = std::string(size - base + 1, 'x');
    EXPECT_EQ(Wire::encode(Wire::eventsBody(padded))->size(), size);
    return padded;
  };
  EXPECT_EQ(outcomeText(service->intake().sendEvents(std::nullopt, sized(FakeService::eventsBodyLimit))), "ok");
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.eventsScript = EventsRefuse{429, "events.slow", 5}; });
  EXPECT_EQ(outcomeText(service->intake().sendEvents(std::nullopt, sized(FakeService::eventsBodyLimit + 1))),
            "413 FST_ERR_CTP_BODY_TOO_LARGE");  // the size comes before the script
  // The refused body is absent from the stored events but present among the sent ones.
  EXPECT_EQ(service->intake().storedEvents().size(), 1u);
  EXPECT_EQ(service->intake().sentEventBodies().size(), 2u);
}

TEST_F(IntakeTest, TheEventsScriptDecidesTheAnswer) {
  // The first and third events share a name, so rejecting that name must split the batch and still
  // report both ids, in the order sent.
  const auto a = base::UUID::random(), b = base::UUID::random(), c = base::UUID::random();
  const auto three = batch({event("app_launched", a), event("pdf_export", b), event("app_launched", c)});
  struct Case {
    const char* name;
    EventsScript script;
    std::string outcome;
    std::vector<base::UUID> accepted;
    std::vector<RejectedEvent> rejected;
    std::size_t stored;
  };
  // A scripted 429 reaches the caller with its code and wait, while a scripted 503 turns into
  // unreachable and its code is lost. In neither case is anything stored.
  const std::vector<Case> cases{
      {"store", EventsStore{}, "ok", {a, b, c}, {}, 3},
      {"reject a name",
       EventsReject{{"app_launched"}, "unknown_event"},
       "ok",
       {b},
       {{a, "unknown_event"}, {c, "unknown_event"}},
       1},
      {"answer nothing", EventsAnswerNothing{}, "ok", {}, {}, 0},
      {"refuse 429", EventsRefuse{429, "events.rate_limited", 30}, "429 events.rate_limited after 30", {}, {}, 0},
      {"refuse 503", EventsRefuse{503, "down", std::nullopt}, "unreachable", {}, {}, 0},
  };
  for (const auto& c : cases) {
    // A new double for each case keeps stored events from adding up across the table.
    FakeService fresh([this] { return clock.now(); });
    fresh.changeKnobs([&](DoubleKnobs& knobs) { knobs.eventsScript = c.script; });
    auto answer = fresh.intake().sendEvents(std::nullopt, three);
    EXPECT_EQ(outcomeText(answer), c.outcome) << c.name;
    if (answer) {
      EXPECT_EQ(answer->accepted, c.accepted) << c.name;
      EXPECT_EQ(answer->rejected, c.rejected) << c.name;
      // The events were sent without a token, so there is no account whose setting could be told.
      EXPECT_EQ(answer->usageReporting, std::nullopt) << c.name;
    }
    EXPECT_EQ(fresh.intake().storedEvents().size(), c.stored) << c.name;
  }
}

TEST_F(IntakeTest, AnAccountThatTurnedReportingOffKeepsOnlyTheTurningOff) {
  auto session = signUp("ada@example.com");
  // Passes although the value is false: the check is whether the call gave an answer, not which
  // one.
  ASSERT_TRUE(service->intake().setUsageReporting(session.accessToken, false));
  auto answer = service->intake().sendEvents(
      session.accessToken, batch({event("app_launched"), event("usage_reporting_turned_off"), event("pdf_export")}));
  ASSERT_TRUE(answer);
  // All three events are reported as accepted although two are dropped; the caller learns of the
  // setting from the field beside them.
  EXPECT_EQ(answer->accepted.size(), 3u);
  EXPECT_EQ(answer->usageReporting, false);
  ASSERT_EQ(service->intake().storedEvents().size(), 1u);
  EXPECT_EQ(*service->intake().storedEvents()[0].at("name").string(), "usage_reporting_turned_off");
}

TEST_F(IntakeTest, ACrashReportIsKeptOnceAndOnlyWhenStripped) {
  std::vector<std::string> seen;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    knobs.diagnosticsReceived = [&](const base::Bytes& body) {
      seen.push_back(base::textOf(body));
      (void)service->intake().storedCrashReports();  // the hook may call the double
    };
  });
  const auto kept = report();
  // The first member tells whether the report was newly kept. The second is the account's usage
  // setting, empty here because no token was given. Posting the same report again is no error,
  // just not kept anew.
  EXPECT_EQ(*service->intake().postDiagnostics(kept, std::nullopt), (DiagnosticsAnswer{true, std::nullopt}));
  EXPECT_EQ(*service->intake().postDiagnostics(kept, std::nullopt), (DiagnosticsAnswer{false, std::nullopt}));
  // A home directory path in the text marks the report as not stripped, and the whole report is
  // refused.
  EXPECT_EQ(outcomeText(service->intake().postDiagnostics(report("at /home/ada/x.cpp"), std::nullopt)),
            "400 diagnostics.invalid");
  // The hook ran for the kept, the repeated and the refused report alike, and saw the refused
  // one's text unaltered.
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[2].find("/home/ada"), std::string::npos);
  EXPECT_EQ(service->intake().storedCrashReports(), std::vector<CrashReport>{kept});
  EXPECT_EQ(service->intake().sentDiagnosticsBodies().size(), 3u);
}

TEST_F(IntakeTest, DiagnosticsRefusalsAndTheAccountsSetting) {
  auto session = signUp("ada@example.com");
  EXPECT_EQ(*service->intake().postDiagnostics(report(), session.accessToken), (DiagnosticsAnswer{true, true}));
  ASSERT_TRUE(service->intake().setUsageReporting(session.accessToken, false));
  // This report has a fresh id, so it is dropped for the account's setting and not as a duplicate.
  EXPECT_EQ(*service->intake().postDiagnostics(report(), session.accessToken), (DiagnosticsAnswer{false, false}));
  EXPECT_EQ(service->intake().storedCrashReports().size(), 1u);

  // The detail alone is as long as the limit, so the rest of the report takes the body over it.
  auto oversized = report(std::string(FakeService::diagnosticsBodyLimit, 'x'));
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.refusesDiagnosticsWith = DoubleKnobs::DiagnosticsRefusal{400, "x"};
  });
  // The knob would answer 400, so the size must be checked before it.
  EXPECT_EQ(outcomeText(service->intake().postDiagnostics(oversized, std::nullopt)),
            "413 diagnostics.request_too_large");
  EXPECT_EQ(outcomeText(service->intake().postDiagnostics(report(), std::nullopt)), "400 x");
  service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.refusesDiagnosticsWith = DoubleKnobs::DiagnosticsRefusal{502, "y"};
  });
  // As with events, a refusal in the 500s reaches the caller as unreachable, without its code.
  EXPECT_EQ(outcomeText(service->intake().postDiagnostics(report(), std::nullopt)), "unreachable");
}

}  // namespace
}  // namespace tallowmere::testing
