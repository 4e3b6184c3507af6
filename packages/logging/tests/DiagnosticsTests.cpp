/*
 * Checks the filter on a line's values, the facts about the running program, and the layout that
 * joins named items into one text. Facts go in as a plain Given, DiagnosticsRunning keeps those
 * that pass their rule, and json() writes them. The layout tests compare exact text where spacing
 * and order matter, and parse the text back where only the values do. An item that cannot be
 * encoded becomes null, so the items around it are still written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "packages/logging/DiagnosticValues.hpp"
#include "packages/logging/DiagnosticsLayout.hpp"
#include "packages/logging/DiagnosticsRunning.hpp"

namespace {

using marlowgate::DiagnosticsItem;
using marlowgate::DiagnosticsRunning;
using marlowgate::DiagnosticToken;
using marlowgate::DiagnosticValues;
using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

TEST(DiagnosticValues, KeepsNumbersFlagsAndAdmittedWordsUnderTokenKeys) {
  // Only "Name" is refused for its key; the other refused entries fail by their value.
  const JSONObject line = {
      {"kind", JSONValue("saved")},
      {"Name", JSONValue("x")},
      {"path", JSONValue("/home/ann/Recordings/Board meeting")},
      {"count", JSONValue(3)},
      {"ratio", JSONValue(0.5)},
      {"on", JSONValue(false)},
      {"list", JSONValue(JSONArray{JSONValue(1)})},
      {"object", JSONValue(JSONObject{})},
      {"none", JSONValue()},
      {"record", JSONValue("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")},
      {"at", JSONValue("2023-11-14T23:13:20.123+01:00")},
      {"local", JSONValue("2026-03-07T09:05:00")},
      {"title", JSONValue("Board meeting")},
      {"word", JSONValue("")},
      {"long", JSONValue(std::string(65, 'a'))},
      // No JSON form: kept, it would make the whole section that holds it unwritable.
      {"length", JSONValue(std::numeric_limits<double>::quiet_NaN())},
      {"peak", JSONValue(std::numeric_limits<double>::infinity())},
      {"floor", JSONValue(-std::numeric_limits<double>::infinity())},
  };
  // The texts of "record", "at" and "local" hold capitals, dashes or colons, which a plain word
  // may not have; they pass as an identifier and as times. The list goes although the number in it
  // would pass alone.
  const JSONObject kept = {
      {"kind", JSONValue("saved")},
      {"count", JSONValue(3)},
      {"ratio", JSONValue(0.5)},
      {"on", JSONValue(false)},
      {"record", JSONValue("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")},
      {"at", JSONValue("2023-11-14T23:13:20.123+01:00")},
      {"local", JSONValue("2026-03-07T09:05:00")},
  };
  EXPECT_EQ(DiagnosticValues::kept(line).values, kept);
}

TEST(DiagnosticValues, IsEmptyWhenNothingPasses) {
  EXPECT_TRUE(DiagnosticValues::kept({}).isEmpty());
  // The first entry fails by its key, the second by its value: both have to pass for an entry to
  // stay.
  EXPECT_TRUE(DiagnosticValues::kept({{"Name", JSONValue(1)}, {"path", JSONValue("/tmp")}}).isEmpty());
  EXPECT_FALSE(DiagnosticValues::kept({{"n", JSONValue(1)}}).isEmpty());
}

// The baseline for the tests below: every fact here passes its rule, so a test can spoil one and
// expect the rest unchanged. The flags treeModified, translated and sandboxed are not set and come
// out false.
DiagnosticsRunning::Given someFacts() {
  DiagnosticsRunning::Given given;
  given.appVersion = "1.4.2";
  given.build = "233";
  given.commit = "0123456789abcdef0123456789abcdef01234567";
  given.osVersion = "12.5";
  given.osBuild = "6.1.0-18-amd64";
  given.model = "ThinkPad,X1";
  given.machineClass = DiagnosticToken("x86_64");
  given.signingIdentifier = "app.tallowmere";
  // Out of order, so that the sorting shows in the expected JSON.
  given.entitlements = {"com.b", "com.a"};
  given.locale = "en_GB";
  // Given in lower case, while the JSON holds the identifier in capitals.
  given.installID = *base::UUID::fromText("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  given.stalls = 2;
  given.longestStallMs = 1500;
  return given;
}

TEST(DiagnosticsRunning, WritesEveryFactThatPassesItsRule) {
  auto json = DiagnosticsRunning(someFacts()).json();
  const JSONObject expected = {
      {"appVersion", JSONValue("1.4.2")},
      {"build", JSONValue("233")},
      {"commit", JSONValue("0123456789abcdef0123456789abcdef01234567")},
      {"treeModified", JSONValue(false)},
      {"osVersion", JSONValue("12.5")},
      {"osBuild", JSONValue("6.1.0-18-amd64")},
      {"model", JSONValue("ThinkPad,X1")},
      {"machineClass", JSONValue("x86_64")},
      {"translated", JSONValue(false)},
      {"signingIdentifier", JSONValue("app.tallowmere")},
      {"sandboxed", JSONValue(false)},
      {"entitlements", JSONValue(JSONArray{JSONValue("com.a"), JSONValue("com.b")})},
      {"locale", JSONValue("en_GB")},
      {"installID", JSONValue("6BA7B810-9DAD-11D1-80B4-00C04FD430C8")},
      {"stalls", JSONValue(2)},
      {"longestStallMs", JSONValue(1500)},
  };
  EXPECT_EQ(json, JSONValue(expected));

  // Every written key is a documented field, and the other way round.
  std::vector<std::string> keys;
  // The documented path of a list ends in "[]". Only the paths are sorted below, so the comparison
  // relies on JSONObject giving its keys in sorted order.
  for (const auto& [key, value] : expected) keys.push_back(key == "entitlements" ? "entitlements[]" : key);
  auto paths = DiagnosticsRunning::fieldPaths();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(keys, paths);
}

struct LeftOutCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing; their auto& becomes
  // Given&.
  void (*change)(DiagnosticsRunning::Given&);
  const char* absentKey;
};

TEST(DiagnosticsRunning, AFactThatFailsItsRuleHasNoKeyAtAll) {
  const LeftOutCase cases[] = {
      {"version with a space", [](auto& g) { g.appVersion = "1.4 (233)"; }, "appVersion"},
      {"build with parentheses", [](auto& g) { g.build = "(233)"; }, "build"},
      {"empty commit", [](auto& g) { g.commit = ""; }, "commit"},
      {"system version with a letter outside ASCII",
       [](auto& g) {
         // Written as two literals because a hex escape takes in every hex digit after it: joined,
         // "\xB75" would be one escape too large for a char.
         g.osVersion =
             "12\xC2\xB7"
             "5";
       },
       "osVersion"},
      {"system build with a slash", [](auto& g) { g.osBuild = "6.1/amd64"; }, "osBuild"},
      {"model with a space", [](auto& g) { g.model = "ThinkPad X1"; }, "model"},
      {"signing identifier of 97 bytes", [](auto& g) { g.signingIdentifier = std::string(97, 'a'); },
       "signingIdentifier"},
      {"no signing identifier", [](auto& g) { g.signingIdentifier.reset(); }, "signingIdentifier"},
      {"locale with a space", [](auto& g) { g.locale = "en GB"; }, "locale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto given = someFacts();
    c.change(given);
    auto json = DiagnosticsRunning(given).json();
    EXPECT_EQ(json.member(c.absentKey), nullptr);
    // The full section has 16 keys, so leaving out one fact gives 15. A higher count would mean
    // the fact was kept, a lower one that it took others along.
    EXPECT_EQ(json.object()->size(), 15u) << "only that fact is left out";
  }
}

TEST(DiagnosticsRunning, EntitlementsAreSortedAndOnlyAdmittedKeysKept) {
  auto given = someFacts();
  // The spaces and the slash refuse two of the four entries. Here a bad entry drops only itself,
  // not the "entitlements" key.
  given.entitlements = {"com.b", "com.a has space", "com.a", "com.c/d"};
  DiagnosticsRunning running(given);
  ASSERT_EQ(running.entitlements.size(), 2u);
  EXPECT_EQ(running.entitlements[0].text(), "com.a");
  EXPECT_EQ(running.entitlements[1].text(), "com.b");
  // With no entitlements the key stays and holds an empty list, unlike a missing text, which has
  // no key.
  given.entitlements.clear();
  EXPECT_EQ(*DiagnosticsRunning(given).json().member("entitlements"), JSONValue(JSONArray{}));
}

// Byte for byte: top-level members in the caller's order, nested keys sorted, nested lines one
// level in.
TEST(DiagnosticsLayout, KeepsTheCallersOrderAndSortsEverythingInside) {
  // "running" comes before "numbers", which is not alphabetical, so sorting at the top level would
  // show. Inside them, "stalls" and "b" are given first and must come out after "model" and "a".
  const std::string text = marlowgate::DiagnosticsLayout::text(
      {{"formatVersion", JSONValue(33)}, {"kind", JSONValue("diagnostics")}},
      {{"running", JSONValue(JSONObject{{"stalls", JSONValue(0)}, {"model", JSONValue("X1")}})},
       {"numbers",
        JSONValue(JSONObject{{"b", JSONValue(JSONArray{JSONValue(1), JSONValue(2)})}, {"a", JSONValue(0.5)}})}});
  EXPECT_EQ(text,
            "{\n"
            "  \"formatVersion\" : 33,\n"
            "  \"kind\" : \"diagnostics\",\n"
            "  \"running\" : {\n"
            "    \"model\": \"X1\",\n"
            "    \"stalls\": 0\n"
            "  },\n"
            "  \"numbers\" : {\n"
            "    \"a\": 0.5,\n"
            "    \"b\": [\n"
            "      1,\n"
            "      2\n"
            "    ]\n"
            "  }\n"
            "}\n");
}

TEST(DiagnosticsLayout, TheWholeTextReadsBackAsTheValuesItWasGiven) {
  // The quotes and the line break need escaping in JSON, so reading the text back shows that they
  // survive being written and parsed.
  JSONObject deep = {{"outer", JSONValue(JSONArray{JSONValue(JSONObject{{"inner", JSONValue("a/b")}}), JSONValue()})},
                     {"text", JSONValue("line\nbreak \"quoted\"")}};
  const std::vector<DiagnosticsItem> opening = {{"formatVersion", JSONValue(1)}};
  const std::vector<DiagnosticsItem> sections = {
      {"deep", JSONValue(deep)}, {"empty", JSONValue(JSONObject{})}, {"list", JSONValue(JSONArray{})}};
  auto parsed = JSONValue::parse(marlowgate::DiagnosticsLayout::text(opening, sections));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(*parsed, JSONValue(JSONObject{{"formatVersion", JSONValue(1)},
                                          {"deep", JSONValue(deep)},
                                          {"empty", JSONValue(JSONObject{})},
                                          {"list", JSONValue(JSONArray{})}}));
}

struct LayoutCase {
  const char* name;
  std::vector<DiagnosticsItem> opening, sections;
  std::string text;
};

TEST(DiagnosticsLayout, EdgesOfTheLayout) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // With no items, the braces stand around an empty line. Names are copied without escaping, so
  // the caller has to pass names fit for JSON. One NaN inside "bad" makes that whole item null,
  // not just "x"; an item without a value reads null too.
  const LayoutCase cases[] = {
      {"no items", {}, {}, "{\n\n}\n"},
      {"names are written as given", {}, {{"a\"b", JSONValue(1)}}, "{\n  \"a\"b\" : 1\n}\n"},
      {"a value that cannot be encoded reads null, the others stand",
       {{"formatVersion", JSONValue(1)}},
       {{"bad", JSONValue(JSONObject{{"x", JSONValue(nan)}})}, {"none", std::nullopt}, {"good", JSONValue(true)}},
       "{\n  \"formatVersion\" : 1,\n  \"bad\" : null,\n  \"none\" : null,\n  \"good\" : true\n}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(marlowgate::DiagnosticsLayout::text(c.opening, c.sections), c.text);
  }
}

// A record with a JSON form of its own, as the application's diagnostics sections have.
struct Section {
  double ratio = 0;
  std::string word;
};
// In the same namespace as Section, so that argument-dependent lookup can find it when an item is
// made from one.
void encode(marlowgate::ObjectWriter& out, const Section& section) {
  out.field("ratio", section.ratio);
  out.field("word", section.word);
}

TEST(DiagnosticsLayout, ItemsOfRecordsAreEncodedAndAFailedEncodingReadsNull) {
  auto running = DiagnosticsRunning(someFacts());
  const std::string text = marlowgate::DiagnosticsLayout::text(
      {marlowgate::diagnosticsItem("formatVersion", 2)},
      {marlowgate::diagnosticsItem("good", Section{0.5, "kept"}),
       marlowgate::diagnosticsItem("bad", Section{std::numeric_limits<double>::infinity(), "kept"}),
       marlowgate::diagnosticsItem("running", running)});
  auto parsed = JSONValue::parse(text);
  ASSERT_TRUE(parsed) << text;
  EXPECT_EQ(*parsed->member("formatVersion"), JSONValue(2));
  EXPECT_EQ(*parsed->member("good"), JSONValue(JSONObject{{"ratio", JSONValue(0.5)}, {"word", JSONValue("kept")}}));
  // The infinite ratio takes the valid word down with it: a record is encoded whole or reads null.
  EXPECT_TRUE(parsed->member("bad")->isNull());
  // Passing the object as an item gives the same value as calling its json().
  EXPECT_EQ(*parsed->member("running"), running.json());
}

}  // namespace
