#pragma once

#include <cstdint>
#include <optional>

#include "core/Transcription/Requests/ParsedReply.hpp"

namespace tallowmere {

// Why the client brought back no answer for a part.
struct ClientFailure {
  enum class Kind {
    requestRejected,     // refused in a way repeating cannot mend; `status` 0 when no address could be formed
    unreachable,         // no usable answer within the allowed attempts
    certificateRefused,  // the server's certificate is not trusted here
    timedOut,            // timed out after the whole body went out (or 408/504), again after one resend
    keyRejected,         // the service refused the person's own key
    noKey,               // no usable own key stored
    badReply,            // a success answer whose body cannot be read
    signedOut,           // the maker's route has no signed-in call to make
    notOffered,          // the maker's service does not offer transcription to this account
    allowanceUsed,       // the account's allowance of the current period is used up
  };
  Kind kind = Kind::unreachable;
  int status = 0;  // requestRejected only

  static ClientFailure of(Kind kind) { return ClientFailure{kind, 0}; }
  static ClientFailure rejected(int status) { return ClientFailure{Kind::requestRejected, status}; }
  bool operator==(const ClientFailure&) const = default;
};

// The end of one part's request: the reply, or the failure, with what it took.
struct ClientOutcome {
  std::optional<ParsedReply> reply;      // present exactly when the part was transcribed
  std::optional<ClientFailure> failure;  // present exactly when `reply` is absent
  int attempts = 0;                      // requests begun, busy repeats and resends included
  int resent = 0;                        // bodies sent again that may already have been billed (0 or 1)
  std::int64_t requestBytes = 0;         // the body's length (from `transcribe`; `send` leaves 0)
  bool operator==(const ClientOutcome&) const = default;
};

}  // namespace tallowmere
