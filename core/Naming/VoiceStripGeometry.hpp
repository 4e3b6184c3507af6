#pragma once

#include <optional>
#include <vector>

#include "core/Naming/VoiceStates.hpp"

namespace tallowmere::VoiceStripGeometry {

// The strip beside the transcript places each turn still to be named by its time: its mark's
// centre lies `start / length` of the way down the strip's usable height (the height less 5
// points), 2.5 points in; a record of no length puts every mark at the top, a start beyond the
// end at the bottom.
inline constexpr double markInset = 2.5;
inline constexpr double reach = 5;  // how far from a mark the pointer still picks it

double centre(double start, double length, double height);

// The place nearest to the vertical position `y`, when its centre is at most 5 points away; the
// earlier place wins a tie. None without places.
std::optional<std::size_t> nearest(const std::vector<StripPlace>& places, double length, double y, double height);

}  // namespace tallowmere::VoiceStripGeometry
