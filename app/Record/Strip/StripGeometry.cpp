/*
 * Converts between seconds of a record and points across the strip by one proportion: time over
 * span, times width. The axis row builds on the tick functions and hands ticks and word labels to
 * StripRowLabels::place in the same strip coordinates. timeAt goes the other way, from a pointer
 * to a time. Nothing here keeps state.
 */
#include "app/Record/Strip/StripGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::app::StripGeometry {

namespace {

double clampedTime(double t, double span) { return std::min(std::max(t, 0.0), span); }

}  // namespace

// The floor of one second keeps divisions by the span from dividing by zero; NaN passes through,
// which is why the tick functions test for it first.
double span(double length) { return std::isnan(length) ? length : std::max(length, 1.0); }

Bar bar(const SecondsRange& range, double length, double width, double minimum) {
  const double l = span(length);
  const double start = clampedTime(range.start, l);
  const double duration = std::max(0.0, std::min(range.end, l) - std::max(range.start, 0.0));
  return {start / l * width, std::max(duration / l * width, minimum)};
}

// For 7200 seconds on 600 points with 40-point labels, 52 points are needed: 600 seconds give 50,
// so 900 with 75 is chosen.
double tickStep(double length, double width, double tickLabelWidth) {
  if (std::isnan(length) || !(width > 0)) return tickSteps.front();
  const double l = span(length);
  const double room = tickLabelWidth + labelGap;
  for (double step : tickSteps)
    if (step / l * width >= room) return step;
  return tickSteps.back();
}

std::vector<double> ticks(double length, double width, double tickLabelWidth) {
  std::vector<double> times;
  if (std::isnan(length)) return times;
  const double l = span(length);
  const double step = tickStep(length, width, tickLabelWidth);
  // The end itself gets no tick: 1800 seconds at a step of 600 give 0, 600 and 1200.
  for (double t = 0; t < l; t += step) times.push_back(t);
  return times;
}

AxisLabels axis(double length, double names, double rowEnd, const AxisWidths& widths,
                const std::vector<SecondsRange>& gaps, const std::vector<MicrophoneStretch>& stretches) {
  const double w = rowEnd - names;
  const double l = span(length);
  auto x = [&](double t) { return t / l * w + names; };
  AxisLabels axis;
  axis.ticks = ticks(length, w, widths.tick);
  std::vector<StripRowLabels::Label> labels;
  for (const auto& gap : gaps) labels.push_back({x(gap.start), x(gap.end), widths.notTranscribed});
  for (const auto& stretch : stretches) {
    // A stretch without an end keeps its words' full width, while a closed one is limited to its
    // own length on the axis.
    if (!stretch.end) {
      labels.push_back({x(stretch.start), std::nullopt, widths.builtInMicrophone});
      continue;
    }
    const double start = x(stretch.start);
    const double end = x(*stretch.end);
    labels.push_back({start, end, std::min(widths.builtInMicrophone, std::max(0.0, end - start))});
  }
  std::vector<double> tickXs;
  for (double t : axis.ticks) tickXs.push_back(x(t));
  axis.placement = StripRowLabels::place(labels, tickXs, widths.tick, labelGap, rowEnd);
  return axis;
}

double nameWidth(bool inRow, double stripWidth, double widestName) {
  if (inRow) return 0;
  double width = std::min(nameColumnMaximum, widestName + 6);
  if (stripWidth > 0) width = std::min(width, stripWidth / 4);
  return width;
}

double timeAt(double x, double trackWidth, double length) {
  if (!(trackWidth > 0)) return 0;
  return std::clamp(x, 0.0, trackWidth) / trackWidth * span(length);
}

double playheadX(double position, double length, double width) {
  const double l = span(length);
  return width * clampedTime(position, l) / l - 0.75;
}

// The outer max wins when the badge is wider than the row, pinning it to the left edge. At the end
// of a 300-point row a 40-point badge starts at 260, not 280.
double badgeX(double position, double length, double width, double badgeWidth) {
  const double l = span(length);
  const double x = width * clampedTime(position, l) / l;
  return std::max(0.0, std::min(width - badgeWidth, x - badgeWidth * 0.5));
}

}  // namespace tallowmere::app::StripGeometry
