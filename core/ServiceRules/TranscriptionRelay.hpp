#pragma once

#include <stop_token>

#include "base/Bytes.hpp"
#include "core/Transcription/TransportOutcome.hpp"

namespace tallowmere {

// Where a part goes once the rules have counted it against the account's allowance: the
// speech-to-text endpoint that transcribes it. The body is the client's multipart body as it came.
// Called without the rules' lock held; several calls may run at once.
class TranscriptionRelay {
 public:
  virtual ~TranscriptionRelay() = default;
  virtual TransportOutcome relay(base::ByteView body, std::stop_token stop) = 0;
};

}  // namespace tallowmere
