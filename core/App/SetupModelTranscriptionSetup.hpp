/*
 * Fits the settings model to the `TranscriptionSetup` interface; the model is only
 * forward-declared, so including this does not pull in its header.
 */
#pragma once

#include "core/TranscriptionQueue/TranscriptionSetup.hpp"

namespace tallowmere {

class SetupModel;

// The setup as the settings model keeps it.
class SetupModelTranscriptionSetup final : public TranscriptionSetup {
 public:
  explicit SetupModelTranscriptionSetup(SetupModel& setup) : setup_(setup) {}
  void resolveTransport() override;
  TranscriptionEngine engine() const override;
  bool isReady() const override;
  bool allowanceHeld() const override;
  void markAllowanceUsed() override;
  void noteServiceNotOffered() override;
  void askServiceAgain() override;
  void markKeyRejected() override;
  void markKeyWorked() override;

 private:
  // Borrowed, not owned: the model must outlive this object.
  SetupModel& setup_;
};

}  // namespace tallowmere
