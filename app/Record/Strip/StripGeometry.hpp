#pragma once

#include <array>
#include <optional>
#include <vector>

#include "core/Library/OpenRecord.hpp"
#include "core/Library/StripRowLabels.hpp"

// Where things stand on the speaker-lanes strip: bars, the playhead and its badge, the time axis's
// ticks and word labels, the name column, and the time under the pointer. Pure arithmetic in
// points over a record's length, so the strip's picture can be checked without drawing it.
namespace tallowmere::app::StripGeometry {

// Tick spacings in seconds, the closest first.
inline constexpr std::array<double, 6> tickSteps{600, 900, 1800, 3600, 7200, 14400};
inline constexpr double nameColumnMaximum = 132;
inline constexpr double labelGap = 12;

// The span every placement uses: the length, but at least a second.
double span(double length);

struct Bar {
  double x = 0;
  double width = 0;
  bool operator==(const Bar&) const = default;
};
// A stretch placed on a lane `width` wide, clamped to the record and at least `minimum` wide.
Bar bar(const SecondsRange& range, double length, double width, double minimum);

// The spacing of the axis's ticks for a lanes area `width` wide: the closest one whose labels
// (`tickLabelWidth` and 12 points of room) fit.
double tickStep(double length, double width, double tickLabelWidth);
// The tick times, from 0 below the span.
std::vector<double> ticks(double length, double width, double tickLabelWidth);

struct AxisLabels {
  std::vector<double> ticks;  // seconds
  StripRowLabels::Placement placement;
};
struct AxisWidths {
  double tick = 0;               // a clock label
  double notTranscribed = 0;     // the words of a stretch not transcribed
  double builtInMicrophone = 0;  // the words of a stretch recorded with the built-in microphone
};
// The axis row of a strip `rowEnd` wide whose names take `names`: the ticks and where the word
// labels of the gaps, then of the built-in-microphone stretches, go.
AxisLabels axis(double length, double names, double rowEnd, const AxisWidths& widths,
                const std::vector<SecondsRange>& gaps, const std::vector<MicrophoneStretch>& stretches);

// The name column: none in the player bar's row; else at most 132 points, a quarter of the
// strip once measured, and the widest name with 6 points to spare.
double nameWidth(bool inRow, double stripWidth, double widestName);

// The time under a pointer `x` points into a track `trackWidth` wide; 0 before it was measured.
double timeAt(double x, double trackWidth, double length);

// The playhead's line (centred on the position) and its badge's left edge, kept inside the row.
double playheadX(double position, double length, double width);
double badgeX(double position, double length, double width, double badgeWidth);

}  // namespace tallowmere::app::StripGeometry
