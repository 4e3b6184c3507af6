/*
 * Declares the builders of the queue's usage events, which return an event and leave the recording
 * of it to the caller.
 */
#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// The usage events of the transcription queue.
namespace QueueEvents {

TallowmereEvent started(TranscriptionEngine engine, double lengthSeconds, const base::UUID& recordID);
// Both times are in seconds. `tookSeconds` may be negative or not finite; it is brought into range
// before it is used.
TallowmereEvent completed(TranscriptionEngine engine, double lengthSeconds, double tookSeconds,
                          const base::UUID& recordID);
TallowmereEvent failed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing, TranscriptionEngine engine,
                       const base::UUID& recordID);
TallowmereEvent errorShown(ErrorCode code);

}  // namespace QueueEvents

}  // namespace tallowmere
