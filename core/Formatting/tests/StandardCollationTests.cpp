/*
 * Checks how names are ordered in three locales, comparing each pair both ways round so that
 * swapping the sides must flip the result.
 */
#include "core/Formatting/StandardCollation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tallowmere {
namespace {

// Reduces a result to -1, 0 or 1, so the tests depend on its sign and not its size: 7 gives 1 - 0
// = 1.
int sign(int order) { return (order > 0) - (order < 0); }

TEST(StandardCollation, OrdersNamesAsAFileBrowserDoes) {
  struct Case {
    std::string locale;
    std::string a;
    std::string b;
    int order;
  };
  // Digits compare by value, so 2 comes before 10.
  const std::vector<Case> cases = {
      {"en_US", "Room 2", "Room 10", -1},    {"en_US", "ada", "Bob", -1}, {"en_US", "Ada", "ada", 0},
      {"en_US", "élodie", "Eve", -1},        {"en_US", "e", "é", -1},     {"en_US", "Zoë", "Zoe", 1},
      {"en_US", "e\xCC\x81", "\xC3\xA9", 0}, {"de", "Äsa", "Zed", -1},    {"sv", "Äsa", "Zed", 1},
  };
  for (const auto& c : cases) {
    StandardCollation collation(c.locale);
    EXPECT_EQ(sign(collation.compare(c.a, c.b)), c.order) << c.locale << ": " << c.a << " / " << c.b;
    EXPECT_EQ(sign(collation.compare(c.b, c.a)), -c.order) << c.locale << ": " << c.b << " / " << c.a;
  }
}

}  // namespace
}  // namespace tallowmere
