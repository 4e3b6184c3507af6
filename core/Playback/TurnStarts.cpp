/*
 * Finds the neighbouring turn start by scanning the ascending starts from either end; with starts
 * 0 and 10, a step back from 10.3 gives 0.
 */
#include "core/Playback/TurnStarts.hpp"

namespace tallowmere::TurnStarts {

double previous(double seconds, std::span<const double> starts) {
  for (auto start = starts.rbegin(); start != starts.rend(); ++start)
    if (*start < seconds - backGrace) return *start;
  return 0;
}

std::optional<double> next(double seconds, std::span<const double> starts) {
  for (double start : starts)
    if (start > seconds + forwardGrace) return start;
  return std::nullopt;
}

}  // namespace tallowmere::TurnStarts
