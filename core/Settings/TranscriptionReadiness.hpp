#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "base/EnumText.hpp"
#include "core/Settings/OpenAIKeyState.hpp"
#include "core/Settings/SpeechModels.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Settings/TranscriptionTransportChoice.hpp"

namespace tallowmere {

// Whether transcription can run with the present choices and, when it cannot, the one thing
// that is missing.
class TranscriptionReadiness {
 public:
  enum class Requirement {
    openAIKey,          // no route to the outside service can run: no usable key or no consent
    speechModels,       // the on-device engine is chosen but its models are not ready
    engineSwitchedOff,  // the remote configuration switched the chosen engine off
    serviceNotOffered,  // signed in on the maker's route, but the service offers no transcription
    openAITakenBack,    // no consent now, and the newest answer declined or withdrew it
    openAINotChosen,    // no consent now, and the stored engine is the on-device one
  };

  struct Inputs {
    TranscriptionEngine engine = TranscriptionEngine::openAI;
    OpenAIKeyState keyState = OpenAIKeyState::none;
    SpeechModelsState speechModels = SpeechModelsNotDownloaded{};
    bool engineSwitchedOff = false;
    TranscriptionTransportChoice transport = TranscriptionTransportChoice::ownKey;
    bool signedIn = false;
    bool serviceOffered = false;
    bool consented = false;
    bool takenBack = false;
    bool onThisComputerSaved = false;
  };

  static TranscriptionReadiness ready() { return TranscriptionReadiness(std::nullopt); }
  static TranscriptionReadiness missing(Requirement requirement) { return TranscriptionReadiness(requirement); }

  // The rules in order; the first that applies gives the answer.
  static TranscriptionReadiness evaluate(const Inputs& inputs);

  bool isReady() const { return !missing_; }
  // The requirement that is missing, or none when ready.
  std::optional<Requirement> missingRequirement() const { return missing_; }

  bool operator==(const TranscriptionReadiness&) const = default;

 private:
  explicit TranscriptionReadiness(std::optional<Requirement> missing) : missing_(missing) {}
  std::optional<Requirement> missing_;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::TranscriptionReadiness::Requirement> {
  using E = tallowmere::TranscriptionReadiness::Requirement;
  static constexpr std::array<std::pair<E, std::string_view>, 6> cases{{
      {E::openAIKey, "openAIKey"},
      {E::speechModels, "speechModels"},
      {E::engineSwitchedOff, "engineSwitchedOff"},
      {E::serviceNotOffered, "serviceNotOffered"},
      {E::openAITakenBack, "openAITakenBack"},
      {E::openAINotChosen, "openAINotChosen"},
  }};
};
