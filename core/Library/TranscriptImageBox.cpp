/*
 * Fits a picture into the transcript column in points: the column is clamped to the measure, the
 * picture is shrunk to that width, and then to the height cap if it is still too tall. Without
 * usable pixel sizes the box falls back to the one for a missing file.
 */
#include "core/Library/TranscriptImageBox.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere {

namespace {
double capOf(double measure) { return std::round(TranscriptImageBox::capRatio * measure); }
}  // namespace

double TranscriptImageBox::measure(double column) { return std::min(measureMaximum, std::max(measureMinimum, column)); }

TranscriptImageBox TranscriptImageBox::missingIn(double column) {
  double m = measure(column);
  Size size{m, capOf(m)};
  return {size, size};
}

TranscriptImageBox TranscriptImageBox::of(double column, std::int64_t pixelWidth, std::int64_t pixelHeight,
                                          double scale) {
  if (pixelWidth < 1 || pixelHeight < 1) return missingIn(column);
  double m = measure(column);
  double cap = capOf(m);
  double w = static_cast<double>(pixelWidth);
  double h = static_cast<double>(pixelHeight);
  if (scale > 1) {
    w /= scale;
    h /= scale;
  }
  double fittedWidth = std::min(w, m);
  double fittedHeight = fittedWidth * h / w;
  // The width shrinks with the height, keeping the proportions. For 1200 by 2400 pixels at scale 2
  // in a column of 800, the measure is 576 and the cap 360; 600 by 1200 points fits to 576 by
  // 1152, so the picture becomes 180 by 360.
  Size picture = fittedHeight > cap ? Size{w * cap / h, cap} : Size{fittedWidth, fittedHeight};
  picture = {std::round(picture.width), std::round(picture.height)};
  return {Size{m, picture.height}, picture};
}

bool TranscriptImageBox::saysTaken(const RecordingDetails::Image& image) {
  using Kind = RecordingDetails::Image::Kind;
  return image.time && (image.kind == Kind::screenshot || image.kind == Kind::photo);
}

}  // namespace tallowmere
