/*
 * Passes the transcription queue's questions and reports on to the settings model, or to its
 * own-key part, and keeps no state, so an answer is whatever the model holds at the moment of the
 * call.
 */
#include "core/App/SetupModelTranscriptionSetup.hpp"

#include "core/App/SetupModel.hpp"

namespace tallowmere {

void SetupModelTranscriptionSetup::resolveTransport() { setup_.resolveTransport(); }
TranscriptionEngine SetupModelTranscriptionSetup::engine() const { return setup_.engine(); }
bool SetupModelTranscriptionSetup::isReady() const { return setup_.readiness().isReady(); }
bool SetupModelTranscriptionSetup::allowanceHeld() const { return setup_.allowanceHeld(); }
void SetupModelTranscriptionSetup::markAllowanceUsed() { setup_.markAllowanceUsed(); }
void SetupModelTranscriptionSetup::noteServiceNotOffered() { setup_.setServiceSaidNotOffered(true); }
// The remembered refusal is lifted before the allowance is refreshed, so the refresh starts with
// the flag down.
void SetupModelTranscriptionSetup::askServiceAgain() {
  setup_.setServiceSaidNotOffered(false);
  setup_.refreshAllowance();
}
void SetupModelTranscriptionSetup::markKeyRejected() { setup_.ownKey().markKeyRejected(); }
void SetupModelTranscriptionSetup::markKeyWorked() { setup_.ownKey().markKeyWorked(); }

}  // namespace tallowmere
