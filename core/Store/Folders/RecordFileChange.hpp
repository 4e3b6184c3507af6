#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// A record file the program wrote, with the folder it lies in.
struct RecordFileChange {
  struct Details {
    RecordingDetails details;
    std::filesystem::path folder;
  };
  struct Result {
    TranscriptionResult result;
    std::filesystem::path folder;
  };
  struct TranscriptFile {
    Transcript transcript;
    std::filesystem::path folder;
  };
  std::variant<Details, Result, TranscriptFile> value;

  const std::filesystem::path& folder() const;
  base::UUID recordID() const;
  // "details.json", "transcription.json" or "record-transcript.json".
  std::string fileName() const;
};

}  // namespace tallowmere
