/*
 * Checks the two stages a configuration document goes through: decode refuses text of the wrong
 * shape, and problem then judges the values of a document that was read. Many cases take
 * goodDocument, change one member, print it as JSON text and decode that text. The tables pair an
 * input with the exact failure expected, and the case name is printed when an expectation fails.
 * The first test also writes a document and reads it again, to show that members unknown to the
 * reader survive.
 */
#include <gtest/gtest.h>

#include "packages/config/ConfigDocument.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"

namespace {

using configfixtures::goodDocument;
using marlowgate::ConfigDocument;
using marlowgate::ConfigFailure;
using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

std::expected<ConfigDocument, ConfigFailure> decodeText(const std::string& text) {
  return ConfigDocument::decode(base::bytesOf(text));
}

// Goes through JSON text instead of handing the object over, so printing and parsing are part of
// the case.
std::expected<ConfigDocument, ConfigFailure> decodeObject(const JSONObject& object) {
  return decodeText(configfixtures::text(object));
}

// Replaces the member, or adds it when absent. The rest stays valid, so a failure can only come
// from this member.
JSONObject with(std::string_view key, JSONValue value) {
  auto object = goodDocument();
  object[std::string(key)] = std::move(value);
  return object;
}

// Absent and null are told apart: a removed killSwitches gives "missing killSwitches", while a
// null version gives "wrong type at version".
JSONObject without(std::string_view key) {
  auto object = goodDocument();
  object.erase(std::string(key));
  return object;
}

TEST(ConfigDocument, ReadsAGoodDocumentAndKeepsUnknownMembers) {
  auto object = goodDocument();
  // Neither name is a top-level member the reader knows, so both must land in extra. The size of 2
  // expected below also shows that no member of goodDocument ends up there.
  object["transcription"] = JSONObject{{"model", "model-a"}, {"maxPartBytes", 1000}};
  object["future"] = JSONArray{1, "two", nullptr};
  auto document = decodeObject(object);
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ(document->version, "2026-12-01.3");
  EXPECT_EQ(document->flags.at("newPanel"), true);
  // A fatal check, because the lines after it index the first element, which an empty list does
  // not have.
  ASSERT_EQ(document->killSwitches.size(), 1u);
  EXPECT_EQ(document->killSwitches[0].feature, "pdf_export");
  EXPECT_FALSE(document->killSwitches[0].link);
  EXPECT_EQ(document->extra.size(), 2u);
  EXPECT_EQ(document->extra.at("future"), JSONValue(JSONArray{1, "two", nullptr}));

  // Written and read again, nothing is lost or changed, free-form members included.
  auto written = document->encode();
  ASSERT_TRUE(written);
  auto again = decodeText(*written);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *document);
}

// A wrong type is named with its path, as in flags.a, but a missing member by its name alone: the
// kill switch case expects "missing message", without the list it sits in.
TEST(ConfigDocument, ReadingFailuresNameTheFirstBadMember) {
  struct Case {
    const char* name;
    std::string text;
    ConfigFailure expected;
  };
  // All other members are missing here, so the answer newerFormat(2) shows that the format version
  // is judged before the rest is required.
  auto missingFormatAndOthers = JSONObject{{"formatVersion", 2}};
  auto nullLink = goodDocument();
  nullLink["killSwitches"] = JSONArray{JSONObject{{"feature", "sync"}, {"message", "m"}, {"link", nullptr}}};
  auto killSwitchWithoutMessage = goodDocument();
  killSwitchWithoutMessage["killSwitches"] = JSONArray{JSONObject{{"feature", "sync"}}};
  const Case cases[] = {
      {"not JSON", "{", ConfigFailure::unreadable("not a JSON object")},
      {"an array", "[1]", ConfigFailure::unreadable("not a JSON object")},
      {"newer format before anything else", configfixtures::text(missingFormatAndOthers),
       ConfigFailure::newerFormat(2)},
      {"format version as text", configfixtures::text(with("formatVersion", "1")),
       ConfigFailure::unreadable("wrong type at formatVersion")},
      {"minimum build as text", configfixtures::text(with("minimumBuild", "12")),
       ConfigFailure::unreadable("wrong type at minimumBuild")},
      {"minimum build with a fraction", configfixtures::text(with("minimumBuild", 1.5)),
       ConfigFailure::unreadable("wrong type at minimumBuild")},
      {"null version", configfixtures::text(with("version", nullptr)),
       ConfigFailure::unreadable("wrong type at version")},
      {"flag that is not a boolean", configfixtures::text(with("flags", JSONObject{{"a", 1}})),
       ConfigFailure::unreadable("wrong type at flags.a")},
      {"no kill switches", configfixtures::text(without("killSwitches")),
       ConfigFailure::unreadable("missing killSwitches")},
      {"no introductions", configfixtures::text(without("introductions")),
       ConfigFailure::unreadable("missing introductions")},
      {"kill switch without message", configfixtures::text(killSwitchWithoutMessage),
       ConfigFailure::unreadable("missing message")},
  };
  // A case that unexpectedly reads must end the test here, since there would be no error to
  // compare.
  for (const auto& c : cases) {
    auto result = decodeText(c.text);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name << ": " << result.error().text();
  }
  // A null link reads as absent.
  auto document = decodeObject(nullLink);
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_FALSE(document->killSwitches[0].link);
}

