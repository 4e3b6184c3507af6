#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/DoubleDataRecords.hpp"
#include "core/ServiceRules/DoubleRecords.hpp"
#include "core/ServiceRules/DoubleReportRecords.hpp"
#include "core/ServiceRules/DoubleState.hpp"
#include "core/ServiceRules/ScriptedAgreement.hpp"

namespace tallowmere {

class ServiceRules;

// What every part of the double shares: the double it belongs to, whose one lock it takes and
// which it never outlives (the double owns its parts).
class DoublePart {
 public:
  explicit DoublePart(ServiceRules& service) : service_(service) {}
  DoublePart(const DoublePart&) = delete;
  DoublePart& operator=(const DoublePart&) = delete;

 protected:
  ~DoublePart() = default;

  ServiceRules& service_;
};

}  // namespace tallowmere
