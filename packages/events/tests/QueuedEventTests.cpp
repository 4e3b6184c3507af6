/*
 * Pins the stored JSON line of a QueuedEvent from both directions: the exact compact text that
 * encodeJSON prints, and what decodeJSON accepts, drops or refuses. The constants, lineContext and
 * lineHead supply one fixed event, so the round-trip cases differ only in account and properties.
 * The refusal cases start from a line the code has just encoded and change one spot in it. A last
 * check compares the record's field paths with a literal list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packages/events/QueuedEvent.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {
namespace {

// These optionals are dereferenced during static initialisation, before any test runs, so each
// text has to be a valid UUID.
const base::UUID lineEventID = *base::UUID::fromText("0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9");
const base::UUID lineInstallID = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");
const base::UUID lineAccountID = *base::UUID::fromText("abcdefab-cdef-4abc-8def-abcdefabcdef");
// Upper case here, while the line is expected to hold it in lower case as a property: the case
// comes from the encoder, not from this literal.
const base::UUID lineRecordID = *base::UUID::fromText("FEDCBA98-7654-4321-8FED-CBA987654321");

// With no account the encoder leaves accountID out, which is what lineHead(false) expects; the
// empty configVersion is still written, as "".
EventContext lineContext(std::optional<base::UUID> account) {
  return {.appID = "tallowmere",
          .appVersion = "1.4",
          .build = "140",
          .osVersion = "6.1",
          .machineClass = "x86_64",
          .locale = "en_GB",
          .installID = lineInstallID,
          .accountID = account,
          .platform = "linux",
          .configVersion = ""};
}

// The stored form of a line before its properties and after them: every key sorted, the envelope's
// UUIDs in upper case.
std::string lineHead(bool withAccount) {
  // accountID sorts before every other key, so it brings the opening brace with it; without an
  // account the brace stands alone and appID comes first.
  return std::string(withAccount ? R"({"accountID":"ABCDEFAB-CDEF-4ABC-8DEF-ABCDEFABCDEF",)" : "{") +
         R"("appID":"tallowmere","appVersion":"1.4","at":"2026-12-19T10:30:00.250-03:30","build":"140",)"
         R"("configVersion":"","eventID":"0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9",)"
         R"("installID":"11111111-2222-4333-8444-555555555555","locale":"en_GB","machineClass":"x86_64",)"
         R"("name":"sample_event","osVersion":"6.1","platform":"linux",)";
}

TEST(QueuedEventLine, IsOneFlatObjectWithSortedKeys) {
  // The offset -03:30 is -(3 * 60 + 30) = -210 minutes, the number given to make below and
  // expected as utcOffsetMinutes.
  const Timestamp at = *Timestamp::fromText("2026-12-19T10:30:00.250-03:30");
  struct Case {
    const char* what;
    EventProperties properties;
    std::optional<base::UUID> account;
    // What follows lineHead. These keys sort after platform, so the two pieces join into one
    // sorted object.
    std::string propertiesAndTail;
  };
  const std::vector<Case> cases{
      {"no properties, no account",
       {},
       std::nullopt,
       R"("properties":{},"utcOffsetMinutes":-210,"vocabularyVersion":8})"},
      {"a count of zero and a flag of no are written",
       {{"minutes", EventValue::count(0)}, {"shown", EventValue::flag(false)}},
       lineAccountID,
       R"("properties":{"minutes":0,"shown":false},"utcOffsetMinutes":-210,"vocabularyVersion":8})"},
      {"a token keeps its text exactly, a uuid is lower case",
       {{"recordID", EventValue::uuid(lineRecordID)}, {"where", EventValue::token("Mixed Case")}},
       std::nullopt,
       R"("properties":{"recordID":"fedcba98-7654-4321-8fed-cba987654321","where":"Mixed Case"},)"
       R"("utcOffsetMinutes":-210,"vocabularyVersion":8})"},
      {"the later of two same-named properties stays",
       {{"count", EventValue::count(-3)}, {"count", EventValue::count(12)}},
       std::nullopt,
       R"("properties":{"count":12},"utcOffsetMinutes":-210,"vocabularyVersion":8})"},
  };
  for (const auto& c : cases) {
    auto event = QueuedEvent::make("sample_event", c.properties, lineEventID, at, -210, lineContext(c.account), 8);
    auto line = encodeJSON(event, JSONStyle::compact);
    ASSERT_TRUE(line) << c.what;
    EXPECT_EQ(*line, lineHead(c.account.has_value()) + c.propertiesAndTail) << c.what;
    // Comparing whole events catches a member that is written but not read back, which the text
    // check would pass. A failed decode compares unequal too.
    EXPECT_EQ(decodeJSON<QueuedEvent>(*line), event) << c.what;
  }
}

TEST(QueuedEventLine, OptionalKeysReadAsAbsentAndStayOut) {
  // Missing or null offset and account read as absent and are left out when written again; keys
  // outside the sixteen are ignored; lower-case envelope UUIDs are accepted.
  const std::string common =
      R"("appID":"tallowmere","appVersion":"1.4","at":"2026-12-19T10:30:00.250+00:00","build":"140",)"
      R"("configVersion":"7","eventID":"0a1b2c3d-4e5f-4061-8293-a4b5c6d7e8f9",)"
      R"("installID":"11111111-2222-4333-8444-555555555555","locale":"en_GB","machineClass":"x86_64",)"
      R"("name":"sample_event","osVersion":"6.1","platform":"mac","properties":{"any":[1,{"x":null}]},)"
      R"("vocabularyVersion":1)";
  // Both keys missing, both null, then unknown keys added. A non-empty extra starts with its own
  // comma because common ends without one.
  for (const std::string& extra : {std::string(), std::string(R"(,"accountID":null,"utcOffsetMinutes":null)"),
                                   std::string(R"(,"userID":"whatever","extra":true)")}) {
    auto read = decodeJSON<QueuedEvent>("{" + common + extra + "}");
    ASSERT_TRUE(read) << extra;
    EXPECT_FALSE(read->accountID);
    EXPECT_FALSE(read->utcOffsetMinutes);
    EXPECT_EQ(read->eventID, lineEventID);
    auto again = encodeJSON(*read, JSONStyle::compact);
    ASSERT_TRUE(again);
    // Looks for the bare key name, so a key written with a null value would fail here as well.
    EXPECT_EQ(again->find("accountID"), std::string::npos);
    EXPECT_EQ(again->find("utcOffsetMinutes"), std::string::npos);
    // Leaving out nulls is for the optional envelope members; a null nested inside properties has
    // to survive the rewrite.
    EXPECT_NE(again->find(R"("any":[1,{"x":null}])"), std::string::npos);
  }
}

TEST(QueuedEventLine, ALineBreakingARuleFailsWhole) {
  auto valid = encodeJSON(
      QueuedEvent::make("sample_event", {}, lineEventID, *Timestamp::fromText("2026-12-19T10:30:00.250+01:00"), 60,
                        lineContext(lineAccountID), 8),
      JSONStyle::compact);
  ASSERT_TRUE(valid);
  // Changes the first match in a copy of the valid line. The searched text must equal the encoded
  // form, upper-case UUIDs included; if it is not found, the expectation names it and replace then
  // throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = *valid;
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string line;
  };
  // Entries that remove a member take one neighbouring comma along, so the line stays valid JSON
  // and the refusal comes from the record's rules, not the parser. The account case shows that
  // empty text is refused, although null or a missing key reads as absent.
  const std::vector<Case> cases{
      {"no platform", replaced(R"("platform":"linux",)", "")},
      {"no vocabulary version", replaced(R"(,"vocabularyVersion":8)", "")},
      {"an event id that is not a UUID", replaced("0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9", "not-a-uuid")},
      {"an account that is not a UUID", replaced("ABCDEFAB-CDEF-4ABC-8DEF-ABCDEFABCDEF", "")},
      {"a moment that is not a timestamp", replaced("2026-12-19T10:30:00.250+01:00", "yesterday")},
      {"a fractional offset", replaced(R"("utcOffsetMinutes":60)", R"("utcOffsetMinutes":60.5)")},
      {"a version given as text", replaced(R"("vocabularyVersion":8)", R"("vocabularyVersion":"8")")},
      {"properties that are not an object", replaced(R"("properties":{})", R"("properties":[])")},
      {"no properties", replaced(R"("properties":{},)", "")},
      {"an application named by a number", replaced(R"("appID":"tallowmere")", R"("appID":7)")},
  };
  // The unchanged line must decode, or the refusals below would prove nothing about their single
  // change.
  ASSERT_TRUE(decodeJSON<QueuedEvent>(*valid));
  for (const auto& c : cases) EXPECT_FALSE(decodeJSON<QueuedEvent>(c.line)) << c.what;
}

TEST(QueuedEventLine, FieldPathsFollowTheFieldOrder) {
  // Vector equality makes the order part of the check: eventID leads here, unlike in the sorted
  // stored line.
  EXPECT_EQ(QueuedEvent::fieldPaths(),
            (std::vector<std::string>{"eventID", "name", "at", "utcOffsetMinutes", "installID", "accountID", "platform",
                                      "vocabularyVersion", "appVersion", "build", "osVersion", "machineClass", "locale",
                                      "configVersion", "appID", "properties.*"}));
}

}  // namespace
}  // namespace marlowgate
