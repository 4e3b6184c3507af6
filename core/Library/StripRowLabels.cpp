/*
 * Each label is settled in the order given and never moved again, so earlier labels keep their
 * place. `place` feeds them to one `Row`, which remembers the labels drawn and the ticks given up
 * so far. A label takes the first clear position among its own start and the spots just after
 * later ticks; failing that, it is either hidden or drawn at its start over the ticks there.
 */
#include "core/Library/StripRowLabels.hpp"

#include <algorithm>
#include <utility>

namespace tallowmere::StripRowLabels {
namespace {

struct Row {
  std::span<const double> ticks;
  double tickWidth;
  double gap;
  std::vector<std::pair<double, double>> spans;  // left and right of every drawn label
  Placement placement;

  // Overlaps are strict: a widened label that only touches a tick or a label clears it.
  bool overTick(double x, double width, std::size_t tick) const {
    const double t = ticks[tick];
    return x + width + gap > t && t + tickWidth > x - gap;
  }
  bool overSpan(double x, double width) const {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const auto& span) { return span.second > x - gap && x + width + gap > span.first; });
  }
  bool fits(double x, double width, double limit) const {
    if (x + width > limit) return false;
    for (std::size_t t = 0; t < ticks.size(); ++t)
      if (!placement.hiddenTicks.contains(t) && overTick(x, width, t)) return false;
    return !overSpan(x, width);
  }

  // Positions come out in rising order, start first. With ticks at 0 and 100, tick width 1 and gap
  // 4, a label 50 wide starting at 0 covers the first tick, so it moves to 0 + 1 + 4 = 5, where it
  // only touches the widened tick.
  std::vector<double> candidates(double start) const {
    std::vector<double> afterTicks;
    for (double tick : ticks) {
      const double x = tick + tickWidth + gap;
      if (x > start) afterTicks.push_back(x);
    }
    std::sort(afterTicks.begin(), afterTicks.end());
    afterTicks.insert(afterTicks.begin(), start);
    return afterTicks;
  }

  void place(const Label& label, std::size_t index, double rowEnd) {
    const double limit = std::min(rowEnd, label.end.value_or(rowEnd));
    for (double x : candidates(label.start))
      if (fits(x, label.width, limit)) {
        placement.labels.push_back(x);
        spans.emplace_back(x, x + label.width);
        return;
      }
    // One x is pushed per label on both paths, hidden or not, which keeps `labels` parallel to the
    // input.
    placement.labels.push_back(label.start);
    if (overSpan(label.start, label.width)) {
      placement.hiddenLabels.insert(index);
      return;
    }
    // Nowhere clear: drawn at its start anyway, over whatever ticks it covers.
    for (std::size_t t = 0; t < ticks.size(); ++t)
      if (overTick(label.start, label.width, t)) placement.hiddenTicks.insert(t);
    spans.emplace_back(label.start, label.start + label.width);
  }
};

}  // namespace

Placement place(std::span<const Label> labels, std::span<const double> ticks, double tickWidth, double gap,
                double rowEnd) {
  Row row{ticks, tickWidth, gap, {}, {}};
  for (std::size_t i = 0; i < labels.size(); ++i) row.place(labels[i], i, rowEnd);
  return row.placement;
}

}  // namespace tallowmere::StripRowLabels
