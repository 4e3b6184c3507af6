/*
 * Checks how a transcript becomes display rows: seconds turn into clock text, a voice resolves to
 * a speaker through the name entries, and Rows::make joins both into one row per turn plus a
 * heading. The remaining tests fix the JSON form of rows, headings and speakers, both written and
 * read back. Most tests walk a table of cases whose label or input is printed when an expectation
 * fails.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/TranscriptOutput/TranscriptRows.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::fixtures;
namespace Rows = tallowmere::TranscriptRows;

// Each entry gets its own random id, so two entries for one voice stay distinct records. Setting
// deletedAt is what marks an entry as withdrawn; its exact moment plays no part in the
// expectations.
Transcript::Name nameEntry(int voiceNumber, std::string name, bool notParticipant = false, bool deleted = false) {
  Transcript::Name entry;
  entry.id = base::UUID::random();
  entry.voiceID = voice(voiceNumber);
  entry.name = std::move(name);
  entry.notParticipant = notParticipant;
  if (deleted) entry.deletedAt = *marlowgate::Timestamp::fromText("2025-03-04T10:00:00.000+01:00");
  return entry;
}

TEST(TranscriptRows, TimesAreMinutesAndSecondsThenHoursFromOneHour) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Fractions are cut, not rounded, so 3599.99 stays "59:59" and does not tip into the hour form.
  // Minutes are padded to two digits only once hours are shown: 61 gives "1:01" but 3661 gives
  // "1:01:01". Negative, NaN and infinite input all read as "0:00".
  const std::vector<Case> cases = {
      {0, "0:00"},       {0.4, "0:00"},       {-12, "0:00"},          {59.9, "0:59"},
      {61, "1:01"},      {3599, "59:59"},     {3599.99, "59:59"},     {3600, "1:00:00"},
      {3661, "1:01:01"}, {36000, "10:00:00"}, {std::nan(""), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows::time(c.seconds), c.text) << c.seconds;
}

TEST(TranscriptRows, ASpeakerIsNamedByTheLastLiveEntryOfItsVoice) {
  struct Case {
    const char* what;
    std::vector<Transcript::Name> names;
    Rows::Speaker expected;
  };
  // Order within names decides, since a later live entry replaces an earlier one entirely: the
  // "not a participant" entry also drops the name "Ana" instead of keeping it beside the flag.
  const std::vector<Case> cases = {
      {"no entry", {}, {std::nullopt, false, 2, true}},
      {"named", {nameEntry(2, "Ana")}, {"Ana", false, 2, true}},
      {"the last live entry wins", {nameEntry(2, "Ana"), nameEntry(2, "Anna")}, {"Anna", false, 2, true}},
      {"not a participant after a name", {nameEntry(2, "Ana"), nameEntry(2, "", true)}, {std::nullopt, true, 2, true}},
      {"a withdrawn entry is passed over",
       {nameEntry(2, "Ana"), nameEntry(2, "Bo", false, true)},
       {"Ana", false, 2, true}},
      {"an empty name is no name", {nameEntry(2, "")}, {std::nullopt, false, 2, true}},
      {"entries of other voices do not count", {nameEntry(1, "Cy")}, {std::nullopt, false, 2, true}},
  };
  for (const auto& c : cases) {
    Transcript transcript;
    transcript.voices = {voiceRecord(1), voiceRecord(2, true)};
    transcript.names = c.names;
    // The speaker asked for is always voice 2, the user's own, so each expected value ends in 2,
    // true whatever the names say.
    EXPECT_EQ(Rows::speaker(transcript.voices[1], transcript), c.expected) << c.what;
  }
}

TEST(TranscriptRows, OneRowPerTurnAndAHeadingThatCountsEveryVoiceHeard) {
  Transcript transcript;
  Transcript::Voice shadow = voiceRecord(1);
  shadow.number = 9;  // a second voice with the same identifier: the first one counts
  transcript.voices = {voiceRecord(1), voiceRecord(2, true), shadow};
  transcript.names = {nameEntry(1, "Ana")};
  // Voice 3 speaks without having a record, and voice 1 speaks twice, which separates counting
  // voices heard from counting records or turns.
  transcript.turns = {turn(1, 0.5, 3, "Hi."), turn(3, 61, 64, "Who is this?"), turn(1, 3700, 3702, "Bye."),
                      turn(2, 3710, 3711, "Me.")};
  auto made = Rows::make(transcript, 3725.9);
  // Voices 1, 2 and 3 are heard in four turns, and the length 3725.9 is cut to 3725 whole seconds.
  EXPECT_EQ(made.heading, (Rows::Heading{3, 4, 3725}));
  // Rows keep the order of the turns and take their time from the turn's start: 3700 is one hour
  // and 100 seconds, so "1:01:40". Had the shadow record counted, Ana's rows would carry number 9.
  const std::vector<Rows::Row> expected = {
      {{"Ana", false, 1, false}, "0:00", "Hi."},
      {{std::nullopt, false, 0, false}, "1:01", "Who is this?"},  // voice 3 is not in the transcript
      {{"Ana", false, 1, false}, "1:01:40", "Bye."},
      {{std::nullopt, false, 2, true}, "1:01:50", "Me."},
  };
  EXPECT_EQ(made.rows, expected);

  auto empty = Rows::make(Transcript{}, 0.7);
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(empty.heading, (Rows::Heading{0, 0, 0}));
}

TEST(TranscriptRows, RowsTravelAsJSONWithANullForNoName) {
  Rows::Row row{{std::nullopt, true, 3, false}, "2:05", "Text"};
  auto text = marlowgate::encodeJSON(row, marlowgate::JSONStyle::compact);
  ASSERT_TRUE(text);
  // The text is compared exactly, so the alphabetical key order and the explicit null are part of
  // what is checked.
  EXPECT_EQ(
      *text,
      R"({"speaker":{"isUser":false,"name":null,"notParticipant":true,"voiceNumber":3},"text":"Text","time":"2:05"})");
  EXPECT_EQ(marlowgate::decodeJSON<Rows::Row>(*text), row);
  auto heading = marlowgate::encodeJSON(Rows::Heading{2, 5, 90}, marlowgate::JSONStyle::compact);
  EXPECT_EQ(heading, R"({"lengthSeconds":90,"speakers":2,"turns":5})");
  EXPECT_EQ(marlowgate::decodeJSON<Rows::Heading>(*heading), (Rows::Heading{2, 5, 90}));
}

TEST(TranscriptRows, ASpeakerNeedsEveryKeyButNameAndIsUser) {
  struct Case {
    const char* what;
    const char* json;
    std::optional<Rows::Speaker> expected;  // none: refused
  };
  // A missing name and a null name read the same, but a name of the wrong type refuses the whole
  // speaker.
  const std::vector<Case> cases = {
      {"all keys", R"({"name":"Ana","notParticipant":false,"voiceNumber":1,"isUser":true})",
       Rows::Speaker{"Ana", false, 1, true}},
      {"no name", R"({"notParticipant":false,"voiceNumber":1,"isUser":false})",
       Rows::Speaker{std::nullopt, false, 1, false}},
      {"null name", R"({"name":null,"notParticipant":true,"voiceNumber":1})",
       Rows::Speaker{std::nullopt, true, 1, false}},
      {"no isUser reads as false", R"({"name":"Bo","notParticipant":false,"voiceNumber":4})",
       Rows::Speaker{"Bo", false, 4, false}},
      {"no voiceNumber", R"({"name":"Bo","notParticipant":false,"isUser":false})", std::nullopt},
      {"no notParticipant", R"({"name":"Bo","voiceNumber":4})", std::nullopt},
      {"a number as name", R"({"name":5,"notParticipant":false,"voiceNumber":4})", std::nullopt},
  };
  for (const auto& c : cases) {
    auto read = marlowgate::decodeJSON<Rows::Speaker>(c.json);
    if (c.expected)
      EXPECT_EQ(read, *c.expected) << c.what;
    else
      EXPECT_FALSE(read) << c.what;
  }
}

}  // namespace
