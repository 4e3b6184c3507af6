/*
 * Lists the causes of a scan and gives each its text through `base::EnumTexts`.
 */
#pragma once

#include <array>

#include "base/EnumText.hpp"

namespace tallowmere {

// Why a scan runs; only its log line says it.
enum class ScanTrigger { launch, watch, captureFinished, transcription, request };

}  // namespace tallowmere

// Stands outside `tallowmere` because a template can be specialised only in a namespace that
// encloses its own.
template <>
struct base::EnumTexts<tallowmere::ScanTrigger> {
  using E = tallowmere::ScanTrigger;
  // A new trigger needs a row here and a case in the `token` switch of RecordingStoreLogLines.cpp.
  static constexpr auto cases = std::to_array<std::pair<E, std::string_view>>({{E::launch, "launch"},
                                                                               {E::watch, "watch"},
                                                                               {E::captureFinished, "capture_finished"},
                                                                               {E::transcription, "transcription"},
                                                                               {E::request, "request"}});
};
