#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// Turns a report's spoken description into text on this computer, with the engine the person set
// up for their recordings. Blocks; never fails loudly: no text for every reason there is none.
class ReportTranscriber {
 public:
  virtual ~ReportTranscriber() = default;
  virtual std::optional<std::string> transcribe(const std::filesystem::path& audioFolder,
                                                const std::filesystem::path& transcriptFolder,
                                                const base::UUID& clientID, const std::string& supportID) = 0;
};

}  // namespace tallowmere
