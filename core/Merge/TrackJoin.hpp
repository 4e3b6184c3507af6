#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "core/Merge/MergeBuild.hpp"

namespace tallowmere::RecordMerge {

// The frames a source of that length takes in a joined track at that rate: the nearest whole
// frame, halves away from zero.
std::int64_t framesOf(double seconds, std::int64_t rate);

// Writes the joined track of one audio source at `rate`: the sources in the order given, each
// exactly `framesOf` its length. A source's track at another rate is converted first, through a
// temporary ".resample-" file beside the destination that is always removed.
[[nodiscard]] std::expected<void, MergeFailure> joinTrack(RecordingDetails::Source audio,
                                                          const std::vector<Source>& sources, std::int64_t rate,
                                                          const std::filesystem::path& destination);

}  // namespace tallowmere::RecordMerge
