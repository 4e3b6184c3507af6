#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class TranscriptStore;

// Makes and writes a record's named transcript ("record-transcript.json") from its working result.
// Each step reads the folder's transcript afresh and writes it back in one go, so it runs on the
// writer queue that every other read-modify-write of a record's files runs on: a name the person
// gave a voice while the result was being finished is never written over.
class TranscriptKeeper {
 public:
  struct Context {
    const TranscriptStore& transcripts;
    marlowgate::Log& log;
    base::UUID userID;
    std::string userName;  // empty: nothing to write
    Timestamp now;
  };

  // What `make` wrote; `written` is none when the write failed (logged here).
  struct Made {
    std::optional<Transcript> written;
    bool failed = false;
  };

  // A complete result becomes the transcript, or fills the gaps of the folder's partial one. The
  // person's own name goes into the person's voices (not for a received record); voices still to
  // name hold the transcript back, unless an older saved record says it was saved.
  static Made make(const TranscriptionResult& result, const RecordingDetails& details,
                   const std::optional<SavedTranscript>& older, const std::filesystem::path& folder,
                   const Context& context);

  // After a failure with some parts done: keeps what was heard as a partial transcript with gaps,
  // or fills the partial one made from the same result. Gives the transcript written, if any.
  static std::optional<Transcript> keepPartial(const TranscriptionResult& result, const RecordingDetails& details,
                                               const std::filesystem::path& folder, const Context& context);
};

}  // namespace tallowmere
