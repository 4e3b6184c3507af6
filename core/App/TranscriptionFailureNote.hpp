#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// The details' note of a transcription that failed on this computer, kept in step with each
// result the queue writes: a failure is noted with this computer's device and name, a result
// that starts or completes clears the note. Sync carries the details, so the account's other
// computers, which cannot transcribe the record without its recording, say where it failed.
namespace TranscriptionFailureNote {

struct ThisComputer {
  base::UUID device;
  std::string name;
};

// The details as they read after `result`, stamped as an edit at `now`; none when their note
// already says what the result says.
std::optional<RecordingDetails> after(const RecordingDetails& details, const TranscriptionResult& result,
                                      const ThisComputer& here, const marlowgate::Timestamp& now);

}  // namespace TranscriptionFailureNote
}  // namespace tallowmere
