#include "core/TranscriptionQueue/QueueEvents.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere {

std::string QueueEvents::lengthBucket(double seconds) {
  const double minutes = seconds / 60;
  if (!(minutes >= 1)) return "under_1_min";
  if (minutes < 5) return "1_to_5_min";
  if (minutes < 15) return "5_to_15_min";
  if (minutes < 30) return "15_to_30_min";
  if (minutes < 60) return "30_to_60_min";
  if (minutes < 120) return "60_to_120_min";
  return "over_120_min";
}

std::int64_t QueueEvents::audioMinutes(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  return static_cast<std::int64_t>(std::ceil(std::min(seconds, 1.0e12) / 60));
}

UsageEvent QueueEvents::started(TranscriptionEngine engine, double lengthSeconds, const base::UUID& recordID) {
  return {"transcription_started",
          {{"engine", std::string(base::toText(engine))},
           {"length", lengthBucket(lengthSeconds)},
           {"audioMinutes", audioMinutes(lengthSeconds)},
           {"recordID", recordID.text()}}};
}

UsageEvent QueueEvents::completed(TranscriptionEngine engine, double lengthSeconds, double tookSeconds,
                                  const base::UUID& recordID) {
  double took = std::isfinite(tookSeconds) ? std::clamp(tookSeconds, 0.0, 1.0e12) : 0;
  return {"transcription_completed",
          {{"engine", std::string(base::toText(engine))},
           {"length", lengthBucket(lengthSeconds)},
           {"duration", lengthBucket(took)},
           {"audioMinutes", audioMinutes(lengthSeconds)},
           {"recordID", recordID.text()},
           {"seconds", static_cast<std::int64_t>(std::llround(took))}}};
}

UsageEvent QueueEvents::failed(ErrorCode code, std::int64_t partsDone, std::int64_t partsMissing,
                               TranscriptionEngine engine, const base::UUID& recordID) {
  return {"transcription_failed",
          {{"code", std::string(toText(code))},
           {"parts_done", partsDone},
           {"parts_missing", partsMissing},
           {"engine", std::string(base::toText(engine))},
           {"recordID", recordID.text()}}};
}

UsageEvent QueueEvents::errorShown(ErrorCode code) { return {"error_shown", {{"code", std::string(toText(code))}}}; }

}  // namespace tallowmere
