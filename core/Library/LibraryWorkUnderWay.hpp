#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/UUID.hpp"
#include "core/Environment/RecordingActivity.hpp"
#include "core/Environment/RetrySource.hpp"
#include "core/Transcription/TranscriptionProgress.hpp"

namespace tallowmere {

// The work under way that the library shows and steers: the recording, the transcription queue
// and the audio imports. Main thread only.
class LibraryWorkUnderWay {
 public:
  virtual ~LibraryWorkUnderWay() = default;

  // The recording under way.
  virtual RecordingActivity recording() const = 0;
  virtual std::optional<base::UUID> runningRecordingID() const = 0;
  // The maximum length the folder scan found for records that stopped at it.
  virtual const std::map<base::UUID, double>& scannedMaximums() const = 0;

  // The transcription queue.
  virtual std::optional<base::UUID> transcriptionActive() const = 0;
  virtual std::optional<TranscriptionProgress> transcriptionProgress() const = 0;
  virtual std::set<base::UUID> saveFailures() const = 0;
  // Puts the record's failed transcription back in progress, recording where it was asked for.
  virtual void retryTranscription(const base::UUID& recordID, RetrySource from) = 0;
  // Marks a record stopped at the maximum length as asked to be transcribed, and starts the queue.
  virtual void transcribeStoppedRecording(const base::UUID& recordID) = 0;

  // The audio imports.
  virtual std::optional<base::UUID> importActive() const = 0;
  virtual double importProgress() const = 0;
  // Hands files to the audio imports, which take each accepted file that stages and refuse the
  // rest; calls `onFirstRecord` once, on the main thread, with the first taken file's record once
  // it exists. The number of files taken.
  virtual std::int64_t addImports(const std::vector<std::filesystem::path>& files,
                                  std::function<void(const base::UUID&)> onFirstRecord) = 0;

  // Ends any import or transcription of the record and returns once it has let go of the
  // record's folder.
  virtual void stopWorkOn(const base::UUID& recordID) = 0;
};

}  // namespace tallowmere
