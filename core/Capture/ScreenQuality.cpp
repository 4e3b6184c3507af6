/*
 * Maps each quality to its stored text and back.
 */
#include "core/Capture/ScreenQuality.hpp"

namespace tallowmere {

std::string_view toText(ScreenQuality quality) {
  switch (quality) {
    case ScreenQuality::smallest:
      return "smallest";
    case ScreenQuality::balanced:
      return "balanced";
    case ScreenQuality::sharpest:
      return "sharpest";
  }
  return {};
}

std::optional<ScreenQuality> screenQualityFromText(std::string_view text) {
  // Compares against toText, so both directions share one spelling; a new quality must join this
  // list too, or its text reads back as nullopt.
  for (auto quality : {ScreenQuality::smallest, ScreenQuality::balanced, ScreenQuality::sharpest})
    if (toText(quality) == text) return quality;
  return std::nullopt;
}

}  // namespace tallowmere
