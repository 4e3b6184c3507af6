#pragma once

#include <cstdint>
#include <optional>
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
  // The whole seconds (rounded up) the part counts, read from the body before it is counted and
  // without the rules' lock; none for a body that is no part this relay forwards (refused, never
  // relayed). By default the movie header's duration (`ServiceRules::partSeconds`), as a double
  // takes it; a relay that spends the owner's endpoint counts what it forwards.
  virtual std::optional<std::int64_t> secondsOf(base::ByteView body);
};

}  // namespace tallowmere