// The documents in this table have the right shape and do decode; the expected failures come from
// problem, which answers nullopt for an acceptable document.
TEST(ConfigDocument, ValidationReturnsTheFirstProblem) {
  struct Case {
    const char* name;
    JSONObject object;
    // Permission for the environment "any" and nothing more: "Production" is refused even when
    // this is true.
    bool allowAny;
    std::optional<ConfigFailure> expected;
  };
  // The list holds just this one entry, so a failure about kill switches can only concern it.
  auto killSwitch = [](JSONObject entry) {
    auto object = goodDocument();
    object["killSwitches"] = JSONArray{std::move(entry)};
    return object;
  };
  // The longest message accepted: 240 characters pass, and one more is too long.
  const std::string message240(240, 'm');
  // A family emoji: seven code points, one character on screen.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  // Each copy takes 18 bytes, so the text has 4320 bytes but 240 perceived characters. It passes
  // only when the limit counts grapheme clusters and not bytes or code points.
  std::string emoji240;
  for (int i = 0; i < 240; ++i) emoji240 += family;

  // Formats 0 and -1 also give newerFormat, so that failure does not imply a higher number. The
  // link cases together ask for a lower-case https scheme, a host and no user name.
  const Case cases[] = {
      {"good", goodDocument(), false, std::nullopt},
      {"format 0", with("formatVersion", 0), false, ConfigFailure::newerFormat(0)},
      {"format -1", with("formatVersion", -1), false, ConfigFailure::newerFormat(-1)},
      {"other kind", with("kind", "settings"), false, ConfigFailure::unreadable("kind is settings")},
      {"version without serial", with("version", "2026-11-12"), false,
       ConfigFailure::unreadable("version does not read as a date and a number")},
      {"version with letters", with("version", "2026-1a-12.1"), false,
       ConfigFailure::unreadable("version does not read as a date and a number")},
      {"version with a long serial", with("version", "2026-11-12.17"), false, std::nullopt},
      {"any without permission", with("environment", "any"), false, ConfigFailure::unreadable("environment any")},
      {"any with permission", with("environment", "any"), true, std::nullopt},
      {"capital Production", with("environment", "Production"), true,
       ConfigFailure::unreadable("environment Production")},
      {"staging", with("environment", "staging"), false, std::nullopt},
      {"negative minimum build", with("minimumBuild", -1), false, ConfigFailure::unreadable("minimumBuild below 0")},
      {"reason of 241", with("requiredReason", std::string(241, 'r')), false,
       ConfigFailure::unreadable("requiredReason too long")},
      {"message of 240", killSwitch({{"feature", "sync"}, {"message", message240}}), false, std::nullopt},
      {"message of 241", killSwitch({{"feature", "sync"}, {"message", message240 + "m"}}), false,
       ConfigFailure::unreadable("a kill switch's message is too long")},
      {"240 emoji of several code points", killSwitch({{"feature", "sync"}, {"message", emoji240}}), false,
       std::nullopt},
      {"http link", killSwitch({{"feature", "sync"}, {"message", "m"}, {"link", "http://example.org"}}), false,
       ConfigFailure::unreadable("a kill switch's link is not https")},
      {"HTTPS in capitals", killSwitch({{"feature", "sync"}, {"message", "m"}, {"link", "HTTPS://example.org"}}), false,
       ConfigFailure::unreadable("a kill switch's link is not https")},
      {"link without scheme", killSwitch({{"feature", "sync"}, {"message", "m"}, {"link", "example.org"}}), false,
       ConfigFailure::unreadable("a kill switch's link is not https")},
      {"link without a host", killSwitch({{"feature", "sync"}, {"message", "m"}, {"link", "https://:443/x"}}), false,
       ConfigFailure::unreadable("a kill switch's link is not https")},
      {"link with a user name", killSwitch({{"feature", "sync"}, {"message", "m"}, {"link", "https://a@example.org"}}),
       false, ConfigFailure::unreadable("a kill switch's link is not https")},
      {"https link", killSwitch({{"feature", "sync"}, {"message", "m"}, {"link", "https://example.org/x"}}), false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Reading must succeed first: kind "settings" or a minimumBuild of -1 has the right type, so
    // decode lets it through and leaves the refusal to problem.
    auto document = decodeObject(c.object);
    ASSERT_TRUE(document) << c.name << ": " << document.error().text();
    // No set of known features is given, so feature names play no part in these results.
    EXPECT_EQ(document->problem(std::nullopt, c.allowAny), c.expected) << c.name;
  }
}

// Names are compared with their case, so PDF_export is unknown although pdf_export is in the set.
// The bad entry comes second, which shows that the check goes on past a good first one.
TEST(ConfigDocument, KnownFeaturesLimitKillSwitchNames) {
  auto object = goodDocument();
  object["killSwitches"] = JSONArray{JSONObject{{"feature", "sync"}, {"message", "m"}},
                                     JSONObject{{"feature", "PDF_export"}, {"message", "m"}}};
  auto document = decodeObject(object);
  ASSERT_TRUE(document);
  const std::set<std::string> known{"sync", "pdf_export"};
  EXPECT_EQ(document->problem(known, false), ConfigFailure::unreadable("unknown feature PDF_export"));
  // The same document has no problem once the set is left out: nullopt switches the name check
  // off, unlike an empty set of names.
  EXPECT_EQ(document->problem(std::nullopt, false), std::nullopt);
}

}  // namespace
