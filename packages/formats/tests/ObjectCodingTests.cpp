/*
 * Checks how C++ records turn into JSON and back, and which error a failure gives. Reading runs
 * from text through a JSONValue to a typed record, and writing runs the other way: decodeJSON and
 * encodeJSON cover the whole path, while fromJSON and toJSON work with the JSONValue in between. A
 * failed conversion gives a FieldError that holds the kind of failure and the path of the member
 * concerned. The record from sample::someDetails() is the known good value, and goodDetails is the
 * text that must decode to it. Codecs replace the JSON form of single members or elements.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SampleRecords.hpp"
#include "packages/formats/Base64Codec.hpp"

namespace {

using marlowgate::Codec;
using marlowgate::decodeJSON;
using marlowgate::encodeJSON;
using marlowgate::FieldError;
using marlowgate::FormatFailure;
using marlowgate::fromJSON;
using marlowgate::JSONStyle;
using marlowgate::JSONValue;
using marlowgate::toJSON;

// Must stay in step with sample::someDetails(), which it is compared with. The gaps are deliberate
// cases: the second device has no channels, the second track has no gains, and note and preview
// are absent. The length 0.0014 has more digits than a length keeps, since seconds are read to the
// millisecond.
const char* const goodDetails = R"({
  "id": "6ba7b810-9dad-11d1-80b4-00c04fd430c8", "title": "Weekly / planning",
  "startedAt": "2023-11-14T23:13:20.123+01:00", "count": 3,
  "tracks": [
    {"kind": "audio", "length": 61.5, "devices": [{"name": "Built-in", "channels": 2}, {"name": "Headset"}],
     "gains": {"left": 0.5}},
    {"kind": "screen", "length": 0.0014, "devices": []}
  ],
  "unknownMember": [1, 2, 3]
})";

TEST(ObjectCoding, ReadsEveryKindOfMemberAndIgnoresUnknownOnes) {
  auto details = decodeJSON<sample::Details>(goodDetails);
  ASSERT_TRUE(details) << details.error().message();
  EXPECT_EQ(*details, sample::someDetails());
}

TEST(ObjectCoding, WritesWhatItReadsAndLeavesEmptyOptionalsOut) {
  auto text = encodeJSON(sample::someDetails(), JSONStyle::compact);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("note"), std::string::npos);
  EXPECT_EQ(text->find("preview"), std::string::npos);
  // An empty optional leaves its member out altogether, so no null may appear anywhere in the
  // text.
  EXPECT_EQ(text->find("null"), std::string::npos);
  EXPECT_NE(text->find(R"("startedAt":"2023-11-14T23:13:20.123+01:00")"), std::string::npos);
  EXPECT_NE(text->find(R"("title":"Weekly / planning")"), std::string::npos);
  EXPECT_EQ(decodeJSON<sample::Details>(*text), sample::someDetails());

  auto withOptionals = sample::someDetails();
  // An empty string is a value and differs from an absent note, so it has to survive the round
  // trip.
  withOptionals.note = "";
  withOptionals.preview = withOptionals.tracks[0];
  EXPECT_EQ(decodeJSON<sample::Details>(*encodeJSON(withOptionals, JSONStyle::pretty)), withOptionals);
}

// Each case changes one member of a good document and names the failure and path it must give.
TEST(ObjectCoding, FailuresNameTheMemberByItsPath) {
  struct Case {
    const char* member;
    const char* json;  // the member's new value, or nullptr to remove it
    FieldError expected;
  };
  auto missing = FormatFailure::fieldMissing;
  auto wrong = FormatFailure::wrongType;
  // A required member set to null counts as missing, just like a removed one, and so does a null
  // element in devices. The count 9223372036854775808 is one past the 64-bit range: it parses, but
  // as a double that no 64-bit integer can hold.
  const Case cases[] = {
      {"title", nullptr, {missing, "title"}},
      {"title", "null", {missing, "title"}},
      {"title", "3", {wrong, "title"}},
      {"id", "\"not-a-uuid\"", {wrong, "id"}},
      {"startedAt", "\"2023-11-14T23:13:20Z\"", {wrong, "startedAt"}},
      {"startedAt", "1700000000", {wrong, "startedAt"}},
      {"count", "2.5", {wrong, "count"}},
      {"count", "\"3\"", {wrong, "count"}},
      {"count", "true", {wrong, "count"}},
      {"count", "9223372036854775808", {wrong, "count"}},
      {"tracks", "{}", {wrong, "tracks"}},
      {"tracks", R"([{"kind":"video","length":1,"devices":[]}])", {wrong, "tracks[0].kind"}},
      {"tracks", R"([{"kind":"audio","length":"1","devices":[]}])", {wrong, "tracks[0].length"}},
      {"tracks",
       R"([{"kind":"audio","length":1,"devices":[{"name":"a"},{"channels":1}]}])",
       {missing, "tracks[0].devices[1].name"}},
      {"tracks",
       R"([{"kind":"audio","length":1,"devices":[{"name":"a","channels":1.5}]}])",
       {wrong, "tracks[0].devices[0].channels"}},
      {"tracks", R"([{"kind":"audio","length":1,"devices":[null]}])", {missing, "tracks[0].devices[0]"}},
      {"tracks",
       R"([{"kind":"audio","length":1,"devices":[],"gains":{"left":"loud"}}])",
       {wrong, "tracks[0].gains.left"}},
      {"tracks", R"([{"kind":"audio","length":1,"devices":[]}, 7])", {wrong, "tracks[1]"}},
      {"note", "false", {wrong, "note"}},
      {"preview", R"({"kind":"audio","length":1})", {missing, "preview.devices"}},
  };
  auto good = *JSONValue::parse(goodDetails);
  for (const auto& c : cases) {
    // Each case edits its own copy, so one case's change cannot reach the next. The replacement
    // also adds members that the good document lacks, such as note and preview.
    auto document = good;
    if (c.json)
      document.object()->insert_or_assign(c.member, *JSONValue::parse(c.json));
    else
      document.object()->erase(c.member);
    auto result = fromJSON<sample::Details>(document);
    ASSERT_FALSE(result) << c.member << " " << (c.json ? c.json : "(removed)");
    EXPECT_EQ(result.error(), c.expected) << c.member << " " << (c.json ? c.json : "(removed)");
  }
}

TEST(ObjectCoding, IntegerMembersTakeWholeNumbersInTheirRangeOnly) {
  struct Case {
    const char* json;
    std::optional<std::int64_t> wide;
    std::optional<int> narrow;
    std::optional<std::uint8_t> small;
  };
  // An empty optional means that the type must refuse the number. 2.0 is accepted because its
  // value is whole, 256 is one above the largest uint8_t, 3000000000 exceeds a 32-bit int, and
  // 9.3e18 lies above 2^63, about 9.22e18.
  const Case cases[] = {
      {"2", 2, 2, 2},
      {"2.0", 2, 2, 2},
      {"-1", -1, -1, std::nullopt},
      {"2.5", std::nullopt, std::nullopt, std::nullopt},
      {"256", 256, 256, std::nullopt},
      {"3000000000", 3'000'000'000, std::nullopt, std::nullopt},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), std::nullopt, std::nullopt},
      {"9.3e18", std::nullopt, std::nullopt, std::nullopt},
      {"1e400", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    auto value = JSONValue::parse(c.json);
    if (!value) {
      // Numbers beyond a double do not even parse: nothing can reach a conversion.
      EXPECT_FALSE(c.wide) << c.json;
      continue;
    }
    auto wide = fromJSON<std::int64_t>(*value);
    auto narrow = fromJSON<int>(*value);
    auto small = fromJSON<std::uint8_t>(*value);
    EXPECT_EQ(wide ? std::optional(*wide) : std::nullopt, c.wide) << c.json;
    EXPECT_EQ(narrow ? std::optional(*narrow) : std::nullopt, c.narrow) << c.json;
    EXPECT_EQ(small ? std::optional(*small) : std::nullopt, c.small) << c.json;
  }
}

TEST(ObjectCoding, NonFiniteNumbersFailToEncodeWithTheirPath) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    auto details = sample::someDetails();
    details.tracks[1].length = marlowgate::Seconds(bad);
    EXPECT_EQ(toJSON(details).error(), (FieldError{FormatFailure::couldNotWrite, "tracks[1].length"}));
    // Starts again from a good record; otherwise the bad length set above would still be there and
    // could be the failure reported. The second path ends in the map key, right, where a list
    // would give an index.
    details = sample::someDetails();
    details.tracks[0].gains["right"] = bad;
    EXPECT_EQ(encodeJSON(details, JSONStyle::pretty).error(),
              (FieldError{FormatFailure::couldNotWrite, "tracks[0].gains.right"}));
  }
}

TEST(ObjectCoding, SecondsAreReadToTheMillisecond) {
  struct Case {
    const char* json;
    double held;
  };
  // The comparison is exact, so rounding has to give the very double that the literal stands for:
  // 0.0015 becomes 0.002, not a value close to it. The row with 7 shows that a JSON integer is
  // accepted as well.
  for (const Case& c : {Case{"2.0004", 2.0}, Case{"0.0015", 0.002}, Case{"7", 7.0}}) {
    EXPECT_EQ(fromJSON<marlowgate::Seconds>(*JSONValue::parse(c.json))->value, c.held) << c.json;
  }
}

TEST(ObjectCoding, FailureMessagesSayWhatAndWhere) {
  EXPECT_EQ((FieldError{FormatFailure::wrongType, "a.b"}.message()), "wrong type at a.b");
  EXPECT_EQ((FieldError{FormatFailure::fieldMissing, "tracks[2].name"}.message()), "field missing at tracks[2].name");
  EXPECT_EQ((FieldError{FormatFailure::notJSON, ""}.message()), "not json");
  EXPECT_EQ(decodeJSON<sample::Details>("{").error().failure, FormatFailure::notJSON);
}

// A member whose JSON form is not the one its type implies: kinds written as numbers here.
struct Coded {
  std::vector<sample::TrackKind> kinds;
  std::optional<sample::TrackKind> main;
  bool operator==(const Coded&) const = default;
};
const Codec<sample::TrackKind> kindAsNumber{
    [](const JSONValue& value) -> std::optional<sample::TrackKind> {
      auto* number = value.integer();
      // The range is checked before the cast, so a number without an enumerator never becomes a
      // TrackKind. In {"kinds":[1,2]} the 2 is refused here, and the caller sees wrongType at
      // kinds[1].
      if (!number || *number < 0 || *number > 1) return std::nullopt;
      return static_cast<sample::TrackKind>(*number);
    },
    [](const sample::TrackKind& kind) -> std::optional<JSONValue> { return JSONValue(static_cast<int>(kind)); }};
// The library's templates find this overload and encode below through argument-dependent lookup,
// so both have to stay in the same namespace as Coded.
void decode(marlowgate::ObjectReader& in, Coded& coded) {
  // The codec handles one TrackKind; field applies it to each element of the vector and, in the
  // next line, to the content of the optional.
  in.field("kinds", coded.kinds, kindAsNumber);
  in.field("main", coded.main, kindAsNumber);
}
void encode(marlowgate::ObjectWriter& out, const Coded& coded) {
  out.field("kinds", coded.kinds, kindAsNumber);
  out.field("main", coded.main, kindAsNumber);
}

TEST(ObjectCoding, HandMadeCodecsApplyToEachElement) {
  Coded coded{{sample::TrackKind::screen, sample::TrackKind::audio}, std::nullopt};
  EXPECT_EQ(encodeJSON(coded, JSONStyle::compact), R"({"kinds":[1,0]})");
  EXPECT_EQ(decodeJSON<Coded>(R"({"kinds":[1,0]})"), coded);
  EXPECT_EQ(decodeJSON<Coded>(R"({"kinds":[1,0],"main":null})"), coded);
  EXPECT_EQ(decodeJSON<Coded>(R"({"kinds":[1,2]})").error(), (FieldError{FormatFailure::wrongType, "kinds[1]"}));
  EXPECT_EQ(decodeJSON<Coded>(R"({"kinds":[],"main":"audio"})").error(),
            (FieldError{FormatFailure::wrongType, "main"}));
}

// The text codec for enums that keep their own toText / fromText functions.
enum class Level { low, high };
std::string_view toText(Level level) { return level == Level::low ? "low" : "high"; }
// The match is exact, and an unknown text gives an empty result, which the codec passes on as a
// refused read.
std::optional<Level> levelFromText(std::string_view text) {
  if (text == "low") return Level::low;
  if (text == "high") return Level::high;
  return std::nullopt;
}

TEST(ObjectCoding, EnumsWithTheirOwnTextFunctionsCodeThroughATextCodec) {
  auto codec = marlowgate::textCodec<Level>(toText, levelFromText);
  EXPECT_EQ(codec.write(Level::high), JSONValue("high"));
  EXPECT_EQ(codec.read(JSONValue("low")), Level::low);
  EXPECT_EQ(codec.read(JSONValue("medium")), std::nullopt);
  EXPECT_EQ(codec.read(JSONValue(1)), std::nullopt);
  EXPECT_EQ(base::toText(sample::TrackKind::screen), "screen");
  EXPECT_EQ(base::fromText<sample::TrackKind>("audio"), sample::TrackKind::audio);
  EXPECT_EQ(base::fromText<sample::TrackKind>("Audio"), std::nullopt);
}

// Sealed values, salts and bookmarks are stored as standard base64 with padding.
TEST(ObjectCoding, BytesCodeAsStandardBase64Text) {
  const auto& codec = marlowgate::base64Codec();
  // These bytes exercise both special characters and the padding: 00 01 02 gives AAEC, while FB FF
  // splits into the six-bit groups 62, 63 and 60, written +/8, and one = fills the last group of
  // four.
  const base::Bytes bytes{0x00, 0x01, 0x02, 0xFB, 0xFF};
  EXPECT_EQ(codec.write(bytes), JSONValue("AAEC+/8="));
  EXPECT_EQ(codec.read(JSONValue("AAEC+/8=")), bytes);
  EXPECT_EQ(codec.write({}), JSONValue(""));
  EXPECT_EQ(codec.read(JSONValue("")), base::Bytes{});
  EXPECT_EQ(codec.read(JSONValue("AAEC-_8=")), std::nullopt);  // the URL-safe alphabet is another text
  EXPECT_EQ(codec.read(JSONValue("AA*C")), std::nullopt);
  EXPECT_EQ(codec.read(JSONValue(12)), std::nullopt);
}

}  // namespace

namespace {

TEST(ObjectCoding, TimesWhoseTextCouldNotBeReadBackAreNotWritten) {
  using marlowgate::LocalDateTime;
  using marlowgate::Timestamp;
  struct Case {
    Timestamp stamp;
    bool writable;
  };
  // A stamp holds milliseconds since 1970 and an offset in seconds, and it is the local year that
  // must fit four digits. The same instant can therefore be writable at offset 0 and refused at
  // 3600, where the local time passes into year 10000.
  const Case cases[] = {
      {{253'402'300'799'999, 0}, true},      // 9999-12-31T23:59:59.999
      {{253'402'300'799'999, 3600}, false},  // one hour later locally: year 10000
      {{-62'135'596'800'000, 0}, true},      // 0001-01-01
      {{-62'135'596'800'000, -60}, false},   // year 0 locally
      {{std::numeric_limits<std::int64_t>::max(), 0}, false},
  };
  for (const auto& c : cases) {
    auto json = toJSON(c.stamp);
    EXPECT_EQ(json.has_value(), c.writable) << c.stamp.text();
    if (json) {
      EXPECT_EQ(fromJSON<Timestamp>(*json), c.stamp);
    }
  }
  EXPECT_FALSE(toJSON(LocalDateTime{2025, 2, 29, 0, 0, 0}));
  EXPECT_EQ(toJSON(LocalDateTime{2024, 2, 29, 0, 0, 0}), JSONValue("2024-02-29T00:00:00"));
}

TEST(ObjectCoding, EqualTimeValuesHashAlike) {
  using marlowgate::Seconds;
  using marlowgate::Timestamp;
  // 0.0 and -0.0 compare equal but differ in their bits, so a hash taken from the raw bits would
  // separate equal values.
  EXPECT_EQ(std::hash<Seconds>{}(Seconds(0.0)), std::hash<Seconds>{}(Seconds(-0.0)));
  EXPECT_EQ(std::hash<Seconds>{}(Seconds(1.0004)), std::hash<Seconds>{}(Seconds(1.0)));
  // Here the instant is the same and the offset differs, so the offset has to take part in the
  // hash.
  EXPECT_NE(std::hash<Timestamp>{}(Timestamp{1000, 0}), std::hash<Timestamp>{}(Timestamp{1000, 3600}));
}

}  // namespace
