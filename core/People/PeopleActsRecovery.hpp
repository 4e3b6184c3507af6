#pragma once

#include "core/App/LaunchRecovery.hpp"

namespace tallowmere {

// The launch's recovery of people acts: what a crash left half written of a rename, delete,
// merge, undo or put-back is finished from the acts' journal (`finishPeopleActs`) before the
// first scan, since the record store already holds the act's rows. The program's composition
// hands it to the application model.
class PeopleActsRecovery final : public LaunchRecovery {
 public:
  void finishBeforeScan(AppModel& app) override;
};

}  // namespace tallowmere
