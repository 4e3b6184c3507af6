/*
 * Checks the table helpers on a three-value enum, apart from the real code lists. One table is in
 * order and two break the order in different ways, so the compile-time check is shown to refuse as
 * well as accept.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "core/Logging/LiteralTable.hpp"
#include "packages/logging/FixedText.hpp"

namespace tallowmere {
namespace {

enum class Shade { light, dark, dim };

struct ShadeEntry {
  Shade shade;
  marlowgate::FixedText literal;
};

constexpr std::array<ShadeEntry, 3> shades{{
    {Shade::light, "shade.light"},
    {Shade::dark, "shade.dark"},
    {Shade::dim, "shade.dark"},  // a second value under one text: the first one declared wins
}};
// Index 1 holds dim, which is number 2, so the order check fails.
constexpr std::array<ShadeEntry, 3> swapped{{
    {Shade::light, "shade.light"},
    {Shade::dim, "shade.dim"},
    {Shade::dark, "shade.dark"},
}};
// Index 1 holds light again, number 0 instead of 1.
constexpr std::array<ShadeEntry, 2> repeated{{
    {Shade::light, "shade.light"},
    {Shade::light, "shade.light"},
}};

static_assert(LiteralTable::inDeclarationOrder<&ShadeEntry::shade>(shades));
static_assert(!LiteralTable::inDeclarationOrder<&ShadeEntry::shade>(swapped));
static_assert(!LiteralTable::inDeclarationOrder<&ShadeEntry::shade>(repeated));

TEST(LiteralTable, ListsTheValuesInTheTablesOrderAndFindsTheFirstValueOfAText) {
  EXPECT_EQ(LiteralTable::allValues<&ShadeEntry::shade>(shades), (std::array{Shade::light, Shade::dark, Shade::dim}));
  // The list follows the rows, not the enum, so a swapped table gives a swapped list.
  EXPECT_EQ(LiteralTable::allValues<&ShadeEntry::shade>(swapped), (std::array{Shade::light, Shade::dim, Shade::dark}));
  EXPECT_EQ(LiteralTable::valueOfText<&ShadeEntry::shade>(shades, "shade.light"), Shade::light);
  EXPECT_EQ(LiteralTable::valueOfText<&ShadeEntry::shade>(shades, "shade.dark"), Shade::dark);
  EXPECT_EQ(LiteralTable::valueOfText<&ShadeEntry::shade>(swapped, "shade.dim"), Shade::dim);
  // Differs from a real text only by one capital letter.
  EXPECT_EQ(LiteralTable::valueOfText<&ShadeEntry::shade>(shades, "shade.Light"), std::nullopt);
  EXPECT_EQ(LiteralTable::valueOfText<&ShadeEntry::shade>(shades, ""), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
