#pragma once

#include "core/ServiceRules/DoubleReportRecords.hpp"
#include "core/ServiceRules/DoubleState.hpp"

namespace tallowmere {

// What the intake desk (`DoubleIntake`) is lent besides the gate: the tables where the usage
// events and crash reports taken in are kept, and those that hold the intake's window.
class IntakeDeskHost {
 public:
  // With the gate's lock held.
  virtual DoubleTables& accountTables() = 0;
  virtual DoubleReportTables& reportTables() = 0;

 protected:
  ~IntakeDeskHost() = default;
};

}  // namespace tallowmere
