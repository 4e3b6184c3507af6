#pragma once

#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tallowmere {

// Where the labels of one row of the speaker-lanes strip go, among the row's time ticks: no label
// sits on a drawn tick or on another label, and earlier labels win. Pure layout in points.
namespace StripRowLabels {

struct Label {
  double start = 0;           // where the label wants to begin (its stretch's start)
  std::optional<double> end;  // the x it must not pass; absent: the row's end
  double width = 0;
  bool operator==(const Label&) const = default;
};

struct Placement {
  std::vector<double> labels;          // one x per label, in order; a hidden label keeps its start
  std::set<std::size_t> hiddenTicks;   // indices into the ticks: drawn over by a label
  std::set<std::size_t> hiddenLabels;  // indices into the labels: not drawn
  bool operator==(const Placement&) const = default;
};

// `ticks` are the left edges of the ticks; `gap` the clear space wanted on each side of a label.
Placement place(std::span<const Label> labels, std::span<const double> ticks, double tickWidth, double gap,
                double rowEnd);

}  // namespace StripRowLabels
}  // namespace tallowmere
