#pragma once

#include <optional>

#include "core/Settings/MachineClass.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// Which transcription engine can be chosen on this machine, and which one is in force.
struct EngineRule {
  static constexpr bool onThisComputerOffered = false;
  static constexpr TranscriptionEngine defaultEngine = TranscriptionEngine::openAI;

  // The on-device engine runs only where it is offered and on the arm64 class.
  static constexpr bool isAvailable(TranscriptionEngine engine, MachineClass on, bool offeringOnThisComputer) {
    return engine == TranscriptionEngine::openAI || (offeringOnThisComputer && on == MachineClass::arm64);
  }

  static constexpr TranscriptionEngine engine(std::optional<TranscriptionEngine> chosen, MachineClass on,
                                              bool offeringOnThisComputer) {
    if (chosen == TranscriptionEngine::onThisComputer && isAvailable(*chosen, on, offeringOnThisComputer))
      return TranscriptionEngine::onThisComputer;
    return TranscriptionEngine::openAI;
  }
};

}  // namespace tallowmere
