#pragma once

#include <variant>

#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

// The documents a transcription state holds, read where they lie. The state's own `result()` and
// `transcript()` answer copies, and a record's result and transcript are hundreds of lines each:
// a first launch copied both twice a record on the store's thread, for reads alone.
namespace StateDocuments {

inline const TranscriptionResult* resultIn(const TranscriptionState& state) {
  if (const auto* s = std::get_if<TranscriptionState::InProgress>(&state.value)) return &s->result;
  if (const auto* s = std::get_if<TranscriptionState::Failed>(&state.value)) return &s->result;
  if (const auto* s = std::get_if<TranscriptionState::Complete>(&state.value)) return &s->result;
  return nullptr;
}

inline const Transcript* transcriptIn(const TranscriptionState& state) {
  if (const auto* s = std::get_if<TranscriptionState::Complete>(&state.value))
    return s->transcript ? &*s->transcript : nullptr;
  if (const auto* s = std::get_if<TranscriptionState::Received>(&state.value)) return &s->transcript;
  if (const auto* s = std::get_if<TranscriptionState::TranscriptOnly>(&state.value)) return &s->transcript;
  return nullptr;
}

}  // namespace StateDocuments
}  // namespace tallowmere
