#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// Selects the words that explain a failed transcription.
enum class TranscriptionFailureReason {
  unreachable,         // the server did not answer
  certificateRefused,  // the server's certificate is not trusted here
  timedOut,
  keyRejected,
  saveFailed,
  serviceUnreachable,
  serviceRefused,
  serviceNotOffered,      // the service one is signed in to offers no transcription
  ownServiceUnreachable,  // as `serviceUnreachable` and `serviceRefused`, of a service of the person's own
  ownServiceRefused,
  other,
};

// From the failure code of the transcription's error; every other code is `other`.
TranscriptionFailureReason transcriptionFailureReason(ErrorCode code);

// The reason as it reads on a service of the person's own: "the service" is theirs, not the
// maker's; every other reason stays.
TranscriptionFailureReason onOwnService(TranscriptionFailureReason reason);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionFailureReason> {
  using E = tallowmere::TranscriptionFailureReason;
  static constexpr std::array<std::pair<E, std::string_view>, 11> cases{{
      {E::unreachable, "unreachable"},
      {E::certificateRefused, "certificateRefused"},
      {E::timedOut, "timedOut"},
      {E::keyRejected, "keyRejected"},
      {E::saveFailed, "saveFailed"},
      {E::serviceUnreachable, "serviceUnreachable"},
      {E::serviceRefused, "serviceRefused"},
      {E::serviceNotOffered, "serviceNotOffered"},
      {E::ownServiceUnreachable, "ownServiceUnreachable"},
      {E::ownServiceRefused, "ownServiceRefused"},
      {E::other, "other"},
  }};
};
