/*
 * Pins the conventions that bodies and answers share: how bytes, IDs and moments are spelled, when
 * an optional member is written, and what makes a body or a list unreadable. Writers are compared
 * with exact text, readers with a value or nullopt, mostly through tables that print the failing
 * input. One form goes out while several are accepted back, such as padded Base64 or upper-case
 * IDs. The last tests cover how a failed call is described: the retry delay, the error's status
 * and code, and the code taken from a refusal's body.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "base/UUID.hpp"
#include "core/Service/ServiceAnswerMapping.hpp"
#include "core/Service/ServiceError.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

base::Bytes bytesOfText(std::string_view text) { return base::bytesOf(text); }

TEST(WireBytes, WriteBase64urlWithoutPaddingAndReadEitherAlphabetPaddedOrNot) {
  // RFC 4648, section 10, in the URL alphabet without "=".
  struct Vector {
    std::string_view plain, written;
  };
  // Lengths 0 to 6 pass twice through each remainder of a division by three: one byte left over
  // takes two characters, two bytes take three, and none needs no padding.
  for (const auto& v : {Vector{"", ""}, Vector{"f", "Zg"}, Vector{"fo", "Zm8"}, Vector{"foo", "Zm9v"},
                        Vector{"foob", "Zm9vYg"}, Vector{"fooba", "Zm9vYmE"}, Vector{"foobar", "Zm9vYmFy"}}) {
    EXPECT_EQ(Wire::base64url(bytesOfText(v.plain)), v.written) << v.plain;
    EXPECT_EQ(Wire::bytes(v.written), bytesOfText(v.plain)) << v.written;
    std::string padded(v.written);
    // Fills up to a multiple of four: "Zg" gets two signs and "Zm8" one. The outer remainder turns
    // 4 into 0, so "Zm9v" and the empty text get none.
    padded.append((4 - padded.size() % 4) % 4, '=');
    EXPECT_EQ(Wire::bytes(padded), bytesOfText(v.plain)) << padded;
  }
  // Bytes whose Base64 needs "+" and "/": the URL alphabet on the way out, either alphabet back in.
  const base::Bytes high{0xFB, 0xFF, 0xBF, 0xFE};
  EXPECT_EQ(Wire::base64url(high), "-_-__g");
  EXPECT_EQ(Wire::bytes("-_-__g"), high);
  EXPECT_EQ(Wire::bytes("+/+//g=="), high);
  // The two alphabets may even be mixed within one text, here without padding.
  EXPECT_EQ(Wire::bytes("+/-_/g"), high);
  // Sixteen bytes are 22 characters without "=", and read back with their two "=" attached.
  const base::Bytes sixteen(16, 0xA5);
  const auto text = Wire::base64url(sixteen);
  EXPECT_EQ(text.size(), 22u);
  EXPECT_EQ(text.find('='), std::string::npos);
  EXPECT_EQ(Wire::bytes(text + "=="), sixteen);
  // A 28-byte seal is 38 characters, and 40 with its padding.
  const base::Bytes seal(28, 0x3C);
  EXPECT_EQ(Wire::base64url(seal).size(), 38u);
  EXPECT_EQ(Wire::bytes(Wire::base64url(seal) + "=="), seal);
}

TEST(WireBytes, AnythingElseIsUnreadable) {
  // "Z" and "Zm9vY" leave a single character over, whose six bits cannot make a byte. The last
  // texts with "=" have one sign too many, one in the middle, or one where the length needs none.
  // White space is not skipped, not even a final line break.
  for (std::string_view text : {"Zm9v YmFy", "Zm9v\n", "Zm9v!", "Z", "Zm9vY", "Zm9vYg===", "Zm=9", "Zm9vYmFy=", "é"})
    EXPECT_FALSE(Wire::bytes(text)) << text;
}

TEST(WireIDs, WrittenInLowerCaseAndReadInEitherCase) {
  const auto id = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(Wire::idText(id), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(Wire::id("0f8fad5b-d9cb-469f-a165-70867728950e"), id);
  EXPECT_EQ(Wire::id("0F8FAD5B-D9CB-469F-A165-70867728950E"), id);
  // The dashes are required, and braces or a leading space are not trimmed off.
  for (std::string_view text : {"0f8fad5bd9cb469fa16570867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e}",
                                " 0f8fad5b-d9cb-469f-a165-70867728950e", "not an id", ""})
    EXPECT_FALSE(Wire::id(text)) << text;
}

TEST(WireMoments, WrittenInUTCWithMillisecondsAndReadWithOrWithoutFractions) {
  const auto moment = sys_days{2026y / March / 1} + 9h + 30min + 5s + 250ms;
  EXPECT_EQ(Wire::momentText(moment), "2026-03-01T09:30:05.250Z");
  // The 700 microseconds are cut off, not rounded. Rounding up from .9997 would carry into the
  // next second and with it into the year 2000.
  EXPECT_EQ(Wire::momentText(sys_days{1999y / December / 31} + 23h + 59min + 59s + 999ms + 700us),
            "1999-12-31T23:59:59.999Z");

  struct Case {
    std::string_view text;
    std::optional<system_clock::time_point> read;
  };
  const auto whole = sys_days{2026y / March / 1} + 9h + 30min + 5s;
  // A fraction counts as a decimal part, so ".2" is 200 ms and not 2. An offset is taken off to
  // reach UTC: 04:00:05 at -05:30 is 09:30:05. Without a zone the text does not read, nor does a
  // bare count of seconds, even though 1772357405 is this very moment. The clock's range ends
  // shortly after 2262-04-11T23:47:16.854, so that moment reads and 23:47:17 does not.
  for (const auto& c : {
           Case{"2026-03-01T09:30:05.250Z", moment},
           Case{"2026-03-01T09:30:05Z", whole},
           Case{"2026-03-01T09:30:05.2Z", whole + 200ms},
           Case{"2026-03-01T10:30:05.250+01:00", moment},
           Case{"2026-03-01T04:00:05-05:30", whole},
           Case{"2026-03-01", std::nullopt},
           Case{"1772357405", std::nullopt},
           Case{"2026-03-01T09:30:05", std::nullopt},
           Case{"2026-03-01T09:30:05.Z", std::nullopt},
           Case{"2026-02-30T09:30:05Z", std::nullopt},
           Case{"2026-03-01T24:00:00Z", std::nullopt},
           Case{"2026-03-01 09:30:05Z", std::nullopt},
           Case{"2026-03-01T09:30:05Zjunk", std::nullopt},
           // What the clock's 64-bit nanoseconds cannot hold, and a leap second it does not count.
           Case{"9999-12-31T23:59:59Z", std::nullopt},
           Case{"2262-04-11T23:47:17Z", std::nullopt},
           Case{"1600-01-01T00:00:00Z", std::nullopt},
           Case{"2262-04-11T23:47:16.854Z", sys_days{2262y / April / 11} + 23h + 47min + 16s + 854ms},
           Case{"2016-12-31T23:59:60Z", std::nullopt},
       }) {
    EXPECT_EQ(Wire::moment(c.text), c.read) << c.text;
  }
}

TEST(WirePutOptional, WritesEachKindByTheWiresConventionsAndLeavesNoneOut) {
  marlowgate::JSONObject out;
  const auto id = base::UUID::fromText("A1B2C3D4-0000-4000-8000-00000000000F").value();
  Wire::putOptional(out, "id", std::optional(id));
  Wire::putOptional(out, "at", std::optional(Wire::Moment(milliseconds(1'772'357'400'250))));
  Wire::putOptional(out, "seal", std::optional(bytesOfText("foob")));
  Wire::putOptional(out, "name", std::optional<std::string>("a/b"));
  // Presence decides, not the value: 0 and false are written like any other value, while an empty
  // optional adds no member, not even a null.
  Wire::putOptional(out, "count", std::optional<std::int64_t>(0));
  Wire::putOptional(out, "on", std::optional(false));
  Wire::putOptional(out, "absent", std::optional<std::string>());
  Wire::putOptional(out, "absentID", std::optional<base::UUID>());
  EXPECT_EQ(out, (marlowgate::JSONObject{{"id", "a1b2c3d4-0000-4000-8000-00000000000f"},
                                         {"at", "2026-03-01T09:30:00.250Z"},
                                         {"seal", "Zm9vYg"},
                                         {"name", "a/b"},
                                         {"count", 0},
                                         {"on", false}}));
}

// Whatever the reading function makes of a body, a body that is not one object, or one with a
// member that broke the reader's rules, reads as none.
TEST(WireReadAnswer, NoneForABodyThatIsNotOneObjectOrBreaksAMembersRule) {
  // This function never checks the reader, so for a missing or mistyped name it still returns a
  // string. The nullopt expected below therefore has to come from readAnswer looking at the
  // reader's failure after the function has run.
  auto named = [](Wire::Reader& in) -> std::optional<std::string> { return in.text("name") + "!"; };
  auto namedAndCounted = [](Wire::Reader& in) -> std::optional<std::string> {
    auto name = in.text("name");
    (void)in.optionalInteger("count");  // read, and not checked by the function
    return name;
  };
  EXPECT_EQ(Wire::readAnswer(bytesOfText(R"({"name":"a"})"), named), "a!");
  for (std::string_view body : {"", "[]", R"("name")", R"({"name":1})", R"({"other":"a"})", R"({"name":null})"})
    EXPECT_EQ(Wire::readAnswer(bytesOfText(body), named), std::nullopt) << body;
  EXPECT_EQ(Wire::readAnswer(bytesOfText(R"({"name":"a","count":2})"), namedAndCounted), "a");
  // An optional member may be absent, but one that is present with the wrong type still breaks the
  // answer, even though the function returned a good name.
  EXPECT_EQ(Wire::readAnswer(bytesOfText(R"({"name":"a","count":"two"})"), namedAndCounted), std::nullopt);
}

TEST(WireEveryObject, AListReadsWholeOrNotAtAll) {
  // Checks failed() itself, because it makes its own reader and no readAnswer stands around it to
  // turn a failure into nullopt.
  auto number = [](const marlowgate::JSONObject& object) -> std::optional<std::int64_t> {
    Wire::Reader in(object);
    auto value = in.integer("n");
    if (in.failed()) return std::nullopt;
    return value;
  };
  // Takes the parsed value and its array without a check, so the text has to be a valid JSON
  // array. The failures tested here lie in the items alone.
  auto listOf = [&](std::string_view text) {
    auto parsed = marlowgate::JSONValue::parse(text);
    return Wire::everyObject(*parsed->array(), number);
  };
  EXPECT_EQ(listOf(R"([{"n":1},{"n":2}])"), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(listOf("[]"), std::vector<std::int64_t>{});
  // Each list fails through one item: a count given as text, a number or null in place of an
  // object, or an object without "n". The good item in front is not returned alone.
  for (std::string_view list : {R"([{"n":1},{"n":"2"}])", R"([{"n":1},2])", R"([{"n":1},null])", R"([{}])"})
    EXPECT_EQ(listOf(list), std::nullopt) << list;
}

TEST(WireEncode, CompactSortedWithSlashesUnescapedAndNeverAnUnwritableBody) {
  // The members are given out of order at both levels, so the expected text shows that nested
  // objects are sorted too. A null placed in the object directly is written out as null.
  marlowgate::JSONObject body{
      {"zeta", 1}, {"alpha", "a/b"}, {"mid", marlowgate::JSONObject{{"y", true}, {"x", nullptr}}}};
  EXPECT_EQ(base::textOf(*Wire::encode(body)), R"({"alpha":"a/b","mid":{"x":null,"y":true},"zeta":1})");
  EXPECT_EQ(base::textOf(*Wire::encode({{"email", "zoë@example.org"}})), "{\"email\":\"zoë@example.org\"}");
  // Text that is not UTF-8 would be changed on the way out: the body is not written at all.
  EXPECT_FALSE(Wire::encode({{"email", std::string("a\xff@example.org")}}));
  // The check reaches into nested arrays. C0 AF is an overlong form of "/", which UTF-8 does not
  // allow.
  EXPECT_FALSE(Wire::encode({{"list", marlowgate::JSONArray{std::string("\xc0\xaf")}}}));
  // JSON has no way to write infinity, so such a number stops the whole body as well.
  EXPECT_FALSE(Wire::encode({{"n", std::numeric_limits<double>::infinity()}}));
}

TEST(RetryAfter, OnlyAWholeDecimalNumberOfSecondsWithinSixtyFourBits) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> seconds;
  };
  // One sign is allowed and at least one digit has to follow, so "+" and "+-3" fail. Leading zeros
  // do not mean octal: "007" is 7. Both ends of the 64-bit range read, and one step beyond either
  // gives nullopt instead of a clamped or wrapped number. The date form of the header is not read,
  // and negative numbers are returned as they are.
  for (const auto& c :
       {Case{"30", 30}, Case{"+30", 30}, Case{"-5", -5}, Case{"0", 0}, Case{"007", 7},
        Case{"9223372036854775807", INT64_MAX}, Case{"-9223372036854775808", INT64_MIN},
        Case{"9223372036854775808", std::nullopt}, Case{"-9223372036854775809", std::nullopt},
        Case{"1.5", std::nullopt}, Case{"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt}, Case{"+", std::nullopt},
        Case{"", std::nullopt}, Case{"3 0", std::nullopt}, Case{"+-3", std::nullopt}, Case{"30s", std::nullopt}}) {
    EXPECT_EQ(retryAfterSeconds(c.text), c.seconds) << c.text;
  }
}

TEST(ServiceError, RefusalsAreEqualOnAllThreeValuesAndOnlyThoseCarryStatusAndCode) {
  const ServiceError expired = ServiceRefused{401, "account.session_expired", std::nullopt};
  EXPECT_EQ(expired, ServiceError(ServiceRefused{401, "account.session_expired", std::nullopt}));
  // A third value of 0 is different from none, so the two must not be merged when refusals are
  // compared.
  EXPECT_NE(expired, ServiceError(ServiceRefused{401, "account.session_expired", 0}));
  EXPECT_NE(expired, ServiceError(ServiceRefused{403, "account.session_expired", std::nullopt}));
  EXPECT_EQ(ServiceError(ServiceUnreachable{}), ServiceError(ServiceUnreachable{}));
  EXPECT_NE(ServiceError(ServiceUnreachable{}), ServiceError(ServiceBadAnswer{}));
  EXPECT_EQ(statusOf(expired), 401);
  EXPECT_EQ(codeOf(expired), "account.session_expired");
  for (const ServiceError& other : {ServiceError(ServiceUnreachable{}), ServiceError(ServiceBadAnswer{})}) {
    EXPECT_FALSE(statusOf(other));
    EXPECT_FALSE(codeOf(other));
  }
}

TEST(RefusalCode, TheBodysCodeElseRequestFailed) {
  struct Case {
    std::string_view body, code;
  };
  // The fallback applies whenever there is no code in the form of a string: an empty or non-JSON
  // body, a number or null as the code, an array instead of an object, or another member name.
  // Further members such as "detail" do no harm.
  for (const auto& c : {Case{R"({"code":"account.session_expired"})", "account.session_expired"},
                        Case{R"({"code":"sync.conflict","detail":"x"})", "sync.conflict"}, Case{"", "request.failed"},
                        Case{"slow down", "request.failed"}, Case{R"({"code":7})", "request.failed"},
                        Case{R"({"code":null})", "request.failed"}, Case{R"(["code"])", "request.failed"},
                        Case{R"({"error":"x"})", "request.failed"}}) {
    EXPECT_EQ(refusalCode(base::bytesOf(c.body)), c.code) << c.body;
  }
}

}  // namespace
