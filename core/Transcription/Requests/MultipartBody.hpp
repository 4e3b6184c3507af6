#pragma once

#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "core/Transcription/Requests/TranscriptionRequest.hpp"

namespace tallowmere {

// The multipart/form-data body of one transcription request: "model", "response_format"
// ("diarized_json"), "chunking_strategy" ("auto"), then per reference "known_speaker_names[]" and
// "known_speaker_references[]" (a base64 WAV data address), and last the audio as the file
// "part.m4a". Built once per part and sent unchanged by every attempt.
struct MultipartBody {
  base::Bytes bytes;
  std::string contentType;  // "multipart/form-data; boundary=" and the boundary

  // Names and values go into the body as they are, so a value that could end its line or its
  // quoted name early (a control character or a double quote) is refused: nothing is made.
  // The same holds for a boundary that is empty, longer than 70 characters or not plain ASCII.
  static std::optional<MultipartBody> make(const TranscriptionRequest& request, const std::string& boundary);

  // "Tallowmere-" and a fresh random identifier in upper case: never the same for two bodies.
  static std::string freshBoundary();
};

}  // namespace tallowmere
