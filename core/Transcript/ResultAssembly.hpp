#pragma once

#include <vector>

#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// Completes a result when its run is over: marks echoes, drops voices made only of echoes, counts
// how long each voice speaks, finds the person's own voice and numbers the others.
namespace ResultAssembly {

void finish(TranscriptionResult& result, const Timestamp& at);

// The segments a voice claims on its own track, in track, part and segment order (not by time).
std::vector<TranscriptionResult::Segment> segments(const TranscriptionResult::Voice& voice,
                                                   const TranscriptionResult& result, bool includingEchoes);

// The sum of the voice's non-echo segment lengths; a segment ending before its start counts 0.
Seconds secondsSpoken(const TranscriptionResult::Voice& voice, const TranscriptionResult& result);

// The earliest start among the voice's non-echo segments; infinity when it has none.
double firstAppearance(const TranscriptionResult::Voice& voice, const TranscriptionResult& result);

}  // namespace ResultAssembly

}  // namespace tallowmere
