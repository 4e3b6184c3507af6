#pragma once

#include <optional>

#include "core/Settings/MachineClass.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// Which transcription engine can be chosen on this machine, and which one is in force.
struct EngineRule {
  static constexpr bool onThisMacOffered = false;
  static constexpr TranscriptionEngine defaultEngine = TranscriptionEngine::openAI;

  // The on-device engine runs only where it is offered and on the arm64 class.
  static constexpr bool isAvailable(TranscriptionEngine engine, MachineClass on, bool offeringOnThisMac) {
    return engine == TranscriptionEngine::openAI || (offeringOnThisMac && on == MachineClass::arm64);
  }

  static constexpr TranscriptionEngine engine(std::optional<TranscriptionEngine> chosen, MachineClass on,
                                              bool offeringOnThisMac) {
    if (chosen == TranscriptionEngine::onThisMac && isAvailable(*chosen, on, offeringOnThisMac))
      return TranscriptionEngine::onThisMac;
    return TranscriptionEngine::openAI;
  }
};

}  // namespace tallowmere
