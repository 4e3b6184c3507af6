/*
 * Turns the queue's raw figures into usage events. An engine goes out as its usage word and a
 * length as a bucket and whole minutes, so the exact length of the audio is not passed on. Nothing
 * is recorded here: the caller gets the event and records it.
 */
#include "core/TranscriptionQueue/QueueEvents.hpp"

#include <algorithm>
#include <cmath>

#include "core/Environment/UsageWords.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Events/TranscriptionEvents.hpp"

namespace tallowmere {

TallowmereEvent QueueEvents::started(TranscriptionEngine engine, double lengthSeconds, const base::UUID& recordID) {
  return events::transcriptionStarted(usage::word(engine), usage::lengthBucket(lengthSeconds),
                                      usage::wholeMinutes(lengthSeconds), recordID);
}

TallowmereEvent QueueEvents::completed(TranscriptionEngine engine, double lengthSeconds, double tookSeconds,
                                       const base::UUID& recordID) {
  // Rounding needs a finite value that fits 64 bits. A clock set back can give -3.2, which becomes
  // 0, as does a value that is not finite; 61.6 stays as it is for the bucket and is sent as 62.
  const double took = std::isfinite(tookSeconds) ? std::clamp(tookSeconds, 0.0, 1.0e12) : 0;
  return events::transcriptionCompleted(usage::word(engine), usage::lengthBucket(lengthSeconds),
                                        usage::lengthBucket(took), usage::wholeMinutes(lengthSeconds), recordID,
                                        static_cast<std::int64_t>(std::llround(took)));
}

TallowmereEvent QueueEvents::failed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing,
                                    TranscriptionEngine engine, const base::UUID& recordID) {
  return events::transcriptionFailed(code, partsDone, partsMissing, usage::word(engine), recordID);
}

TallowmereEvent QueueEvents::errorShown(ErrorCode code) { return events::errorShown(code); }

}  // namespace tallowmere
