/*
 * Checks where labels land on a row shared with ticks, and which ticks or labels are hidden when
 * there is no room. A table covers single rules, each with its own labels and ticks, and a second
 * test follows two labels that want the same place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Library/StripRowLabels.hpp"

namespace tallowmere {
namespace {

using StripRowLabels::Label;
using StripRowLabels::Placement;

// A label reads start, optional right limit, width. The expected placement reads positions,
// indices of hidden ticks, indices of hidden labels; a hidden label still has its start among the
// positions.
struct Case {
  const char* name;
  std::vector<Label> labels;
  std::vector<double> ticks;
  double tickWidth;
  Placement expected;
};

// Every case: a clear space of 2 on each side of a label, a row 200 long.
TEST(StripRowLabels, LabelsAvoidDrawnTicksAndEarlierLabels) {
  // A place after a tick is tick + tick width + clear space: 50 + 1 + 2 = 53. Touching is allowed:
  // a label from 0 to 10 with its space ends at 12, right at the tick there. From 40 to 60 the
  // space reaches 62, so the tick at 61 is hidden.
  const std::vector<Case> cases{
      {"no labels", {}, {10, 20}, 1, {{}, {}, {}}},
      {"no ticks: drawn at its start", {{10, std::nullopt, 20}}, {}, 1, {{10}, {}, {}}},
      {"no ticks, too long for its stretch: still drawn at its start", {{10, 20, 30}}, {}, 1, {{10}, {}, {}}},
      {"overlapping an earlier label and nowhere to go: hidden at its start",
       {{10, std::nullopt, 20}, {15, 25, 20}},
       {},
       1,
       {{10, 15}, {}, {1}}},
      {"a start on a tick moves just after it", {{50, std::nullopt, 20}}, {50, 100}, 1, {{53}, {}, {}}},
      {"the order of the ticks does not change positions", {{50, std::nullopt, 20}}, {100, 50}, 1, {{53}, {}, {}}},
      {"after-tick places at or left of the start are never tried",
       {{20, std::nullopt, 10}},
       {0, 25},
       1,
       {{28}, {}, {}}},
      {"the right limit may be reached exactly", {{10, 25, 10}}, {12}, 1, {{15}, {}, {}}},
      {"merely touching a tick is no collision", {{0, std::nullopt, 10}}, {12}, 1, {{0}, {}, {}}},
      {"merely touching a label is no collision",
       {{0, std::nullopt, 10}, {14, std::nullopt, 5}},
       {},
       1,
       {{0, 14}, {}, {}}},
      {"a label that fits nowhere is drawn at its start over the ticks it covers",
       {{40, 45, 20}},
       {10, 61},
       4,
       {{40}, {1}, {}}},
      {"a tick hidden by an earlier label no longer blocks a later one",
       {{40, 45, 20}, {63, std::nullopt, 5}},
       {61},
       4,
       {{40, 63}, {0}, {}}},
      {"without that earlier label the tick pushes the later one on", {{63, std::nullopt, 5}}, {61}, 4, {{67}, {}, {}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StripRowLabels::place(c.labels, c.ticks, c.tickWidth, 2, 200), c.expected) << c.name;
}

TEST(StripRowLabels, EarlierLabelsWinTheirPlace) {
  // Both want 30; the first keeps it, the second moves to the first place after a tick that
  // clears the first label.
  const std::vector<Label> labels{{30, std::nullopt, 10}, {30, std::nullopt, 10}};
  // The first label ends at 40 and its space at 42, just touching the tick. After that tick comes
  // 42 + 1 + 2 = 45, and the second label's space ends at 57, short of 60.
  const std::vector<double> ticks{42, 60};
  const auto placement = StripRowLabels::place(labels, ticks, 1, 2, 200);
  EXPECT_EQ(placement.labels, (std::vector<double>{30, 45}));
  EXPECT_TRUE(placement.hiddenLabels.empty());
}

}  // namespace
}  // namespace tallowmere
