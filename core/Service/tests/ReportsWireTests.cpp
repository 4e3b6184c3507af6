/*
 * Reads the service's answers about events, diagnostics, the transcription allowance and the
 * account settings from JSON texts, and writes the body that sends a batch of events. The tests
 * call the Wire functions directly and compare whole results, sharing nothing but two fixed ids.
 * An id text that is no UUID costs only its own element, while a required member that is missing
 * or has the wrong JSON type leaves no answer.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/Service/ReportsWire.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

// Dereferenced unchecked during start-up, so the text must stay a valid UUID. The cases write the
// same id in upper and in lower case, and both have to equal this value.
const base::UUID firstEvent = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID secondEvent = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

TEST(WireEventsAnswer, IdsThatAreNotUUIDsAreDroppedAndTheListsAreRequired) {
  struct Case {
    std::string name, text;
    // No value here means that the body as a whole must not read; an answer with empty lists is a
    // different result.
    std::optional<EventsAnswer> answer;
  };
  // In the second case the middle rejection has the id "x" and drops out, while its neighbours
  // keep their order and their reasons. The last value stays empty when "usageReporting" is
  // missing, so a switch that was not sent differs from one sent as false.
  for (
      const auto& c : std::vector<Case>{
          {"one good id, one not", R"({"accepted":["6B29FC40-CA47-1067-B31D-00DD010662DA","event-2"],"rejected":[]})",
           EventsAnswer{{firstEvent}, {}, std::nullopt}},
          {"rejections keep their reasons and order",
           R"({"accepted":[],"rejected":[{"eventID":"0f8fad5b-d9cb-469f-a165-70867728950e","reason":"too_old"},)"
           R"({"eventID":"x","reason":"bad"},{"eventID":"6b29fc40-ca47-1067-b31d-00dd010662da","reason":"unknown_name"}],"usageReporting":false})",
           EventsAnswer{{}, {{secondEvent, "too_old"}, {firstEvent, "unknown_name"}}, false}},
          {"the switch on", R"({"accepted":[],"rejected":[],"usageReporting":true})", EventsAnswer{{}, {}, true}},
          {"no rejected list", R"({"accepted":["6b29fc40-ca47-1067-b31d-00dd010662da"]})", std::nullopt},
          {"an accepted id that is a number", R"({"accepted":[1],"rejected":[]})", std::nullopt},
          {"a rejection without its reason", R"({"accepted":[],"rejected":[{"eventID":"x"}]})", std::nullopt},
          {"the switch a text", R"({"accepted":[],"rejected":[],"usageReporting":"no"})", std::nullopt},
      }) {
    EXPECT_EQ(Wire::eventsAnswer(base::bytesOf(c.text)), c.answer) << c.name;
  }
}

TEST(WireEventsBody, CarriesTheEventsUnchangedInOrder) {
  // The order of the events carries meaning and stays: "b" goes before "a". Only the keys inside
  // an object are sorted, which is why "eventID" comes before "name". The 1 ms is written as .001.
  EventBatch batch{sys_days{2026y / June / 1} + 8h + 1ms,
                   {marlowgate::JSONObject{{"name", "b"}, {"eventID", "X"}}, marlowgate::JSONObject{{"name", "a"}}}};
  EXPECT_EQ(base::textOf(*Wire::encode(Wire::eventsBody(batch))),
            R"({"events":[{"eventID":"X","name":"b"},{"name":"a"}],"sentAt":"2026-06-01T08:00:00.001Z"})");
}

TEST(WireDiagnosticsAndAllowance, ReadTheirMembersOrNothing) {
  // "stored" is required and "usageReporting" is optional: the last check has only the switch and
  // gives nothing.
  EXPECT_EQ(Wire::diagnosticsAnswer(base::bytesOf(R"({"stored":true})")), (DiagnosticsAnswer{true, std::nullopt}));
  EXPECT_EQ(Wire::diagnosticsAnswer(base::bytesOf(R"({"stored":false,"usageReporting":false})")),
            (DiagnosticsAnswer{false, false}));
  EXPECT_FALSE(Wire::diagnosticsAnswer(base::bytesOf(R"({"usageReporting":true})")));

  const auto monthEnd = sys_days{2026y / July / 1};
  // The end of the month reads to the same moment with and without a fraction of zero
  // milliseconds.
  EXPECT_EQ(Wire::allowanceAnswer(
                base::bytesOf(R"({"usedSeconds":60,"capSeconds":36000,"monthEndsAt":"2026-07-01T00:00:00Z"})")),
            (TranscriptionAllowanceAnswer{60, 36000, monthEnd}));
  EXPECT_EQ(Wire::allowanceAnswer(
                base::bytesOf(R"({"usedSeconds":60,"capSeconds":36000,"monthEndsAt":"2026-07-01T00:00:00.000Z"})")),
            (TranscriptionAllowanceAnswer{60, 36000, monthEnd}));
  // One member is spoiled in each text: a number sent as text, a time that is no time, a
  // fractional count of seconds, and a missing "usedSeconds". The 60.5 is refused, not rounded.
  for (std::string_view broken : {R"({"usedSeconds":60,"capSeconds":"36000","monthEndsAt":"2026-07-01T00:00:00Z"})",
                                  R"({"usedSeconds":60,"capSeconds":36000,"monthEndsAt":"July"})",
                                  R"({"usedSeconds":60.5,"capSeconds":36000,"monthEndsAt":"2026-07-01T00:00:00Z"})",
                                  R"({"capSeconds":36000,"monthEndsAt":"2026-07-01T00:00:00Z"})"})
    EXPECT_FALSE(Wire::allowanceAnswer(base::bytesOf(broken))) << broken;

  // A value that is present and false. On the next line a 0 is no JSON boolean, so there is no
  // value, and it is not read as false.
  EXPECT_EQ(Wire::accountSettingsAnswer(base::bytesOf(R"({"usageReporting":false})")), false);
  EXPECT_FALSE(Wire::accountSettingsAnswer(base::bytesOf(R"({"usageReporting":0})")));
}

}  // namespace
