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
  serviceNotOffered,  // the service one is signed in to offers no transcription
  other,
};

// From the failure code of the transcription's error; every other code is `other`.
TranscriptionFailureReason transcriptionFailureReason(ErrorCode code);

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionFailureReason> {
  using E = tallowmere::TranscriptionFailureReason;
  static constexpr std::array<std::pair<E, std::string_view>, 9> cases{{
      {E::unreachable, "unreachable"},
      {E::certificateRefused, "certificateRefused"},
      {E::timedOut, "timedOut"},
      {E::keyRejected, "keyRejected"},
      {E::saveFailed, "saveFailed"},
      {E::serviceUnreachable, "serviceUnreachable"},
      {E::serviceRefused, "serviceRefused"},
      {E::serviceNotOffered, "serviceNotOffered"},
      {E::other, "other"},
  }};
};
