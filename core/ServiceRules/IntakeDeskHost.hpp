#pragma once

#include "core/ServiceRules/RulesReportRecords.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace tallowmere {

// What the intake desk (`RulesIntake`) is lent besides the gate: the tables where the usage
// events and crash reports taken in are kept, and those that hold the intake's window.
class IntakeDeskHost {
 public:
  // With the gate's lock held.
  virtual RulesTables& accountTables() = 0;
  virtual RulesReportTables& reportTables() = 0;

 protected:
  ~IntakeDeskHost() = default;
};

}  // namespace tallowmere
