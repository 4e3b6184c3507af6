#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Naming/MarkLanding.hpp"
#include "core/Naming/Suggestions.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptionResult.hpp"

namespace tallowmere {

// What naming the voices of the open record works on: the record's details, its named transcript,
// its working result and where its marks landed. The library model holds one while the open
// record's named transcript could be read; every naming edit replaces it whole.
struct NamingContext {
  base::UUID recordID;
  std::filesystem::path folder;
  RecordingDetails details;
  Transcript transcript;
  std::optional<TranscriptionResult> result;
  std::optional<MarkLanding::Landing> landing;
  // The library's people offered while naming, filled when naming begins.
  std::vector<Suggestions::LibraryPerson> people;

  // The present marks of the details landed on the result's voices; none without a result.
  static std::optional<MarkLanding::Landing> land(const RecordingDetails& details,
                                                  const std::optional<TranscriptionResult>& result);
};

}  // namespace tallowmere
