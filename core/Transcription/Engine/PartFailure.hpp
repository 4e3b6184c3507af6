#pragma once

#include <optional>

#include "core/Transcription/Client/ClientOutcome.hpp"
#include "core/Transcription/Transcriber.hpp"

namespace tallowmere {

// What a part that ended without an answer means for its job.
struct PartFailure {
  TranscriptionFailure failure;
  // The code of the error line logged before the part's own failure line (with the answer's
  // status where it has one), for the outcomes the person or the maker should see in the log.
  std::optional<ErrorCode> loggedFirst;
  std::optional<int> loggedStatus;

  // `throughTheMaker` is true on the maker's route. An outcome without a failure counts as unreachable.
  static PartFailure of(const std::optional<ClientFailure>& failure, int attempts, bool throughTheMaker);
};

}  // namespace tallowmere
