#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
  for (const auto& c : cases) EXPECT_EQ(c.left == c.right, c.equal) << c.left.print(JSONStyle::compact).value_or("?");
}

TEST(JSONValue, RefusesTextThatIsNotJSON) {
  for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul", "'a'", "{\"a\":1} x", "NaN", "\"\xC3\x28\""}) {
    EXPECT_FALSE(JSONValue::parse(text)) << text;
  }
}

TEST(JSONValue, RefusesNestingBeyondTheLimitInsteadOfExhaustingTheStack) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(JSONValue::parse(nested(JSONValue::maximumDepth)));
  EXPECT_FALSE(JSONValue::parse(nested(JSONValue::maximumDepth + 1)));
  EXPECT_FALSE(JSONValue::parse(nested(200000)));
}

// What is written can be read back: the writer refuses the nesting the reader refuses.
TEST(JSONValue, PrintsNoNestingDeeperThanParseTakes) {
  auto nested = [](std::size_t depth, JSONValue innermost) {
    JSONValue value = JSONArray{std::move(innermost)};
    for (std::size_t level = 1; level < depth; ++level) value = JSONObject{{"in", std::move(value)}};
    return value;
  };
  for (std::size_t depth : {JSONValue::maximumDepth - 1, JSONValue::maximumDepth, JSONValue::maximumDepth + 1}) {
    for (const JSONValue& innermost : {JSONValue(1), JSONValue(JSONObject{})}) {
      const auto value = nested(depth, innermost);
      const auto text = value.print(JSONStyle::compact);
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
    EXPECT_FALSE(JSONValue(bad).print(JSONStyle::compact));
    EXPECT_FALSE(JSONValue(JSONObject{{"deep", JSONArray{1, bad}}}).print(JSONStyle::pretty));
  }
}

TEST(JSONValue, InvalidUTF8IsPrintedAsReplacementCharacters) {
  JSONValue value(std::string("ok \xFF\xC3 end"));
  auto text = value.print(JSONStyle::compact);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "\"ok \xEF\xBF\xBD\xEF\xBF\xBD end\"");
  EXPECT_TRUE(JSONValue::parse(*text));
}

}  // namespace
