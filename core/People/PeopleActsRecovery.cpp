#include "core/People/PeopleActsRecovery.hpp"

#include "core/People/AppPeopleFiles.hpp"

namespace tallowmere {

// What could not be finished stays noted for the next launch; each failed write was logged.
void PeopleActsRecovery::finishBeforeScan(AppModel& app) { (void)finishPeopleActs(app); }

}  // namespace tallowmere
