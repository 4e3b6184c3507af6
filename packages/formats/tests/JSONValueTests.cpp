/*
 * Checks how JSON text is read into a JSONValue, how two values compare, and how a value is
 * printed again. Several tests walk a table and add the case's text to the failure message, so a
 * broken row can be told from its neighbours. Because equality separates integers from doubles,
 * comparing with an expected value also checks which kind of number came out. The round-trip tests
 * print a value, parse that text and compare the result with the starting value, so they need both
 * directions to agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <thread>

#include "packages/formats/JSONValue.hpp"

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONStyle;
using marlowgate::JSONValue;

struct ParseCase {
  const char* text;
  JSONValue expected;
};

TEST(JSONValue, NumbersBecomeIntegersWhenTheyFitAndDoublesOtherwise) {
  // The rows sit on both sides of the 64-bit limits: 9223372036854775807 still fits and stays an
  // integer, while one more, 2^63, becomes a double. The spelling matters too: 1e3 is a whole
  // number but is expected as the double 1000.0.
  const ParseCase cases[] = {
      {"3", JSONValue(3)},
      {"-3", JSONValue(-3)},
      {"3.5", JSONValue(3.5)},
      {"9223372036854775807", JSONValue(std::numeric_limits<std::int64_t>::max())},
      {"-9223372036854775808", JSONValue(std::numeric_limits<std::int64_t>::min())},
      {"9223372036854775808", JSONValue(9223372036854775808.0)},    // 2^63
      {"18446744073709551616", JSONValue(18446744073709551616.0)},  // 2^64
      {"-9223372036854775809", JSONValue(-9223372036854775809.0)},
      {"1e3", JSONValue(1000.0)},
      {"\"3\"", JSONValue("3")},
      {"true", JSONValue(true)},
      {"false", JSONValue(false)},
      {"null", JSONValue()},
  };
  for (const auto& c : cases) {
    auto parsed = JSONValue::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    EXPECT_EQ(parsed->type(), c.expected.type()) << c.text;
  }
}

TEST(JSONValue, EqualityIsStrictAboutTheCase) {
  struct Case {
    JSONValue left, right;
    bool equal;
  };
  double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {JSONValue(1), JSONValue(1.0), false},
      {JSONValue(0), JSONValue(false), false},
      {JSONValue("1"), JSONValue(1), false},
      {JSONValue(), JSONValue(JSONObject{}), false},
      {JSONValue(nan), JSONValue(nan), false},
      {JSONValue(2.5), JSONValue(2.5), true},
      {JSONValue(JSONArray{1, 2}), JSONValue(JSONArray{2, 1}), false},
      {*JSONValue::parse(R"({"a":1,"b":[true,null]})"), *JSONValue::parse(R"({"b":[true,null],"a":1})"), true},
      {*JSONValue::parse(R"({"a":1})"), *JSONValue::parse(R"({"a":1.0})"), false},
  };
  // Printing gives no text for NaN, so that row's label falls back to "?".
  for (const auto& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.left.print(JSONStyle::compact).value_or("?");
}

TEST(JSONValue, RefusesTextThatIsNotJSON) {
  // In the last text the byte C3 opens a two-byte UTF-8 sequence, but 28 is no continuation byte,
  // so the string is not valid UTF-8.
  for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul", "'a'", "{\"a\":1} x", "NaN", "\"\xC3\x28\""}) {
    EXPECT_FALSE(JSONValue::parse(text)) << text;
  }
}

// A refusal says where the text went wrong, however deep inside a document that is.
TEST(JSONValue, ARefusalSaysTheByteWhereTheTextWentWrong) {
  const struct {
    const char* text;
    // Counts the bytes up to and including the one that went wrong. In {"a":} the closing brace
    // stands where a value should be; its index is 5, so the offset is 6. In [1,] the bracket has
    // index 3, which gives 4.
    std::size_t byteOffset;
  } cases[] = {
      {"{\"a\":}", 6},
      {"[1,]", 4},
      {"{\"a\":1} x", 9},
      {"[1, 2] [3]", 8},
      {"\"\\ud800\"", 8},                    // half of a surrogate pair
      {"{\"a\":[1,{\"b\":\"\xFF\"}]}", 15},  // not UTF-8, two levels down
  };
  for (const auto& c : cases) {
    const auto parsed = JSONValue::parse(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.error().byteOffset, c.byteOffset) << c.text;
  }
  EXPECT_FALSE(JSONValue::parse(std::string_view{}));  // no bytes at all, not even a place for them
}

// Texts that are read by more than one path inside `parse` read to one value whichever path takes
// them: a byte-order mark, numbers beyond 64 bits deep inside containers, repeated and unordered keys.
TEST(JSONValue, ReadsEveryFormOfATextToTheSameValue) {
  const ParseCase cases[] = {
      {"\xEF\xBB\xBF[1]", JSONValue(JSONArray{1})},
      {"{\"a\":[1,{\"b\":18446744073709551616}]}",
       JSONValue(JSONObject{{"a", JSONArray{1, JSONObject{{"b", 18446744073709551616.0}}}}})},
      {"[-9223372036854775809, 9223372036854775808, 2]",
       JSONValue(JSONArray{-9223372036854775809.0, 9223372036854775808.0, 2})},
      {R"({"b":1,"a":2,"b":3})", JSONValue(JSONObject{{"a", 2}, {"b", 3}})},
      {R"({"z":{"y":[],"x":{}},"a":"\u00e9\u0000"})",
       JSONValue(JSONObject{{"a", std::string("\xC3\xA9\0", 3)},
                            {"z", JSONObject{{"x", JSONObject{}}, {"y", JSONArray{}}}}})},
      {"[-0, -0.0, 1E2, 0.1]", JSONValue(JSONArray{0, -0.0, 100.0, 0.1})},
  };
  for (const auto& c : cases) {
    auto parsed = JSONValue::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    // Doubles compare 0.0 and -0.0 as equal, so equality alone would not notice a lost sign; the
    // printed texts are compared as well.
    EXPECT_EQ(parsed->print(JSONStyle::compact), c.expected.print(JSONStyle::compact)) << c.text;
  }
}

// A document as large as the records' documents, with thousands of members, reads back whole; read
// again on another thread and again on this one, it reads the same (the parsers' buffers are kept).
TEST(JSONValue, ALargeDocumentReadsBackAsItWasPrintedOnAnyThread) {
  JSONArray segments;
  // Both times are doubles, even the whole ones: i * 1.0 makes the first start 0.0, not the
  // integer 0. The comparison would fail if the printer wrote it in a form that reads back as an
  // integer.
  for (int i = 0; i < 3000; ++i)
    segments.push_back(JSONObject{{"end", i + 0.5}, {"start", i * 1.0}, {"text", "word " + std::to_string(i)}});
  const JSONValue document(JSONObject{{"id", "A0722116"}, {"segments", std::move(segments)}});
  const auto text = document.print(JSONStyle::pretty);
  ASSERT_TRUE(text);
  EXPECT_EQ(JSONValue::parse(*text), document);
  std::optional<std::expected<JSONValue, marlowgate::JSONSyntaxError>> onAnother;
  // The join comes before onAnother is read, so the other thread's write is complete by then.
  std::thread([&] { onAnother = JSONValue::parse(*text); }).join();
  EXPECT_EQ(*onAnother, document);
  // A tiny text between two large ones would show content left over from the longer parse before
  // it.
  EXPECT_EQ(JSONValue::parse("[1]"), JSONValue(JSONArray{1}));
  EXPECT_EQ(JSONValue::parse(*text), document);
}

TEST(JSONValue, RefusesNestingBeyondTheLimitInsteadOfExhaustingTheStack) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JSONValue::parse(nested(JSONValue::maximumDepth)));
  EXPECT_FALSE(JSONValue::parse(nested(JSONValue::maximumDepth + 1)));
  EXPECT_FALSE(JSONValue::parse(nested(200000)));
}

// What is written can be read back: the writer refuses the nesting the reader refuses.
TEST(JSONValue, PrintsNoNestingDeeperThanParseTakes) {
  // Each level takes the one below it by moving: a level made from an initialiser list copies
  // everything below it, and the hundreds of levels made that the costliest case of the suite.
  auto nested = [](std::size_t depth, JSONValue innermost) {
    // The array is the first level and the loop puts depth - 1 objects round it, so nested(3, 1)
    // is {"in":{"in":[1]}}.
    JSONArray array;
    array.push_back(std::move(innermost));
    JSONValue value = std::move(array);
    for (std::size_t level = 1; level < depth; ++level) {
      JSONObject outer;
      outer.emplace("in", std::move(value));
      value = std::move(outer);
    }
    return value;
  };
  for (std::size_t depth : {JSONValue::maximumDepth - 1, JSONValue::maximumDepth, JSONValue::maximumDepth + 1}) {
    for (const JSONValue& innermost : {JSONValue(1), JSONValue(JSONObject{})}) {
      const auto value = nested(depth, innermost);
      const auto text = value.print(JSONStyle::compact);
      // An empty object is a level of its own, while the number 1 is not. At depth maximumDepth
      // the value around 1 must therefore print, and the one around {} must be refused because it
      // reaches maximumDepth + 1.
      const bool deeper = depth + (innermost.object() ? 1 : 0) > JSONValue::maximumDepth;
      EXPECT_EQ(text.has_value(), !deeper) << depth;
      if (text) {
        EXPECT_EQ(JSONValue::parse(*text), value) << depth;
      }
    }
  }
}

TEST(JSONValue, ARepeatedKeyKeepsItsLastValue) {
  EXPECT_EQ(*JSONValue::parse(R"({"a":1,"a":2})"), JSONValue(JSONObject{{"a", 2}}));
}

TEST(JSONValue, PrintsWithSortedKeysAndUnescapedSlashes) {
  JSONValue value(JSONObject{{"path", "a/b"}, {"b", JSONArray{1, 2.5}}, {"a", JSONValue()}});
  EXPECT_EQ(value.print(JSONStyle::compact), R"({"a":null,"b":[1,2.5],"path":"a/b"})");
  EXPECT_EQ(value.print(JSONStyle::pretty),
            "{\n  \"a\": null,\n  \"b\": [\n    1,\n    2.5\n  ],\n  \"path\": \"a/b\"\n}");
}

TEST(JSONValue, PrintedValuesReadBackAsTheSameCase) {
  const JSONValue values[] = {JSONValue(3),
                              JSONValue(3.0),
                              JSONValue(-0.1),
                              JSONValue(1e300),
                              JSONValue(std::numeric_limits<std::int64_t>::min()),
                              JSONValue("é\n\"\\")};
  for (const auto& value : values) {
    auto text = value.print(JSONStyle::compact);
    ASSERT_TRUE(text);
    EXPECT_EQ(JSONValue::parse(*text), value) << *text;
  }
}

TEST(JSONValue, NonFiniteDoublesCannotBePrinted) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    // One non-finite number refuses the whole document, whether it is the top value or sits inside
    // containers.
    EXPECT_FALSE(JSONValue(bad).print(JSONStyle::compact));
    EXPECT_FALSE(JSONValue(JSONObject{{"deep", JSONArray{1, bad}}}).print(JSONStyle::pretty));
  }
}

TEST(JSONValue, InvalidUTF8IsPrintedAsReplacementCharacters) {
  // FF cannot occur in UTF-8, and C3 needs a continuation byte but is followed by a space. Each of
  // the two bad bytes becomes its own U+FFFD, written EF BF BD, and the text around them stays.
  JSONValue value(std::string("ok \xFF\xC3 end"));
  auto text = value.print(JSONStyle::compact);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "\"ok \xEF\xBF\xBD\xEF\xBF\xBD end\"");
  EXPECT_TRUE(JSONValue::parse(*text));
}

}  // namespace
