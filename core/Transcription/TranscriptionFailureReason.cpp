/*
 * Narrows an error code to the reason that explains a failed transcription and, as a separate
 * step, swaps two of those reasons for their own-service forms.
 */
#include "core/Transcription/TranscriptionFailureReason.hpp"

namespace tallowmere {

TranscriptionFailureReason transcriptionFailureReason(ErrorCode code) {
  using R = TranscriptionFailureReason;
  switch (code) {
    case ErrorCode::engineUnreachable:
      return R::unreachable;
    case ErrorCode::engineCertificateRefused:
      return R::certificateRefused;
    case ErrorCode::engineTimedOut:
      return R::timedOut;
    case ErrorCode::engineKeyRejected:
      return R::keyRejected;
    case ErrorCode::transcriptWriteFailed:
      return R::saveFailed;
    case ErrorCode::engineServiceUnreachable:
      return R::serviceUnreachable;
    case ErrorCode::engineServiceRefused:
      return R::serviceRefused;
    case ErrorCode::engineServiceNotOffered:
      return R::serviceNotOffered;
    // With a default present, compilers do not usually warn of a code left out, so a new one reads
    // as other until it gets a case here.
    default:
      return R::other;
  }
}

TranscriptionFailureReason onOwnService(TranscriptionFailureReason reason) {
  using R = TranscriptionFailureReason;
  // Applying this twice changes nothing, since the own-service forms match neither test.
  if (reason == R::serviceUnreachable) return R::ownServiceUnreachable;
  if (reason == R::serviceRefused) return R::ownServiceRefused;
  return reason;
}

}  // namespace tallowmere
