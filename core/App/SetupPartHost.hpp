#pragma once

#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/EventWords.hpp"

namespace tallowmere {

class RecordingStore;

// What the set-up model lends its parts (`SetupCapture`, `SetupFolders`): its environment, the
// recording store whose folder they choose, and the telling of its observers and of the usage
// events when a setting changed. Main thread only.
class SetupPartHost {
 public:
  virtual AppEnvironment& partEnvironment() = 0;
  virtual RecordingStore& recordingStore() = 0;
  // Tells the set-up model's observers.
  virtual void changed() = 0;
  // Records the usage event of a setting the person changed.
  virtual void settingChanged(usage::ChangedSetting setting) = 0;

 protected:
  ~SetupPartHost() = default;
};

}  // namespace tallowmere
