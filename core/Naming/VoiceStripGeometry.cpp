/*
 * Turns a turn's start time into a height on the strip, and a pointer height back into the nearest
 * place, using the same centres for both.
 */
#include "core/Naming/VoiceStripGeometry.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::VoiceStripGeometry {

double centre(double start, double length, double height) {
  // Below a height of 5 this is 0, so marks stay at 2.5.
  const double usable = std::max(0.0, height - 2 * markInset);
  double t = length > 0 ? start / length : 0;
  if (!(t > 0)) t = 0;  // NaN, negative or none
  return std::min(t, 1.0) * usable + markInset;
}

std::optional<std::size_t> nearest(const std::vector<StripPlace>& places, double length, double y, double height) {
  if (places.empty()) return std::nullopt;
  std::size_t best = 0;
  double bestDistance = std::abs(centre(places.front().start, length, height) - y);
  // Without a length all centres coincide, so the first place already wins.
  if (length > 0)
    for (std::size_t i = 1; i < places.size(); ++i) {
      const double distance = std::abs(centre(places[i].start, length, height) - y);
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
  if (bestDistance > reach) return std::nullopt;
  return best;
}

}  // namespace tallowmere::VoiceStripGeometry
