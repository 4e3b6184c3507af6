/*
 * Turns the failure of one part into the code, hold and log details its job acts on, with the
 * route deciding some of the codes.
 */
#include "core/Transcription/Engine/PartFailure.hpp"

namespace tallowmere {

PartFailure PartFailure::of(const std::optional<ClientFailure>& failure, int attempts, bool throughTheMaker) {
  using Kind = ClientFailure::Kind;
  using Hold = TranscriptionFailure::Hold;
  PartFailure p;
  p.failure.attempts = attempts;
  auto unreachable = throughTheMaker ? ErrorCode::engineServiceUnreachable : ErrorCode::engineUnreachable;
  // The maker's service turned the part away for a reason the person must act on: the job waits
  // under that hold, and the log says first what the service answered.
  auto refusedByTheService = [&p](Hold hold, int status) {
    p.failure.code = ErrorCode::engineServiceRefused;
    p.failure.hold = hold;
    p.loggedFirst = ErrorCode::engineServiceRefused;
    p.loggedStatus = status;
  };
  // The attempts are already set at this point, so this early return carries them too.
  if (!failure) {
    p.failure.code = unreachable;
    return p;
  }
  switch (failure->kind) {
    case Kind::unreachable:
      p.failure.code = unreachable;
      break;
    case Kind::certificateRefused:
      p.failure.code = ErrorCode::engineCertificateRefused;
      break;
    case Kind::timedOut:
      p.failure.code = ErrorCode::engineTimedOut;
      break;
    case Kind::keyRejected:
      p.failure.code = ErrorCode::engineKeyRejected;
      p.failure.keyWasRejected = true;
      break;
    // Shares its code with a rejected key but leaves `keyWasRejected` unset, since no key was
    // turned down.
    case Kind::noKey:
      p.failure.code = ErrorCode::engineKeyRejected;
      break;
    case Kind::badReply:
      p.failure.code = ErrorCode::engineBadReply;
      p.loggedFirst = ErrorCode::engineBadReply;
      break;
    case Kind::signedOut:
      refusedByTheService(Hold::signedOut, 401);
      break;
    case Kind::notOffered:
      refusedByTheService(Hold::notOffered, 403);
      // Must follow the call above, which sets the general refusal code. The job then fails as not
      // offered, while the line logged first still says refused, with 403.
      p.failure.code = ErrorCode::engineServiceNotOffered;
      break;
    // Holds the job like the two refusals above, but asks for no extra log line.
    case Kind::allowanceUsed:
      p.failure.code = ErrorCode::engineAllowanceUsed;
      p.failure.hold = Hold::allowanceUsed;
      break;
    case Kind::requestRejected:
      // Only the job's code depends on the route. The line logged first names a rejected request
      // either way, with the status the service gave, and no hold is set.
      p.failure.code = throughTheMaker ? ErrorCode::engineServiceRefused : ErrorCode::engineRequestRejected;
      p.loggedFirst = ErrorCode::engineRequestRejected;
      p.loggedStatus = failure->status;
      break;
  }
  return p;
}

}  // namespace tallowmere
