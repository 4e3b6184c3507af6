/*
 * Gives a small enum its texts by specializing base::EnumTexts, then checks that toText and
 * fromText undo each other and that near misses name no case.
 */
#include <gtest/gtest.h>

#include "base/EnumText.hpp"

namespace {
enum class Fruit { apple, pear };
}  // namespace

// A specialization must stand in a namespace enclosing its template, so the unnamed namespace
// closes before it and opens again after.
template <>
struct base::EnumTexts<Fruit> {
  static constexpr std::array<std::pair<Fruit, std::string_view>, 2> cases{
      {{Fruit::apple, "apple"}, {Fruit::pear, "pear"}}};
};

namespace {

TEST(EnumText, TextsRoundTripAndOnlyExactTextsNameACase) {
  for (auto fruit : base::allCases<Fruit>()) EXPECT_EQ(base::fromText<Fruit>(base::toText(fruit)), fruit);
  EXPECT_EQ(base::allCases<Fruit>()[1], Fruit::pear);
  for (const char* text : {"Apple", "apple ", "", "banana"}) EXPECT_FALSE(base::fromText<Fruit>(text)) << text;
}

}  // namespace
