#pragma once

#include <memory>

#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// What the transcription queue asks of the person's transcription setup. Main thread only.
class TranscriptionSetup {
 public:
  virtual ~TranscriptionSetup() = default;
  // Settles the route after changes of the key, the sign-in or the service's answers.
  virtual void resolveTransport() = 0;
  virtual TranscriptionEngine engine() const = 0;
  virtual bool isReady() const = 0;
  // The maker's route is held until its allowance period ends.
  virtual bool allowanceHeld() const = 0;
  virtual void markAllowanceUsed() = 0;
  virtual void noteServiceNotOffered() = 0;
  // A retry: the service is asked again whether it offers transcription, as it may since.
  virtual void askServiceAgain() = 0;
  // The own key was refused: stored and shown as rejected.
  virtual void markKeyRejected() = 0;
  // A recording went through the outside service: a key that could not be checked before has
  // now been taken, and is stored and shown as valid.
  virtual void markKeyWorked() = 0;
};

}  // namespace tallowmere
