#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "core/Transcription/TranscriptionProgress.hpp"

namespace tallowmere {

class ResultStore;

// What an engine is given for one recording. The queue fills every field; the engine only reads.
struct TranscriptionJob {
  base::UUID recordingID;
  std::filesystem::path folder;
  RecordingDetails details;  // as the latest folder scan read them
  OpenAIModels models;       // the environment's document with the remote configuration's model applied
};

// Why a job did not finish; thrown by `Transcriber::transcribe`.
struct TranscriptionFailure {
  // Set when the failure is a state of the route rather than of this recording: the queue deals
  // with the route. The result is left in progress, but for `notOffered`: a route that may never
  // come must not keep the record waiting, so it fails with its reason and waits for a retry.
  enum class Hold { allowanceUsed, signedOut, notOffered };

  // Whether the result is left failed, so that the record waits for a retry.
  bool failsTheRecord() const { return !hold || *hold == Hold::notOffered; }

  ErrorCode code = ErrorCode::engineFailed;
  bool keyWasRejected = false;  // the service refused the person's own key
  int attempts = 0;             // requests the failing part took; 0 when no request failed
  std::optional<Hold> hold;

  bool operator==(const TranscriptionFailure&) const = default;
};

// Thrown by `Transcriber::transcribe` when its job was stopped from outside (the record is being
// deleted, the program quits). Nothing was written after the stop was seen and the result was not
// marked failed: a result left in progress continues at the next job.
struct TranscriptionStopped {};

// One transcription engine. `transcribe` works on the recording's result only through the given
// store, returns normally when the result is complete and otherwise throws a `TranscriptionFailure`
// (left failed when `failsTheRecord`, otherwise in progress). Called again for
// a result still in progress, it continues from what the result holds. `progress` may be called
// from any thread, any number of times. Once `stop` is requested the job ends promptly, the
// request in flight included, begins no further write and throws `TranscriptionStopped`.
class Transcriber {
 public:
  using Progress = std::function<void(const TranscriptionProgress&)>;

  virtual ~Transcriber() = default;
  virtual TranscriptionEngine engine() const = 0;
  virtual void transcribe(const TranscriptionJob& job, ResultStore& store, const Progress& progress,
                          std::stop_token stop) = 0;
};

}  // namespace tallowmere
