/*
 * Lists the reasons a scan can start and pairs each with a fixed text.
 */
#pragma once

#include <array>

#include "packages/formats/TextCases.hpp"

namespace tallowmere {

// Why a scan runs; only its log line says it.
enum class ScanTrigger { launch, watch, captureFinished, transcription, request };

// The unnamed argument only selects this overload by its type. A new reason needs a pair here too;
// captureFinished is the one whose text differs from its name.
constexpr auto textCases(ScanTrigger) {
  using E = ScanTrigger;
  return std::to_array<marlowgate::TextCase<E>>({{E::launch, "launch"},
                                                 {E::watch, "watch"},
                                                 {E::captureFinished, "capture_finished"},
                                                 {E::transcription, "transcription"},
                                                 {E::request, "request"}});
}

}  // namespace tallowmere
