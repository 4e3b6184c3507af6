#pragma once

#include "core/ServiceRules/DoubleState.hpp"

namespace tallowmere {

// What the intake desk (`DoubleIntake`) is lent besides the gate: the tables where the usage
// events and crash reports taken in are kept.
class IntakeDeskHost {
 public:
  // With the gate's lock held.
  virtual DoubleTables& accountTables() = 0;

 protected:
  ~IntakeDeskHost() = default;
};

}  // namespace tallowmere
