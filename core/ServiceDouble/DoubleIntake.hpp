#pragma once

#include <vector>

#include "base/Bytes.hpp"
#include "core/ServiceDouble/DoublePart.hpp"

namespace tallowmere {

// What the double's intake took in: usage events and crash reports, and the bodies sent.
class DoubleIntake final : public DoublePart {
 public:
  using DoublePart::DoublePart;

  std::vector<marlowgate::JSONObject> storedEvents() const;
  std::vector<base::Bytes> sentEventBodies() const;
  std::vector<CrashReport> storedCrashReports() const;
  std::vector<base::Bytes> sentDiagnosticsBodies() const;
};

}  // namespace tallowmere
