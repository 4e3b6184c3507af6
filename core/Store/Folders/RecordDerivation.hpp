#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

class TranscriptStore;

// How one record folder becomes one `records` row. Reconciliation and the application of a
// written details file both come here, so the same folder always gives the same row. What only
// the store knows (first sighting, the Markdown copy, series, indexing) is kept from `existing`.
struct RecordDerivation {
  struct Inputs {
    base::UUID id;
    RecordingDetails details;
    std::optional<TranscriptionState> state;
    std::optional<SavedTranscript> old;
    std::filesystem::path folder;
    bool audioPresent = false;
    marlowgate::Timestamp now;
    base::UUID deviceID;
    std::optional<RecordRow> existing;  // tombstoned or not
    bool markdownCopyOn = false;
  };

  // Never fails. Reads the folder only for the named transcript of a failed transcription and
  // for the existence of image files.
  static RecordRow row(const Inputs& in, const TranscriptStore& transcripts);

  // Dot segments removed, no trailing separator; symbolic links are not resolved.
  static std::filesystem::path standardised(const std::filesystem::path& folder);

  // The newest three images shown on the record's line: attendee screenshots and images whose
  // file is gone are left out; latest `createdAt` first, ties in details order.
  static std::vector<RecordRow::StackedImage> stack(const RecordingDetails& details,
                                                    const std::filesystem::path& folder);
};

}  // namespace tallowmere
