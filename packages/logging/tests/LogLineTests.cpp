/*
 * Checks a log line from typed value to stored JSON to readable text and back. LogValue rounds and
 * converts when a value is made into its stored form, and both text() and the JSON encoding show
 * that form. The tables therefore fix the rounding first, then the text, then the encoding and
 * which JSON is accepted on reading. Exact strings are compared, so key order, spacing and number
 * format are part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "packages/formats/JSONCoding.hpp"
#include "packages/logging/LogLine.hpp"

namespace {

using marlowgate::JSONValue;
using marlowgate::LogLevel;
using marlowgate::LogLine;
using marlowgate::LogValue;
using marlowgate::Timestamp;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Milliseconds since 1970 and an offset in seconds: this is 22:13:20.123 UTC, written as
// 23:13:20.123+01:00.
const Timestamp moment{1'700'000'000'123, 3600};
const auto someID = *base::UUID::fromText("6ba7b810-9dad-11d1-80b4-00c04fd430c8");

struct StoredCase {
  const char* name;
  LogValue value;
  JSONValue stored;
};

TEST(LogValue, StoresEachCaseInItsJSONForm) {
  // Halves round away from zero: a level of 0.25 is 2.5 tenths and becomes 0.3, where rounding to
  // even would give 0.2. The huge values guard the rounding step itself: 1e20 does not fit a
  // 64-bit integer, and scaling 1.2345678901234567e17 up and down could change its last digits. A
  // level that is not finite becomes -999.0 and so can still be written as JSON.
  const StoredCase cases[] = {
      {"count unchanged", LogValue::count(-42), JSONValue(-42)},
      {"seconds to the millisecond", LogValue::seconds(1.23456), JSONValue(1.235)},
      {"seconds halves away from zero", LogValue::seconds(-0.0005), JSONValue(-0.001)},
      {"whole seconds stay a double", LogValue::seconds(2), JSONValue(2.0)},
      {"huge seconds are not moved by rounding", LogValue::seconds(1e20), JSONValue(1e20)},
      {"bytes unchanged", LogValue::bytes(5'000'000'000), JSONValue(5'000'000'000LL)},
      {"flag", LogValue::flag(true), JSONValue(true)},
      {"id in upper case", LogValue::id(someID), JSONValue("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")},
      {"status widened with its sign", LogValue::status(-1), JSONValue(-1)},
      {"level to one decimal", LogValue::level(0.25), JSONValue(0.3)},
      {"negative level away from zero", LogValue::level(-0.25), JSONValue(-0.3)},
      {"huge level is not moved by rounding", LogValue::level(1.2345678901234567e17), JSONValue(1.2345678901234567e17)},
      {"infinite level", LogValue::level(inf), JSONValue(-999.0)},
      {"level not a number", LogValue::level(nan), JSONValue(-999.0)},
      {"moment as its text", LogValue::moment(moment), JSONValue("2023-11-14T23:13:20.123+01:00")},
      {"local time as its text", LogValue::localTime(*marlowgate::LocalDateTime::fromFields(2026, 3, 7, 9, 5, 0)),
       JSONValue("2026-03-07T09:05:00")},
      {"token as its word", LogValue::token("kept_log"), JSONValue("kept_log")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.stored(), c.stored);
  }
}

TEST(LogValue, SecondsThatAreNotFiniteAreStoredUnchanged) {
  EXPECT_EQ(*LogValue::seconds(inf).stored().floating(), inf);
  // NaN is unequal even to itself, so it cannot stand in the table above, which compares with
  // EXPECT_EQ.
  EXPECT_TRUE(std::isnan(*LogValue::seconds(nan).stored().floating()));
}

struct TextCase {
  const char* name;
  marlowgate::LogValues values;
  std::string text;
};

TEST(LogLine, TextIsTheCodeThenEachValueInKeyOrder) {
  // Values come out in key order, not in the order given: b, a, Z is written Z, a, b because
  // upper-case letters have the lower code points. With a repeated key the last value wins, so
  // kind=1 followed by kind=7 leaves kind=7. Doubles keep a point or an exponent, which tells
  // seconds(2), shown as 2.0, from count(2), shown as 2.
  const TextCase cases[] = {
      {"no values", {}, "storage.kept_log_reset"},
      {"a token", {{"kind", LogValue::token("kept_log")}}, "storage.kept_log_reset kind=kept_log"},
      {"keys in code-point order, upper case first",
       {{"b", LogValue::count(2)}, {"a", LogValue::count(1)}, {"Z", LogValue::flag(false)}},
       "storage.kept_log_reset Z=false a=1 b=2"},
      {"the later of two equal keys",
       {{"kind", LogValue::count(1)}, {"kind", LogValue::count(7)}},
       "storage.kept_log_reset kind=7"},
      {"whole doubles keep a point",
       {{"s", LogValue::seconds(2)}, {"l", LogValue::level(inf)}},
       "storage.kept_log_reset l=-999.0 s=2.0"},
      {"shortest digits",
       {{"s", LogValue::seconds(1.5)}, {"r", LogValue::level(0.1)}},
       "storage.kept_log_reset r=0.1 s=1.5"},
      {"large and small magnitudes",
       {{"big", LogValue::seconds(1e20)}, {"tiny", LogValue::level(100000)}},
       "storage.kept_log_reset big=1e+20 tiny=100000.0"},
      {"seconds not finite",
       {{"n", LogValue::seconds(nan)}, {"p", LogValue::seconds(inf)}, {"q", LogValue::seconds(-inf)}},
       "storage.kept_log_reset n=nan p=inf q=-inf"},
      {"negative status and identifiers",
       {{"status", LogValue::status(-1)}, {"id", LogValue::id(someID)}, {"at", LogValue::moment(moment)}},
       "storage.kept_log_reset at=2023-11-14T23:13:20.123+01:00 id=6BA7B810-9DAD-11D1-80B4-00C04FD430C8 status=-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogLine line(moment, "storage", LogLevel::error, "storage.kept_log_reset", c.values);
    EXPECT_EQ(line.text(), c.text);
  }
}

TEST(LogLine, IsStoredAsOneCompactObjectWithSortedKeysAndReadsBack) {
  LogLine line(moment, "storage", LogLevel::error, "storage.newer_version",
               {{"kind", LogValue::token("kept_log")}, {"passes", LogValue::count(3)}});
  auto text = marlowgate::encodeJSON(line, marlowgate::JSONStyle::compact);
  // Fatal, because the text is dereferenced right after.
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"category":"storage","code":"storage.newer_version","level":"error",)"
                   R"("time":"2023-11-14T23:13:20.123+01:00","values":{"kind":"kept_log","passes":3}})");
  // The JSON does not say that kept_log was a token, so equality after reading has to rest on the
  // stored value and not on how it was made.
  EXPECT_EQ(marlowgate::decodeJSON<LogLine>(*text), line);
}

// Seconds keep NaN as it is and JSON cannot express it, so encoding the whole line fails instead
// of dropping the one value. A level would have passed as -999.0.
TEST(LogLine, ALineWithANonFiniteSecondsValueCannotBeWritten) {
  LogLine line(moment, "capture", LogLevel::info, "capture.finished", {{"length", LogValue::seconds(nan)}});
  EXPECT_FALSE(marlowgate::encodeJSON(line, marlowgate::JSONStyle::compact));
}

struct ReadCase {
  const char* name;
  std::string json;
  // Empty when the line should read; text is compared only in that case.
  std::optional<marlowgate::FormatFailure> failure;
  std::string text;  // of the line read, when it reads
};

TEST(LogLine, ReadingBackNeedsAllFiveMembersAndOneOfTheFiveLevels) {
  const std::string time = R"("time":"2023-11-14T23:13:20.123+01:00")";
  // The time stands first here although lines are written with sorted keys, so reading does not
  // depend on member order. A missing member gives fieldMissing, and one that is there with an
  // unusable value gives wrongType. Inside values the rule is looser: arrays and objects are
  // accepted and show as ?, and null shows as null.
  const ReadCase cases[] = {
      {"readable", "{" + time + R"(,"category":"sync","level":"notice","code":"sync.passes","values":{"n":2}})",
       std::nullopt, "sync.passes n=2"},
      {"an array value shows as ?",
       "{" + time + R"(,"category":"sync","level":"info","code":"sync.passes","values":{"a":[1],"o":{},"z":null}})",
       std::nullopt, "sync.passes a=? o=? z=null"},
      {"unknown level", "{" + time + R"(,"category":"sync","level":"warning","code":"sync.passes","values":{}})",
       marlowgate::FormatFailure::wrongType, ""},
      {"no values", "{" + time + R"(,"category":"sync","level":"info","code":"sync.passes"})",
       marlowgate::FormatFailure::fieldMissing, ""},
      {"no time", R"({"category":"sync","level":"info","code":"sync.passes","values":{}})",
       marlowgate::FormatFailure::fieldMissing, ""},
      {"values not an object", "{" + time + R"(,"category":"sync","level":"info","code":"sync.passes","values":[]})",
       marlowgate::FormatFailure::wrongType, ""},
      {"code not a string", "{" + time + R"(,"category":"sync","level":"info","code":7,"values":{}})",
       marlowgate::FormatFailure::wrongType, ""},
      {"bad time", R"({"time":"2023-11-14 23:13:20+01:00","category":"sync","level":"info","code":"c.d","values":{}})",
       marlowgate::FormatFailure::wrongType, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto line = marlowgate::decodeJSON<LogLine>(c.json);
    if (c.failure) {
      // Fatal in both branches, since error() or the line itself is used next and only one of them
      // exists.
      ASSERT_FALSE(line);
      EXPECT_EQ(line.error().failure, *c.failure);
    } else {
      ASSERT_TRUE(line) << line.error().message();
      EXPECT_EQ(line->text(), c.text);
    }
  }
}

TEST(LogLine, FieldPathsNameTheMembersItWrites) {
  LogLine line(moment, "sync", LogLevel::info, "sync.passes", {{"n", LogValue::count(1)}});
  auto json = marlowgate::toJSON(line);
  ASSERT_TRUE(json);
  std::vector<std::string> keys;
  // The declared paths mark the free keys under values with a wildcard, so that one name is
  // adapted before comparing.
  for (const auto& [key, value] : *json->object()) keys.push_back(key == "values" ? "values.*" : key);
  auto paths = LogLine::fieldPaths();
  // Only the paths are sorted; the keys keep the order in which the JSON object yields them, which
  // must already be sorted for the lists to match.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(keys, paths);
}

}  // namespace
