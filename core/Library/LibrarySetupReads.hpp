#pragma once

#include <optional>

#include "core/Configuration/KillSwitch.hpp"
#include "core/Configuration/TallowmereFeature.hpp"
#include "core/Library/UsedAllowance.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

namespace tallowmere {

// What the library reads of the setup and the live configuration: the transcription engine, the
// maker's allowance and the kill switches. Main thread only.
class LibrarySetupReads {
 public:
  virtual ~LibrarySetupReads() = default;

  virtual bool allowanceHeld() const = 0;
  // Whether the queue could take a waiting record now: a route ready and its allowance not used
  // up. A record that waits while this is false waits on nothing here.
  virtual bool transcriptionCanRun() const = 0;
  // The used-up allowance's amount and renewal day, once the allowance call has answered; none
  // before (nothing is made up meanwhile). `askAllowance` makes that call.
  virtual std::optional<UsedAllowance> usedAllowance() const { return std::nullopt; }
  virtual void askAllowance() {}
  virtual TranscriptionEngine engine() const = 0;
  // Whether the program talks to a service of the person's own: failures speak of it as theirs.
  virtual bool onOwnService() const { return false; }
  virtual std::optional<KillSwitch> killSwitch(TallowmereFeature feature) const = 0;
};

}  // namespace tallowmere
