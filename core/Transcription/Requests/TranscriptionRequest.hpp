#pragma once

#include <string>
#include <vector>

#include "base/Bytes.hpp"

namespace tallowmere {

// What is sent for one audio part: where and with which model (from the models document), the
// part's upload file and the reference clips of voices already known.
struct TranscriptionRequest {
  struct Reference {
    std::string name;  // the label the service is to report this voice under
    base::Bytes wav;   // a 16 kHz mono 16-bit WAV clip of the voice
    bool operator==(const Reference&) const = default;
  };

  std::string baseURL;
  std::string model;
  base::Bytes audio;                  // AAC in an MPEG-4 audio file
  std::vector<Reference> references;  // in the order they are sent

  bool operator==(const TranscriptionRequest&) const = default;
};

}  // namespace tallowmere
