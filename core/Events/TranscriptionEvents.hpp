#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"

// What usage events tell of transcription: started, completed, failed, retried, and the
// transcript saved.
// Each function builds the one event of its name, in the order the vocabulary documents list them.
namespace tallowmere::events {

TallowmereEvent transcriptionStarted(usage::EngineWord engine, usage::LengthBucket length, std::int64_t audioMinutes,
                                     const base::UUID& recordID);
TallowmereEvent transcriptionCompleted(usage::EngineWord engine, usage::LengthBucket length,
                                       usage::LengthBucket duration, std::int64_t audioMinutes,
                                       const base::UUID& recordID, std::int64_t seconds);
TallowmereEvent transcriptionFailed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing,
                                    usage::EngineWord engine, const base::UUID& recordID);
TallowmereEvent transcriptSaved(usage::EngineWord engine, usage::SaveTiming timing);
TallowmereEvent transcriptionRetried(usage::RetrySource from);

}  // namespace tallowmere::events
