#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/ServiceDouble/FakeService.hpp"

namespace tallowmere {

// What the double's intake took in: usage events and crash reports, and the bodies sent.
class DoubleIntake final {
 public:
  explicit DoubleIntake(FakeService& service) : service_(service) {}
  DoubleIntake(const DoubleIntake&) = delete;
  DoubleIntake& operator=(const DoubleIntake&) = delete;

  std::vector<marlowgate::JSONObject> storedEvents() const;
  std::vector<base::Bytes> sentEventBodies() const;
  std::vector<CrashReport> storedCrashReports() const;
  std::vector<base::Bytes> sentDiagnosticsBodies() const;

 private:
  FakeService& service_;
};

}  // namespace tallowmere
