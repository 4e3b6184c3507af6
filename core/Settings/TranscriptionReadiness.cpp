/*
 * Turns the present choices into ready or one missing requirement, by testing them in a fixed
 * order and returning at the first that decides.
 */
#include "core/Settings/TranscriptionReadiness.hpp"

namespace tallowmere {

TranscriptionReadiness TranscriptionReadiness::evaluate(const Inputs& in) {
  using R = Requirement;
  // Comes first, so it also stops the on-device engine, which otherwise depends on its models
  // alone.
  if (in.engineSwitchedOff) return missing(R::engineSwitchedOff);
  if (in.engine == TranscriptionEngine::onThisComputer)
    return std::holds_alternative<SpeechModelsReady>(in.speechModels) ? ready() : missing(R::speechModels);

  // The maker's route counts only when signed in; signed out, the same choice is judged by the
  // person's own key below.
  bool makersRoute = in.transport == TranscriptionTransportChoice::tallowmere && in.signedIn;
  if (makersRoute && !in.serviceOffered) return missing(R::serviceNotOffered);
  // When both facts hold, the saved on-device engine is reported ahead of the withdrawn consent.
  if (!in.consented && (in.takenBack || in.onThisComputerSaved))
    return missing(in.onThisComputerSaved ? R::openAINotChosen : R::openAITakenBack);
  if (makersRoute) return in.consented ? ready() : missing(R::openAIKey);

  // A key not yet checked is usable, so transcription need not wait for a check.
  bool usableKey = in.keyState == OpenAIKeyState::unchecked || in.keyState == OpenAIKeyState::valid;
  return in.consented && usableKey ? ready() : missing(R::openAIKey);
}

}  // namespace tallowmere
