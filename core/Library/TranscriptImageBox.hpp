#pragma once

#include <cstdint>

#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// The size at which an image is laid out in the transcript column: the row spans the whole
// measure and is as tall as the picture; a picture is never enlarged and never taller than
// `capRatio` of the measure.
struct TranscriptImageBox {
  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };

  static constexpr double measureMinimum = 420;
  static constexpr double measureMaximum = 576;
  static constexpr double capRatio = 0.625;

  Size box;
  Size picture;

  // A present image of that many pixels at `scale` pixels per point.
  static TranscriptImageBox of(double column, std::int64_t pixelWidth, std::int64_t pixelHeight, double scale);
  // The box of an image whose file is missing.
  static TranscriptImageBox missingIn(double column);
  static double measure(double column);
  // Whether the row says when the picture was taken: a screenshot or photo with a time.
  static bool saysTaken(const RecordingDetails::Image& image);

  bool operator==(const TranscriptImageBox&) const = default;
};

}  // namespace tallowmere
