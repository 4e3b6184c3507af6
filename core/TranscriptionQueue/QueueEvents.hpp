#pragma once

#include <cstdint>
#include <string>

#include "base/UUID.hpp"
#include "core/Events/UsageEvent.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// The usage events of the transcription queue.
namespace QueueEvents {

// The events' word for a length in seconds ("under_1_min" … "over_120_min").
std::string lengthBucket(double seconds);
// Minutes rounded up; 0 for nothing.
std::int64_t audioMinutes(double seconds);

UsageEvent started(TranscriptionEngine engine, double lengthSeconds, const base::UUID& recordID);
UsageEvent completed(TranscriptionEngine engine, double lengthSeconds, double tookSeconds, const base::UUID& recordID);
UsageEvent failed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing, TranscriptionEngine engine,
                  const base::UUID& recordID);
UsageEvent errorShown(ErrorCode code);

}  // namespace QueueEvents

}  // namespace tallowmere
